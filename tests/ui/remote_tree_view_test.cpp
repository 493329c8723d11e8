// The tree widget shows what the folder tree model holds after a worker's
// change, writes the user's ticks, expansions and choice back into the model,
// leaves expansion on a double-click to the handler, and makes the item under
// a right-click current.

#include "ui/remote_tree_view.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <map>
#include <thread>

#include "foundation/text_encodings.h"
#include "foundation/thread_start.h"
#include "platform/freed_memory.h"
#include "ui_test_support.h"
#include "web/folder_tree_model.h"

namespace {

std::string Utf16(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class RemoteTreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_model.Add(-1, Utf16(u"demo的网盘"), kRootImage, kRootItemData);
    m_widget.resize(400, 300);
    m_widget.setHeaderHidden(true);
    m_widget.show();
  }
  // The widget's items as "text[x]" (ticked) in display order, depth first.
  QStringList Shown() const {
    QStringList shown;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      shown << QString(depth, QLatin1Char(' ')) + item->text(0) +
                   (item->checkState(0) == Qt::Checked ? QStringLiteral("[x]") : QString()) +
                   (item->isExpanded() ? QStringLiteral("+") : QString());
      for (int i = 0; i < item->childCount(); ++i) {
        walk(item->child(i), depth + 1);
      }
    };
    for (int i = 0; i < m_widget.topLevelItemCount(); ++i) {
      walk(m_widget.topLevelItem(i), 0);
    }
    return shown;
  }
  QTreeWidgetItem* ItemNamed(const QString& text) const { return TreeItemNamed(m_widget, text); }
  int ShownCount() const {
    int count = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&m_widget)); *it != nullptr; ++it) {
      ++count;
    }
    return count;
  }
  // Model index -> tick as the widget shows it.
  std::map<int, bool> ShownTicks() const {
    std::map<int, bool> ticks;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&m_widget)); *it != nullptr; ++it) {
      ticks[(*it)->data(0, Qt::UserRole).toInt()] = (*it)->checkState(0) == Qt::Checked;
    }
    return ticks;
  }
  std::map<int, bool> ModelTicks() const {
    std::map<int, bool> ticks;
    for (const auto& [index, item] : m_model.LiveItems()) {
      ticks[index] = item.checked;
    }
    return ticks;
  }
  // Adds `count` entries below `folder` on a worker, as a listing does, and
  // opens the folder.
  void ListEntries(int folder, int count) {
    std::thread listing([this, folder, count] {
      for (int i = 0; i < count; ++i) {
        m_model.Add(folder, Utf16(u"文件 " + std::u16string(1, char16_t(u'A' + i % 26)) + u".txt"),
                    13, i % 50 == 7 ? kFolderItemData : kFileItemData);
      }
      m_model.Expand(folder);
    });
    listing.join();
  }

  FolderTreeModel m_model;
  QTreeWidget m_widget;
  RemoteTreeView m_view{&m_widget, m_model};
};

TEST_F(RemoteTreeViewTest, TheWidgetFollowsAWorkersChanges) {
  std::thread worker([this] {
    const int folder = m_model.Add(0, Utf16(u"电影"), kFolderImage, kFolderItemData);
    m_model.Add(folder, Utf16(u"한국.mp4"), 1, kFileItemData);
    const int file = m_model.Add(0, Utf16(u"a.txt"), 13, kFileItemData);
    m_model.SetChecked(file, true);
    m_model.Expand(0);
    m_model.Expand(folder);
  });
  worker.join();
  const QStringList expected = {Q(u"demo的网盘+"), Q(u" 电影+"), Q(u"  한국.mp4"), Q(u" a.txt[x]")};
  ASSERT_TRUE(ProcessEventsUntil([&] { return Shown() == expected; }))
      << Shown().join("|").toStdString();

  std::thread collapse([this] {
    m_model.RemoveChildren(1);
    m_model.SetExpanded(1, false);
    m_model.UncheckAll();
  });
  collapse.join();
  const QStringList emptied = {Q(u"demo的网盘+"), Q(u" 电影"), Q(u" a.txt")};
  ASSERT_TRUE(ProcessEventsUntil([&] { return Shown() == emptied; }))
      << Shown().join("|").toStdString();

  std::thread refresh([this] {
    m_model.Clear();
    m_model.Add(-1, Utf16(u"other的网盘"), kRootImage, kRootItemData);
  });
  refresh.join();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Shown() == QStringList{Q(u"other的网盘")}; }))
      << Shown().join("|").toStdString();
}

// A name is shown unit for unit, also when it begins with what UTF-16 readers
// take for a byte-order mark (U+FEFF) or a swapped one (U+FFFE).
TEST_F(RemoteTreeViewTest, ANameBeginningWithAByteOrderMarkShowsWhole) {
  m_model.Add(0, Utf16(u"\uFEFF前.txt"), 13, kFileItemData);
  m_model.Add(0, Utf16(u"\uFFFE后.txt"), 13, kFileItemData);
  m_model.Expand(0);
  const QStringList expected = {Q(u"demo的网盘+"), Q(u" \uFEFF前.txt"), Q(u" \uFFFE后.txt")};
  ASSERT_TRUE(ProcessEventsUntil([&] { return Shown() == expected; }))
      << Shown().join("|").toStdString();
}

TEST_F(RemoteTreeViewTest, TheUsersTicksExpansionsAndChoiceReachTheModel) {
  const int folder = m_model.Add(0, Utf16(u"docs"), kFolderImage, kFolderItemData);
  const int file = m_model.Add(folder, Utf16(u"x.txt"), 13, kFileItemData);
  m_model.Expand(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ItemNamed(Q(u"x.txt")) != nullptr; }));

  ItemNamed(Q(u"x.txt"))->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(m_model.IsChecked(file));
  ItemNamed(Q(u"docs"))->setExpanded(true);
  EXPECT_TRUE(m_model.Item(folder).expanded);
  ItemNamed(Q(u"docs"))->setExpanded(false);
  EXPECT_FALSE(m_model.Item(folder).expanded);
  m_widget.setCurrentItem(ItemNamed(Q(u"docs")));
  EXPECT_EQ(m_model.Current(), folder);
  EXPECT_FALSE(m_widget.expandsOnDoubleClick());

  // A right-click makes the item under the mouse current; empty space none.
  m_model.Expand(folder);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ItemNamed(Q(u"docs"))->isExpanded(); }));
  const QPoint at = m_widget.visualItemRect(ItemNamed(Q(u"x.txt"))).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, m_widget.viewport()->mapToGlobal(at),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_widget.viewport(), &press);
  EXPECT_EQ(m_model.Current(), file);
  const QPoint empty(200, 290);
  QMouseEvent pressEmpty(QEvent::MouseButtonPress, empty, m_widget.viewport()->mapToGlobal(empty),
                         Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_widget.viewport(), &pressEmpty);
  EXPECT_EQ(m_model.Current(), -1);
}

// A folder listed and emptied ten times: the model holds only the items the
// widget shows, and no more room after the tenth time than after the first.
TEST_F(RemoteTreeViewTest, ListingAndEmptyingTenTimesHoldsOnlyWhatIsShown) {
  const int folder = m_model.Add(0, Utf16(u"큰 폴더"), kFolderImage, kFolderItemData);
  m_model.Expand(0);
  int roomAfterFirst = 0;
  for (int cycle = 0; cycle < 10; ++cycle) {
    ListEntries(folder, 2500);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ShownCount() == 2502; })) << cycle;
    EXPECT_EQ(m_model.Count(), 2502);
    EXPECT_EQ(ShownTicks(), ModelTicks());
    m_model.SetExpanded(folder, false);
    m_model.RemoveChildren(folder);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ShownCount() == 2; })) << cycle;
    EXPECT_EQ(m_model.Count(), 2);
    EXPECT_EQ(m_model.LiveItems().size(), 2u);
    if (cycle == 0) {
      roomAfterFirst = m_model.HeldRoom();
    }
    EXPECT_LE(m_model.HeldRoom(), roomAfterFirst) << cycle;
  }
}

// A big folder emptied gives its memory back to the system: the model's items
// (allocated by the listing's thread, which is gone) and the widget's. Kept by
// the allocator, each listing on a new thread would add to the process's size.
TEST_F(RemoteTreeViewTest, EmptyingABigFolderGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the memory is the sanitizer's or another C library's";
#endif
  const int folder = m_model.Add(0, Utf16(u"큰 폴더"), kFolderImage, kFolderItemData);
  m_model.Expand(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ShownCount() == 2 && !m_view.Busy(); }));
  const long before = ResidentKib();
  ListEntries(folder, 40000);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ShownCount() == 40002 && !m_view.Busy(); }));
  const long listed = ResidentKib();
  ASSERT_GT(listed - before, 8 * 1024);  // the entries cost memory to hold and show
  m_model.SetExpanded(folder, false);
  std::thread emptying([&] { m_model.RemoveChildren(folder); });
  emptying.join();
  ASSERT_TRUE(ProcessEventsUntil(
      [&] { return ShownCount() == 2 && !m_view.Busy() && RunningStartedThreads() == 0; }));
  EXPECT_LT(ResidentKib() - before, (listed - before) / 4)
      << "before " << before << " KiB, listed " << listed << " KiB";
}

// A redraw too big for one step goes on over several turns of the event loop.
// What the user does meanwhile stays (ticks, the chosen item), and the widget
// ends as the model.
TEST_F(RemoteTreeViewTest, ARedrawInStepsKeepsWhatTheUserDidMeanwhile) {
  m_view.SetStepLength(100);
  const int folder = m_model.Add(0, Utf16(u"docs"), kFolderImage, kFolderItemData);
  m_model.Expand(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return ShownCount() == 2; }));
  ListEntries(folder, 1000);
  // One turn of the event loop at a time until the first step has come,
  // however late the model's news reaches this thread.
  QElapsedTimer waited;
  waited.start();
  while (ShownCount() <= 3 && waited.elapsed() < 60000) {
    QCoreApplication::processEvents();
  }
  ASSERT_GT(ShownCount(), 3);
  ASSERT_LT(ShownCount(), 1002);  // the rest comes in later steps
  QTreeWidgetItem* first = m_widget.topLevelItem(0)->child(0)->child(0);
  QTreeWidgetItem* second = m_widget.topLevelItem(0)->child(0)->child(1);
  const int firstIndex = first->data(0, Qt::UserRole).toInt();
  const int secondIndex = second->data(0, Qt::UserRole).toInt();
  first->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(m_model.IsChecked(firstIndex));
  m_model.SetDescendantsChecked(folder, true);  // a tick-all from a worker
  QCoreApplication::processEvents();
  first->setCheckState(0, Qt::Unchecked);
  m_widget.setCurrentItem(second);
  EXPECT_FALSE(m_model.IsChecked(firstIndex));
  EXPECT_EQ(m_model.Current(), secondIndex);

  ASSERT_TRUE(ProcessEventsUntil([&] {
    return ShownCount() == 1002 && ShownTicks() == ModelTicks() &&
           second->checkState(0) == Qt::Checked;
  })) << ShownCount();
  for (int i = 0; i < 30; ++i) {
    QCoreApplication::processEvents();  // nothing left to redraw changes it back
  }
  EXPECT_EQ(ShownTicks(), ModelTicks());
  const std::map<int, bool> ticks = ShownTicks();
  EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](const auto& tick) { return tick.second; }),
            999);
  EXPECT_EQ(first->checkState(0), Qt::Unchecked);
  EXPECT_EQ(m_widget.currentItem(), second);
  EXPECT_EQ(m_model.Current(), secondIndex);
}

}  // namespace
