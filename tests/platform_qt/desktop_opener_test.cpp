// Opening an address through the desktop's opener program: its verdict decides
// whether the address opened, and a failed open shows the address in a box
// whose text can be selected and copied.

#include "platform/qt/desktop_opener.h"

#include "foundation/shell_open.h"
#include "platform/qt/qt_desktop.h"
#include "support/process_events_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr int kEventWaitMs = 10000;

bool ProcessUntil(const std::function<bool()>& condition) {
  return ProcessEventsUntilOrAfter(condition, kEventWaitMs);
}

class DesktopOpenerTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDesktopOpenerForTesting(std::nullopt); }

  // An opener that writes the argument it was given to the file "given" and
  // then runs `then` (shell text).
  QString Opener(const char* name, const QString& then) const {
    const QString path = m_folder.filePath(QString::fromLatin1(name));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        ("#!/bin/sh\nprintf '%s' \"$1\" > '" + GivenPath() + "'\n" + then + "\n").toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString GivenPath() const { return m_folder.filePath(QStringLiteral("given")); }
  QString Given() const {
    QFile file(GivenPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QTemporaryDir m_folder;
};

TEST_F(DesktopOpenerTest, TheOpenersVerdictDecides) {
  struct Row {
    const char* name;
    const char* then;  // what the opener does after taking the address
    int waitMs;
    bool opened;
  };
  const Row rows[] = {
      {"it opened the address", "exit 0", 10000, true},
      {"it found nothing to open it with", "exit 3", 10000, false},
      // Some browsers keep the opener running until they are closed.
      {"still running when the wait ends", "exec sleep 1", 0, true},
  };
  const QUrl url(QString::fromUtf16(u"https://update.test/help/帮助.html?a=1&b=2"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QFile::remove(GivenPath());
    SetDesktopOpenerForTesting(Opener(row.name, QString::fromLatin1(row.then)), row.waitMs);
    EXPECT_EQ(OpenUrlOnDesktop(url), row.opened);
    ASSERT_TRUE(ProcessUntil([&] { return QFile::exists(GivenPath()) && !Given().isEmpty(); }));
    EXPECT_EQ(Given(), QStringLiteral("https://update.test/help/%E5%B8%AE%E5%8A%A9.html?a=1&b=2"));
  }
}

TEST_F(DesktopOpenerTest, AnOpenerThatCannotStartOpensNothing) {
  SetDesktopOpenerForTesting(m_folder.filePath(QStringLiteral("no-such-opener")), 10000);
  EXPECT_FALSE(OpenUrlOnDesktop(QUrl(QStringLiteral("https://update.test/help.html"))));
}

TEST_F(DesktopOpenerTest, AFileIsGivenAsItsPath) {
  SetDesktopOpenerForTesting(Opener("file", QStringLiteral("exit 0")), 10000);
  EXPECT_TRUE(OpenUrlOnDesktop(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))));
  EXPECT_EQ(Given(), QStringLiteral("/tmp/a b.txt"));
}

// A link clicked twice while its page is being opened: the busy cursor shows
// from the first click until the opener has given its verdict, and the second
// click opens nothing (no second tab) and shows no box.
TEST_F(DesktopOpenerTest, ASecondClickWhileAPageIsBeingOpenedDoesNothing) {
  QtDesktop desktop;
  ScopedDesktop use(desktop);
  const QString starts = m_folder.filePath(QStringLiteral("starts"));
  SetDesktopOpenerForTesting(
      Opener("slow", QStringLiteral("echo started >> '%1'\nsleep 1\nexit 0").arg(starts)), 10000);
  bool busyDuring = false;
  bool pendingDuring = false;
  int second = -1;
  QTimer::singleShot(50, [&] {
    busyDuring = QGuiApplication::overrideCursor() != nullptr &&
                 QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
    pendingDuring = DesktopOpenerPending();
    second = ShellOpen("https://update.test/help/second.html");
  });
  EXPECT_GT(ShellOpen("https://update.test/help/first.html"), 32);
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(pendingDuring);
  EXPECT_GT(second, 32);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(DesktopOpenerPending());
  EXPECT_EQ(Given(), QStringLiteral("https://update.test/help/first.html"));
  QFile started(starts);
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll(), QByteArray("started\n"));
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible());

  // Once the first has ended, the next click opens its page.
  EXPECT_GT(ShellOpen("https://update.test/help/second.html"), 32);
  EXPECT_EQ(Given(), QStringLiteral("https://update.test/help/second.html"));
}

// What a user without a browser sees: a box with the address, which can be
// selected and copied to the clipboard on its own.
TEST_F(DesktopOpenerTest, AFailedOpenShowsTheAddressInABoxToCopyItFrom) {
  QtDesktop desktop;
  ScopedDesktop use(desktop);
  SetDesktopOpenerForTesting(Opener("no browser", QStringLiteral("exit 3")), 10000);
  const char* address = "https://update.test/help/keyword-replacement.html";
  std::atomic<int> result{-1};
  std::thread worker([&] { result = OpenWebPage(address); });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(ProcessUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* candidate = qobject_cast<QMessageBox*>(widget);
      if (candidate != nullptr && candidate->isVisible())
        box = candidate;
    }
    return box != nullptr;
  }));
  EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"提示："));
  EXPECT_TRUE(box->text().endsWith(QString::fromLatin1(address))) << box->text().toStdString();
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  // Ctrl+C reaches the label only when it can hold the focus; otherwise the
  // box copies its whole text, caption and buttons included.
  EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
  EXPECT_EQ(label->focusPolicy(), Qt::ClickFocus);
  QGuiApplication::clipboard()->clear();
  const QString wanted = QString::fromLatin1(address);
  // The label's document holds a CR LF as one line break.
  const QString shown = QString(label->text()).remove(QLatin1Char('\r'));
  label->setSelection(static_cast<int>(shown.indexOf(wanted)), static_cast<int>(wanted.size()));
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
  QApplication::sendEvent(label, &copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), wanted);
  box->buttons().front()->click();
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_LE(result, 32);
}

}  // namespace
