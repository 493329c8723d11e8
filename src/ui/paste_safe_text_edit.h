#pragma once
// The multi-line edit box of every window. Pasting takes text only, and a
// paste with nothing to take leaves the box as it was: with no program owning
// the X clipboard, Qt hands the box an offer without a single format, and Qt's
// own insertion reads the first format of that empty list and crashes.
//
// No Q_OBJECT: the box adds no signals, so it keeps the class name of the
// plain edit it stands for.

#include <QPlainTextEdit>

class PasteSafeTextEdit : public QPlainTextEdit {
 public:
  explicit PasteSafeTextEdit(QWidget* parent = nullptr);
  PasteSafeTextEdit(const QString& text, QWidget* parent);

 protected:
  // Ignores a missing offer and an offer without text; passes the rest on.
  void insertFromMimeData(const QMimeData* source) override;
};
