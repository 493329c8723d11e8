#pragma once
// Small helpers shared by the widget tests.

#include <QCoreApplication>
#include <QString>
#include <QTreeWidget>
#include <ostream>
#include <string>

#include "support/process_events_until.h"
#include "ui/qt_text.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// Every unit as written: a leading U+FEFF or U+FFFE stays.
inline QString Q(const char16_t* text) {
  return QString(reinterpret_cast<const QChar*>(text));
}

// The code page 936 form of a UTF-16 literal, as the store names controls.
inline std::string Cp(const char16_t* text) {
  return Cp936FromWidgetText(Q(text));
}

// Runs the user-interface thread's queued calls until `done` holds (a worker
// thread may not have posted yet); returns whether it holds. The minute is
// only there to end a test whose state never comes, however loaded the
// machine is.
template <typename Done>
bool ProcessEventsUntil(Done done) {
  return ProcessEventsUntilOrAfter(done, 60000);
}

// The first item of `tree` (at any depth) whose text is exactly `text`, or
// null.
inline QTreeWidgetItem* TreeItemNamed(const QTreeWidget& tree, const QString& text) {
  const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}
