/*
 * Forwards each paste to the plain edit's own insertion only when the offer exists and carries
 * text; every other paste leaves the box unchanged.
 */
#include "ui/paste_safe_text_edit.h"

#include <QMimeData>

PasteSafeTextEdit::PasteSafeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

PasteSafeTextEdit::PasteSafeTextEdit(const QString& text, QWidget* parent)
    : QPlainTextEdit(text, parent) {}

void PasteSafeTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) {
    return;
  }
  // Here the offer holds text, so the base insertion has a format to read.
  QPlainTextEdit::insertFromMimeData(source);
}
