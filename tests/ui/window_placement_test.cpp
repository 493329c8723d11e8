// Where the program's windows open: centred over the main window they belong
// to, and wholly on its screen.

#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

#include "platform/control_store.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "ui/keyword_rules_window.h"
#include "ui/main_window.h"
#include "ui/main_window_setup.h"
#include "ui/settings_help_window.h"
#include "ui/signin/sign_in_windows.h"
#include "ui_test_support.h"

namespace {

TEST(WindowPlacement, CentredOverTheOwnerAndKeptOnTheScreen) {
  const QRect screen(0, 0, 1600, 1000);
  const struct {
    const char* name;
    QRect owner;
    QSize frame;
    QRect available;
    QPoint expected;
  } rows[] = {
      {"centred", {400, 300, 800, 400}, {200, 100}, screen, {700, 450}},
      {"an owner at the right edge", {1300, 300, 300, 200}, {400, 100}, screen, {1200, 350}},
      {"an owner at the bottom edge", {400, 900, 400, 200}, {200, 300}, screen, {500, 700}},
      {"an owner partly off the top-left", {-300, -200, 400, 300}, {200, 100}, screen, {0, 0}},
      {"below a panel at the top", {400, 0, 400, 100}, {200, 200}, {0, 30, 1600, 970}, {500, 30}},
      {"a second screen", {1700, 100, 400, 300}, {600, 400}, {1600, 0, 1280, 1024}, {1600, 50}},
      {"larger than the screen: the title bar stays on it",
       {400, 300, 800, 400},
       {1700, 1100},
       screen,
       {0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CentredPlace(row.owner, row.frame, row.available), row.expected);
  }
}

// The help and keyword windows opened from the main window's buttons stand
// over it, not in the screen's corner.
class WindowsOverTheMainWindowTest : public ::testing::Test {
 protected:
  WindowsOverTheMainWindowTest() {
    m_main.SetProcessEnder([] {});
    InstallMainWindowHandlers(m_main.Handlers(), &m_main);
    // Its centre where each window fits round it on the test's small screen.
    m_main.move(-190, 5);
    m_main.show();
  }

  // The window's frame is centred over the main window's, and the program
  // asks for that place: a place left to the window manager may be anywhere
  // (the screen's top-left corner, under openbox).
  void ExpectOverMain(const QWidget& window) const {
    const QRect frame = window.frameGeometry();
    const QRect main = m_main.frameGeometry();
    SCOPED_TRACE(window.windowTitle().toStdString());
    EXPECT_NEAR(frame.center().x(), main.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), main.center().y(), 1);
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved)) << "the place is left to the window manager";
  }

  ScratchFolder m_folder;
  ScopedEnvironment m_home{"QUILLMERE_HOME", m_folder.Utf8()};
  ControlStore m_store;
  MainWindow m_main{m_store};
};

// The modal windows: each opened by its button of the main window, looked
// at while it is open, then closed.
TEST_F(WindowsOverTheMainWindowTest, TheModalWindows) {
  const struct {
    const char* name;
    const char16_t* button;
    std::function<QDialog*(QWidget&)> find;
  } rows[] = {
      {"settings help", u"按钮8",
       [](QWidget& main) { return main.findChild<SettingsHelpWindow*>(); }},
      {"sign-in chooser", u"按钮2",
       [](QWidget& main) { return main.findChild<SignInMethodWindow*>(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool checked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QDialog* window = row.find(m_main);
      if (window == nullptr || !window->isVisible()) {
        return;
      }
      ExpectOverMain(*window);
      checked = true;
      window->reject();
    });
    poll.start();
    m_main.ControlAs<QAbstractButton>(row.button)->click();
    EXPECT_TRUE(checked);
  }
}

TEST_F(WindowsOverTheMainWindowTest, TheKeywordWindow) {
  m_main.ControlAs<QAbstractButton>(u"按钮7")->click();
  auto* keywords = m_main.findChild<KeywordRulesWindow*>();
  ASSERT_NE(keywords, nullptr);
  ASSERT_TRUE(keywords->isVisible());
  ExpectOverMain(*keywords);
  keywords->close();
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return m_main.findChild<KeywordRulesWindow*>() == nullptr; }));
}

}  // namespace
