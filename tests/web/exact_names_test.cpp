// Names reach the service exactly as they are stored: each path and name is
// decoded once from its own notation (plain text or backslash-u) to UTF-8 and
// percent-encoded once, so Hangul, emoji, "%" and "+" arrive as themselves,
// an apostrophe as itself beside its U+2019 twin, and a real backslash before
// "u" as itself.

#include "support/service_test_fixture.h"
#include "web/delete_paths.h"
#include "web/folder_listing.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ExactNamesTest : public ServiceTest {};

struct NameRow {
  const char* name;
  std::string stored;   // the remote path before, UTF-8
  std::string path;     // the path as the program holds it
  std::string newName;  // as the program holds it
  std::string renamed;  // the remote path after, UTF-8
  std::string entry;    // the "_修改成功_" entry, UTF-8
};

// Percent sequences such as %20 or %26 stay literal from stored path to renamed path. A name is
// never percent-decoded. Each entry is the old path, then "---->", then the new name.
std::vector<NameRow> NameRows() {
  return {
      {"Hangul folder", U8(u8"/한국/a-b.txt"), "/\\uD55C\\uAD6D/a-b.txt", "c.txt",
       U8(u8"/한국/c.txt"), U8(u8"/한국/a-b.txt---->c.txt")},
      {"a real backslash before uD55C in a Hangul folder", U8(u8"/한국/\\uD55C.txt"),
       "/\\uD55C\\uAD6D/\\u005CuD55C.txt", "c.txt", U8(u8"/한국/c.txt"),
       U8(u8"/한국/\\uD55C.txt---->c.txt")},
      {"Hangul and emoji in the new name", "/d/p.txt", "/d/p.txt", "\\uD55C \\uD83D\\uDE00.txt",
       U8(u8"/d/한 😀.txt"), U8(u8"/d/p.txt---->한 😀.txt")},
      {"emoji folder", U8(u8"/😀dir/a.txt"), "/\\uD83D\\uDE00dir/a.txt", "b.txt",
       U8(u8"/😀dir/b.txt"), U8(u8"/😀dir/a.txt---->b.txt")},
      {"%20 in the old name", "/d/x%20y.txt", "/d/x%20y.txt", "n.txt", "/d/n.txt",
       "/d/x%20y.txt---->n.txt"},
      {"%26 in the old name", "/d/a%26b.txt", "/d/a%26b.txt", "n.txt", "/d/n.txt",
       "/d/a%26b.txt---->n.txt"},
      {"%41 in the old name", "/d/c%41.txt", "/d/c%41.txt", "n.txt", "/d/n.txt",
       "/d/c%41.txt---->n.txt"},
      {"plus in the old name", "/d/a+b.txt", "/d/a+b.txt", "n.txt", "/d/n.txt",
       "/d/a+b.txt---->n.txt"},
      {"percent and plus in the new name", "/d/p.txt", "/d/p.txt", "q%26r+s%2B.txt",
       "/d/q%26r+s%2B.txt", "/d/p.txt---->q%26r+s%2B.txt"},
      {"%2B in a backslash-u path", U8(u8"/中%2B/a.txt"), "/\\u4e2d%2B/a.txt", "n.txt",
       U8(u8"/中%2B/n.txt"), U8(u8"/中%2B/a.txt---->n.txt")},
      {"apostrophe in the old path", "/d/it's.txt", "/d/it's.txt", "n.txt", "/d/n.txt",
       "/d/it's.txt---->n.txt"},
      {"U+2019 in the old path", U8(u8"/d/it’s.txt"), "/d/it’s.txt", "n.txt", "/d/n.txt",
       U8(u8"/d/it’s.txt---->n.txt")},
      {"a real backslash before u", "/d/a\\u0041.txt", "/d/a\\u005Cu0041.txt", "n.txt", "/d/n.txt",
       "/d/a\\u0041.txt---->n.txt"},
  };
}

// A row's item beside its apostrophe twins and the name that a backslash-u
// reading of "a\u0041.txt" would give.
RemoteTree TreeWithTwins(const std::string& stored) {
  return RemoteTree::FromPaths(
      {stored, "/d/keep.txt", "/d/it's.txt", U8(u8"/d/it’s.txt"), "/d/aA.txt"});
}

TEST_F(ExactNamesTest, RenameSendsEachNameExactlyInBothModes) {
  // Every row runs once with each rename radio ticked, and Reset clears the state between runs.
  for (const char* mode : {kRenameSyncRadio, kRenameAsyncRadio}) {
    for (const NameRow& row : NameRows()) {
      SCOPED_TRACE(std::string(mode) + ": " + row.name);
      Reset();
      GetControlStore().SetChecked(mode, true);
      UseTree(TreeWithTwins(row.stored));
      const RemoteTree before = Tree();
      std::string path = row.path;
      std::string newName = row.newName;
      EXPECT_TRUE(RenameRemoteItem(path, newName, false, ""));
      // The path is passed by reference and must come back unchanged.
      EXPECT_EQ(path, row.path);
      EXPECT_NE(Tree().Find(row.renamed), nullptr) << Tree().Print();
      EXPECT_EQ(Tree().Find(row.stored), nullptr);
      // The fs id stays the same, which shows the stored item was renamed, not removed and created
      // again.
      EXPECT_EQ(Tree().FsId(row.renamed), before.FsId(row.stored));
      EXPECT_EQ(LogUtf8(kLogRenamed), row.entry + "\r\n");
      EXPECT_EQ(g_renameFailedCount.load(), 0);
      // A single file manager request means the first encoding found the item, with no retry under
      // another form.
      EXPECT_EQ(RequestsTo("/api/filemanager").size(), 1u);
    }
  }
}

TEST_F(ExactNamesTest, BatchItemsCarryEachNameExactly) {
  for (const char* mode : {kRenameSyncRadio, kRenameAsyncRadio}) {
    for (const NameRow& row : NameRows()) {
      SCOPED_TRACE(std::string(mode) + ": " + row.name);
      Reset();
      GetControlStore().SetChecked(mode, true);
      UseTree(TreeWithTwins(row.stored));
      const RemoteTree before = Tree();
      // The batch item carries the stored item's fs id as decimal text, with the path and new name
      // in the program's notation.
      SubmitRenameBatch(
          MakeRenameBatchItem(std::to_string(*Tree().FsId(row.stored)), row.path, row.newName));
      EXPECT_NE(Tree().Find(row.renamed), nullptr) << Tree().Print();
      EXPECT_EQ(Tree().FsId(row.renamed), before.FsId(row.stored));
      // In batch mode the renamed log entry is followed by an extra CRLF.
      EXPECT_EQ(LogUtf8(kLogRenamed), row.entry + "\r\n\r\n");
      EXPECT_EQ(g_renamedCount.load(), 1);
      // The emulator notes nothing it found odd about the batch request.
      EXPECT_THAT(Service().Model().Notes(), IsEmpty());
    }
  }
}

// Each folder is listed with one /api/list request and no message box. A failed first attempt
// would show up as extra requests or a box.
TEST_F(ExactNamesTest, FoldersAreListedByTheirExactName) {
  struct Row {
    const char* name;
    std::string stored;  // a file inside the folder, UTF-8
    std::string folder;  // as the program holds it
    size_t requests;
  };
  const Row rows[] = {
      {"Hangul", U8(u8"/한국/in.txt"), "/\\uD55C\\uAD6D", 1},
      {"emoji", U8(u8"/😀dir/in.txt"), "/\\uD83D\\uDE00dir", 1},
      {"percent", "/x%20y/in.txt", "/x%20y", 1},
      {"plus", "/a+b/in.txt", "/a+b", 1},
      {"apostrophe beside its U+2019 twin", "/it's/in.txt", "/it's", 1},
      {"U+2019 beside its apostrophe twin", U8(u8"/it’s/in.txt"), "/it’s", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // Both apostrophe twins exist as folders, so listing one of them must not return the other's
    // "twin.txt" instead of "in.txt".
    UseTree(RemoteTree::FromPaths({row.stored, "/it's/twin.txt", U8(u8"/it’s/twin.txt")}));
    EXPECT_THAT(FetchFolderListPage(row.folder, 0, 1), HasSubstr("\"in.txt\""));
    EXPECT_EQ(RequestsTo("/api/list").size(), row.requests);
    EXPECT_THAT(m_ui.desktop.Boxes(), IsEmpty());
  }
}

TEST_F(ExactNamesTest, DeletedPathsAreLoggedWithoutLosingCharacters) {
  UseTree(RemoteTree::FromPaths(
      {U8(u8"/한국/a.txt"), U8(u8"/한국/\\uD55C.txt"), "/d/x%20y.txt", "/d/keep.txt"}));
  // Each path is encoded with EncodeRemoteJsonText(..., false). Backslash-u is decoded for the
  // Hangul folder, but the escaped backslash is kept as a literal backslash.
  DeleteRemotePaths({EncodeRemoteJsonText("/\\uD55C\\uAD6D/a.txt", false),
                     EncodeRemoteJsonText("/\\uD55C\\uAD6D/\\u005CuD55C.txt", false),
                     EncodeRemoteJsonText("/d/x%20y.txt", false)});
  // The Hangul folder stays, now empty. "/d/keep.txt" is the only file left.
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({U8(u8"/한국/"), "/d/keep.txt"}));
  EXPECT_EQ(LogUtf8(kLogDeleted), U8(u8"/한국/a.txt\r\n/한국/\\uD55C.txt\r\n/d/x%20y.txt\r\n"));
}

}  // namespace
