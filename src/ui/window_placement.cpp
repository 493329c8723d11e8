#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint CentredPlace(const QRect& ownerFrame, const QSize& frameSize, const QRect& available) {
  QRect frame(QPoint(0, 0), frameSize);
  frame.moveCenter(ownerFrame.center());
  // Right and bottom edges first, so that a frame larger than the screen
  // ends with its top-left corner on it.
  frame.moveRight(std::min(frame.right(), available.right()));
  frame.moveBottom(std::min(frame.bottom(), available.bottom()));
  frame.moveLeft(std::max(frame.left(), available.left()));
  frame.moveTop(std::max(frame.top(), available.top()));
  return frame.topLeft();
}

void PlaceOverOwner(QWidget& window) {
  QWidget* parent = window.parentWidget();
  if (parent == nullptr) {
    return;
  }
  const QWidget* owner = parent->window();
  const QRect ownerFrame = owner->frameGeometry();
  // The frame the window will have: its own once the window manager has
  // framed it, else one like the owner's round its client area.
  QSize frameSize = window.frameGeometry().size();
  if (frameSize == window.size()) {
    frameSize += ownerFrame.size() - owner->size();
  }
  const QScreen* screen = QGuiApplication::screenAt(ownerFrame.center());
  if (screen == nullptr) {
    screen = owner->screen();
  }
  const QRect available = screen != nullptr ? screen->availableGeometry() : ownerFrame;
  window.move(CentredPlace(ownerFrame, frameSize, available));
}
