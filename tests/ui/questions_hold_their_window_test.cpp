// A question that a window's handler asks holds that window until it is
// answered: the user's clicks on it go nowhere, so the handler cannot run a
// second time inside its own wait. Shown with the copy sources of the tree's
// menu and with the links that open the maker's pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text_encodings.h"
#include "jobs/copy_job_state.h"
#include "platform/control_store.h"
#include "platform/qt/desktop_opener.h"
#include "platform/qt/qt_desktop.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "ui/keyword_rules_window.h"
#include "ui/main_window.h"
#include "ui/main_window_setup.h"
#include "ui_test_support.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"

namespace {

std::vector<QMessageBox*> OpenBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible() && box->objectName() == "quillmere_message_box")
      boxes.push_back(box);
  }
  return boxes;
}

// A press and release of `button` at `at` (in `target`'s coordinates) as the
// window system delivers them, where a window held by a question takes none.
void ClickThroughTheWindowSystem(QWidget* target, QPoint at, Qt::MouseButton button) {
  QWidget* window = target->window();
  QTest::mouseClick(window->windowHandle(), button, {}, target->mapTo(window, at));
}

// The same click and the context-menu key delivered by the application
// straight to `target`, as Qt does where its check for held windows is passed
// by (a popup open elsewhere takes every click of the window system).
void ClickPastTheWindowSystem(QWidget* target, QPoint at, Qt::MouseButton button) {
  const QPointF global = target->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, {});
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, {}, {});
  QApplication::sendEvent(target, &release);
  QContextMenuEvent key(QContextMenuEvent::Keyboard, at, global.toPoint());
  QApplication::sendEvent(target, &key);
}

// Shows the tab pages that hold `control`.
void ShowPageOf(QWidget* control) {
  for (QWidget* page = control; page->parentWidget() != nullptr; page = page->parentWidget()) {
    QWidget* stack = page->parentWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
      tabs->setCurrentWidget(page);
    }
  }
}

// Runs `whileOpen` once, as soon as a box is open (from a timer, so inside
// the box's own wait), then answers every open box: Yes, else its only
// button. Boxes still open after five seconds are ended.
class WhileABoxIsOpen {
 public:
  explicit WhileABoxIsOpen(std::function<void()> whileOpen) : m_whileOpen(std::move(whileOpen)) {
    QObject::connect(&m_step, &QTimer::timeout, [this] {
      if (OpenBoxes().empty())
        return;
      if (!m_ran) {
        m_ran = true;
        m_whileOpen();
      }
      for (QMessageBox* box : OpenBoxes()) {
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes != nullptr ? yes : box->buttons().front())->click();
      }
    });
    m_step.start(5);
    // Ends a test whose box is never answered. It goes with this object: a
    // later row's box is not closed by an earlier row's timer.
    QTimer::singleShot(60000, &m_step, [] {
      for (QMessageBox* box : OpenBoxes())
        box->done(0);
    });
  }
  bool Ran() const { return m_ran; }

 private:
  std::function<void()> m_whileOpen;
  QTimer m_step;
  bool m_ran = false;
};

// The program's store and tree emptied before the window binds to them.
struct EmptyProgramState {
  EmptyProgramState() {
    GetControlStore().Clear();
    GetFolderTree().Clear();
    ZeroCopyJobState();
  }
};

class QuestionsHoldTheirWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallMainWindowHandlers(m_window.Handlers(), &m_window);
    m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    QApplication::setActiveWindow(&m_window);
  }
  void TearDown() override {
    m_window.hide();
    GetFolderTree().Clear();
    GetControlStore().Clear();
  }

  ScratchFolder m_folder;
  ScopedEnvironment m_home{"QUILLMERE_HOME", m_folder.Path().string()};
  QtDesktop m_desktop;  // before the window, which names itself its main window
  ScopedDesktop m_use{m_desktop};
  EmptyProgramState m_empty;
  MainWindow m_window;
};

// The user adds a copy source and, while its question is open, clicks another
// file, right-clicks it to add it too, and presses the menu key, also where
// the clicks get past the window system's check: the window takes none of it,
// the box stays open, and its answer adds the first file to what the box held. The question is
// asked both by the handler alone and from the tree's menu, chosen through the window system as the
// user does, so that the menu's own closing is part of it.
TEST_F(QuestionsHoldTheirWindowTest, TheCopySourceQuestionHoldsTheMainWindow) {
  FolderTreeModel& tree = GetFolderTree();
  tree.Add(-1, TextToUtf16("demo的网盘", true), kRootImage, kRootItemData);
  const int first = tree.Add(0, TextToUtf16("a.txt", true), 13, kFileItemData);
  const int second = tree.Add(0, TextToUtf16("b.txt", true), 13, kFileItemData);
  auto* view = m_window.ControlAs<QTreeWidget>(u"树型框1");
  ASSERT_TRUE(ProcessEventsUntil([&] { return TreeItemNamed(*view, Q(u"b.txt")) != nullptr; }));
  QMenu* menu = m_window.TreeMenu();
  QAction* addSource = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == Q(u"批量复制-选择此文件进行复制"))
      addSource = action;
  ASSERT_NE(addSource, nullptr);

  struct Row {
    const char* name;
    std::function<void()> ask;
  };
  const Row rows[] = {
      {"asked by the handler", [&] { m_window.Handlers().addCopySource(); }},
      {"asked from the tree's menu",
       [&] {
         const QPoint at = view->visualItemRect(TreeItemNamed(*view, Q(u"a.txt"))).center();
         ClickThroughTheWindowSystem(view->viewport(), at, Qt::RightButton);
         ASSERT_TRUE(ProcessEventsUntil([&] { return menu->isVisible(); }));
         QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                           menu->actionGeometry(addSource).center());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tree.SetCurrent(first);
    GetControlStore().SetText(kCopySourcesEdit, "[\"/old.txt\"]");
    ASSERT_TRUE(ProcessEventsUntil([&] {
      return view->currentItem() == TreeItemNamed(*view, Q(u"a.txt")) && !menu->isVisible();
    }));

    bool menuOpened = false;
    int currentWhileOpen = -1;
    std::vector<QMessageBox*> boxesBefore;
    std::vector<QMessageBox*> boxesAfter;
    WhileABoxIsOpen user([&] {
      boxesBefore = OpenBoxes();
      QTreeWidgetItem* other = TreeItemNamed(*view, Q(u"b.txt"));
      const QPoint at = view->visualItemRect(other).center();
      ClickThroughTheWindowSystem(view->viewport(), at, Qt::LeftButton);
      ClickThroughTheWindowSystem(view->viewport(), at, Qt::RightButton);
      QTest::keyClick(m_window.windowHandle(), Qt::Key_Menu);
      ClickPastTheWindowSystem(view->viewport(), at, Qt::RightButton);
      menuOpened = ProcessEventsUntilOrAfter([&] { return menu->isVisible(); }, 200);
      menu->hide();
      currentWhileOpen = tree.Current();
      boxesAfter = OpenBoxes();
    });
    row.ask();

    ASSERT_TRUE(user.Ran());
    EXPECT_FALSE(menuOpened) << "the tree's menu opened while the question was open";
    EXPECT_EQ(currentWhileOpen, first);
    EXPECT_NE(currentWhileOpen, second);
    EXPECT_EQ(boxesBefore.size(), 1u);
    EXPECT_EQ(boxesAfter, boxesBefore) << "the question did not stay open";
    EXPECT_EQ(GetControlStore().Text(kCopySourcesEdit), "[\"/old.txt\",\"/a.txt\"]");
  }
}

// Two quick clicks on a link whose page cannot be opened show the box with
// the address once: the box holds the window of the link.
TEST_F(QuestionsHoldTheirWindowTest, TwoQuickClicksOnALinkShowOneBox) {
  SetDesktopOpenerForTesting(QStringLiteral("false"));
  KeywordRulesWindow* keywords = OpenKeywordRulesWindow(&m_window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(keywords));
  struct Row {
    const char* name;
    QWidget* window;
    const char16_t* label;
  };
  const Row rows[] = {
      {"the main window's software site link", &m_window, u"透明标签7"},
      {"the main window's prefetch help link (on a tab page)", &m_window, u"透明标签10"},
      {"the keyword rules window's help link", keywords, u"透明标签4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* link = row.window->findChild<QWidget*>(Q(row.label));
    ASSERT_NE(link, nullptr);
    ShowPageOf(link);
    QApplication::setActiveWindow(row.window);
    int boxes = 0;
    WhileABoxIsOpen user([&] {
      ClickThroughTheWindowSystem(link, QPoint(2, 2), Qt::LeftButton);  // the second click
      ProcessEventsUntilOrAfter([] { return OpenBoxes().size() > 1; }, 500);
      boxes = static_cast<int>(OpenBoxes().size());
    });
    ClickThroughTheWindowSystem(link, QPoint(2, 2), Qt::LeftButton);
    ProcessEventsUntil([&] { return user.Ran() && OpenBoxes().empty(); });
    EXPECT_TRUE(user.Ran()) << "no box";
    EXPECT_EQ(boxes, 1);
  }
  keywords->close();
  SetDesktopOpenerForTesting(std::nullopt);
}

}  // namespace
