#pragma once
// Where a window of the program opens: centred over the window it belongs to,
// where the user is looking, and wholly on that window's screen.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a frame of `frameSize` centred over `ownerFrame`,
// moved as little as needed to lie inside `available`; a frame larger than
// `available` keeps its top-left corner (title bar) inside it.
QPoint CentredPlace(const QRect& ownerFrame, const QSize& frameSize, const QRect& available);

// Moves the top-level `window`, before it is shown, to open centred over the
// window of its parent widget, on that window's screen. The window manager's
// frame is not known before the first show: the owner's frame stands in for
// it. Nothing happens for a window without a parent. UI thread.
void PlaceOverOwner(QWidget& window);
