// The selection of a rename task from the ticked items of the folder tree:
// paths in backslash-u notation, the confirmation's 20 lines, repeated entries
// and the root item.

#include "jobs/rename_selection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/text_arrays.h"
#include "rename_task_harness.h"

namespace {

// Each test starts from a tree holding only the root item and ends by clearing it, so items ticked
// in one test never reach the next; m_root keeps the index that AddTreeRoot returned.
class RenameSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { m_root = AddTreeRoot(); }
  void TearDown() override { GetFolderTree().Clear(); }
  // Passes only the tree's live items. The tests below show the two modes: false gives ticked
  // folders as bare paths, and true gives every ticked item with its kind in front.
  static RenameSelection Collect(bool tickedItems) {
    return CollectRenameSelection(GetFolderTree().LiveItems(), tickedItems);
  }
  int m_root = 0;
};

// Entries keep all 25 folders in the order they were listed, while the confirmation stops at 20
// lines. A line such as 目录：d1 plus CR LF is 7 units, so the first 14 units are exactly two lines.
TEST_F(RenameSelectionTest, TwentyFiveFoldersListTwentyLinesAndTwentyFiveEntries) {
  for (int i = 1; i <= 25; ++i) {
    Tick(AddTreePath("/d" + std::to_string(i) + "/"));
  }
  const RenameSelection selection = Collect(false);
  ASSERT_EQ(selection.entries.size(), 25u);
  EXPECT_EQ(selection.entries.front(), "/d1");
  EXPECT_EQ(selection.entries.back(), "/d25");
  const std::u16string& lines = selection.confirmation;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u'\n'), 20) << "20 lines, each ended by CR LF";
  EXPECT_EQ(lines.substr(0, 14), u"目录：d1\r\n目录：d2\r\n");
  EXPECT_NE(lines.find(u"目录：d20\r\n"), std::u16string::npos);
  // Nothing past the twentieth folder reaches the confirmation.
  EXPECT_EQ(lines.find(u"d21"), std::u16string::npos);
}

TEST_F(RenameSelectionTest, EachModeTakesItsKindsOfItems) {
  const int folder = AddTreePath("/a b/");
  Tick(folder);
  Tick(AddTreePath("/a b/x.txt"));
  Tick(AddTreeItem(folder, u"한국-1", 1));
  AddTreePath("/unticked/");

  const RenameSelection folders = Collect(false);
  EXPECT_EQ(folders.entries, (TextArray{"/a b", "/a b/\\uD55C\\uAD6D-1"}));
  EXPECT_EQ(folders.confirmation, u"目录：a b\r\n目录：한국-1\r\n");

  const RenameSelection items = Collect(true);
  EXPECT_EQ(items.entries, (TextArray{"目录/a b", "文件/a b/x.txt", "目录/a b/\\uD55C\\uAD6D-1"}));
  EXPECT_EQ(items.confirmation, u"目录：a b\r\n文件：x.txt\r\n目录：한국-1\r\n");
  EXPECT_FALSE(items.rootTicked);
}

// Two separate items with the same parent and name give the same path, and that path is listed
// once.
TEST_F(RenameSelectionTest, AFolderListedTwiceRunsOnce) {
  Tick(AddTreeItem(m_root, u"twin", 1));
  Tick(AddTreeItem(m_root, u"twin", 1));
  EXPECT_EQ(Collect(false).entries, (TextArray{"/twin"}));
}

TEST_F(RenameSelectionTest, OnlyFilesTickedGiveNoFolderEntry) {
  Tick(AddTreePath("/a/x.txt"));
  EXPECT_TRUE(Collect(false).entries.empty());
  EXPECT_EQ(Collect(true).entries, (TextArray{"文件/a/x.txt"}));
}

// Ticking the root only sets rootTicked; it adds no entry and no confirmation line.
TEST_F(RenameSelectionTest, TheRootIsMarkedButNeverAnEntry) {
  Tick(m_root);
  Tick(AddTreePath("/a.txt"));
  const RenameSelection selection = Collect(true);
  EXPECT_TRUE(selection.rootTicked);
  EXPECT_EQ(selection.entries, (TextArray{"文件/a.txt"}));
  EXPECT_EQ(selection.confirmation, u"文件：a.txt\r\n");
}

// Removing the children of /a takes the ticked /a/b out of the live items, so nothing is left to
// select.
TEST_F(RenameSelectionTest, RemovedItemsAreNotSelected) {
  const int folder = AddTreePath("/a/");
  Tick(AddTreePath("/a/b/"));
  GetFolderTree().RemoveChildren(folder);
  EXPECT_TRUE(Collect(false).entries.empty());
}

// A folder emptied and listed again gives its entries anew after everything
// listed meanwhile: the selection takes the items in the order they were
// listed, each with its path.
TEST_F(RenameSelectionTest, EntriesListedAgainComeAfterThoseListedMeanwhile) {
  const int a = AddTreePath("/a/");
  Tick(AddTreeItem(a, u"x.txt", 0));
  const int b = AddTreePath("/b/");
  Tick(AddTreeItem(b, u"y.txt", 0));
  // The first x.txt goes out with the children of a. Only its copy, listed after y.txt, appears in
  // the result.
  GetFolderTree().RemoveChildren(a);
  Tick(AddTreeItem(a, u"z.txt", 0));
  Tick(AddTreeItem(a, u"x.txt", 0));
  Tick(AddTreeItem(b, u"w.txt", 0));
  EXPECT_EQ(Collect(true).entries,
            (TextArray{"文件/b/y.txt", "文件/a/z.txt", "文件/a/x.txt", "文件/b/w.txt"}));
}

}  // namespace
