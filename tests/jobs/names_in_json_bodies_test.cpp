// Names that a JSON reading would change, in the JSON bodies of the copy,
// the move and the delete, against the service emulator: a real backslash
// ("b\c.txt", "a\u0041.txt" with a real backslash before "u0041", "x\by.txt"
// with a real backslash before "b"), a double quote, each beside the
// look-alike that a raw JSON reading gives ("aA.txt", "x" BS "y.txt",
// "say hi.txt"). Each item must be acted on exactly, found by its fs_id or its
// size, and booked under its own name.

#include <algorithm>
#include <filesystem>

#include "copy_job_fixture.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job.h"
#include "jobs/copy_request.h"
#include "jobs/folder_traversal.h"
#include "jobs/rename_task_controls.h"
#include "web/delete_paths.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/service_text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// The awkward names (UTF-8 as the service holds them, all ASCII) and their
// look-alikes.
const std::string kSlashU = "a\\u0041.txt";  // a real backslash, then "u0041"
const std::string kSlashUTwin = "aA.txt";
const std::string kSlashC = "b\\c.txt";  // "\c" is no JSON escape at all
const std::string kQuoted = "say \"hi\".txt";
const std::string kQuotedTwin = "say hi.txt";
const std::string kSlashB = "x\\by.txt";  // a real backslash, then "b"
const std::string kSlashBTwin = "x\by.txt";

// A path of those names in the program's text: a real backslash before "u"
// written "\u005C".
std::string ProgramText(const std::string& utf8Path) {
  return ReplaceAllText(utf8Path, "\\u", "\\u005Cu");
}

// An ASCII path without control characters as the inside of a JSON string.
std::string JsonForm(const std::string& path) {
  return ReplaceAllText(ReplaceAllText(path, "\\", "\\\\"), "\"", "\\\"");
}

// The lines of a log, each cut before `cut` when it holds it.
std::vector<std::string> LogLines(const std::string& text, const std::string& cut = "") {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    end = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(at, end - at);
    if (!cut.empty() && line.find(cut) != std::string::npos) {
      line = line.substr(0, line.find(cut));
    }
    if (!line.empty()) {
      lines.push_back(line);
    }
    at = end + 2;
  }
  return lines;
}

using NamesInJsonBodiesTest = CopyJobTest;

TEST_F(NamesInJsonBodiesTest, CopiesInEveryModeTakeExactlyTheNamedItems) {
  const std::vector<std::string> sources = {"/s/" + kSlashU + ":1",     "/s/" + kSlashUTwin + ":2",
                                            "/s/" + kSlashC + ":3",     "/s/" + kQuoted + ":4",
                                            "/s/" + kQuotedTwin + ":5", "/s/" + kSlashB + ":6",
                                            "/s/" + kSlashBTwin + ":7"};
  // Destination folders with the same awkward names.
  const std::vector<std::string> folders = {"/D/q\"d/", "/D/a\\u0041/", "/D/aA/", "/D/b\\c/"};
  struct Row {
    const char* name;
    const char* radio;
    bool keepBoth;
    std::vector<std::string> copied;     // the sources, UTF-8
    std::vector<std::string> extraTree;  // beside the sources and folders
    std::vector<std::string> added;      // what the copies add
    int copies;                          // successful copy calls
  };
  const Row rows[] = {
      {"into the destination only",
       kCopyDestinationOnlyRadio,
       false,
       {"/s/" + kSlashU, "/s/" + kSlashC, "/s/" + kQuoted, "/s/" + kSlashB},
       {},
       {"/D/" + kSlashU + ":1", "/D/" + kSlashC + ":3", "/D/" + kQuoted + ":4",
        "/D/" + kSlashB + ":6"},
       1},
      {"keeping both copies of a same-named item",
       kCopyDestinationOnlyRadio,
       true,
       {"/s/" + kSlashC},
       {"/D/" + kSlashC + ":30"},
       {"/D/b\\c(1).txt:3"},
       1},
      {"into each first-level folder",
       kCopyFirstLevelRadio,
       false,
       {"/s/" + kSlashU, "/s/" + kQuoted},
       {},
       {"/D/q\"d/" + kSlashU + ":1", "/D/q\"d/" + kQuoted + ":4", "/D/a\\u0041/" + kSlashU + ":1",
        "/D/a\\u0041/" + kQuoted + ":4", "/D/aA/" + kSlashU + ":1", "/D/aA/" + kQuoted + ":4",
        "/D/b\\c/" + kSlashU + ":1", "/D/b\\c/" + kQuoted + ":4"},
       4},
      {"into every folder below",
       kCopyAllLevelsRadio,
       false,
       {"/s/" + kSlashB},
       {"/D/b\\c/x\\by/", "/D/b\\c/x\by/"},
       {"/D/q\"d/" + kSlashB + ":6", "/D/a\\u0041/" + kSlashB + ":6", "/D/aA/" + kSlashB + ":6",
        "/D/b\\c/" + kSlashB + ":6", "/D/b\\c/x\\by/" + kSlashB + ":6",
        "/D/b\\c/x\by/" + kSlashB + ":6"},
       6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    ResetCopyState();
    std::vector<std::string> start = sources;
    start.insert(start.end(), folders.begin(), folders.end());
    start.insert(start.end(), row.extraTree.begin(), row.extraTree.end());
    UseTree(TreeOf(start));
    const RemoteTree before = Tree();
    ControlStore& store = GetControlStore();
    store.SetChecked(row.radio, true);
    store.SetChecked(kCopyKeepBothBox, row.keepBoth);
    for (const std::string& source : row.copied) {
      g_copySources.push_back(ProgramText(source));
    }
    RunCopyJob(GetAccountSession(), "/D");

    std::vector<std::string> expected = start;
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(Tree(), TreeOf(expected));
    for (const std::string& line : sources) {
      const std::string path = line.substr(0, line.rfind(':'));
      EXPECT_EQ(Tree().FsId(path), before.FsId(path)) << path;
    }
    Counts(row.copies, 0, 0);
    EXPECT_EQ(LogsOfKind(kLogCopyFailed), "");
    // The success entries hold the body's JSON text: each path as a JSON
    // string writes it.
    const std::string copied = LogsOfKind(kLogCopied);
    EXPECT_EQ(CountTextOccurrences(copied, "filelist="), row.copies);
    for (const std::string& source : row.copied) {
      EXPECT_THAT(copied, HasSubstr("\"path\":\"" + JsonForm(source) + "\""));
    }
  }
}

TEST_F(NamesInJsonBodiesTest, ArchivingMovesEachFileIntoTheFolderOfItsOwnName) {
  const std::vector<std::string> files = {kSlashU,     kSlashUTwin, kSlashC,    kQuoted,
                                          kQuotedTwin, kSlashB,     kSlashBTwin};
  struct Row {
    const char* name;
    const char* sortRadio;  // nullptr: none, the listing's default order
  };
  const Row rows[] = {{"default order", nullptr}, {"by name, descending", kSortNameDescRadio}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    std::vector<std::string> start = {"/r/aA/"};
    std::vector<std::string> expected = {"/r/aA/"};
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string size = ":" + std::to_string(i + 1);
      const std::string folder = files[i].substr(0, files[i].find('.'));
      start.push_back("/r/" + files[i] + size);
      expected.push_back("/r/" + folder + "/" + files[i] + size);
    }
    UseTree(TreeOf(start));
    const RemoteTree before = Tree();
    if (row.sortRadio != nullptr) {
      GetControlStore().SetChecked(row.sortRadio, true);
    }
    m_ui.desktop.AnswerNext(kBoxResultOk);
    RunArchiveJob(GetAccountSession(), "/r");

    EXPECT_EQ(Tree(), TreeOf(expected));
    for (const std::string& file : files) {
      const std::string folder = file.substr(0, file.find('.'));
      EXPECT_EQ(Tree().FsId("/r/" + folder + "/" + file), before.FsId("/r/" + file)) << file;
    }
    EXPECT_EQ(m_ui.desktop.Boxes().back().text,
              "归档处理已完成。\r\n\r\n归档成功数量：7   归档失败数量：0");
    EXPECT_EQ(ErrTxt(), "");
  }
}

// The keyword deletion of the folder walk: one delete per listed entry whose
// name holds a keyword ("\" or a double quote), never one of the look-alikes.
TEST_F(NamesInJsonBodiesTest, KeywordDeletionsOfTheWalkDeleteExactlyTheNamedItems) {
  const std::vector<std::string> doomed = {kSlashU, kSlashC, kQuoted, kSlashB};
  const std::vector<std::string> twins = {kSlashUTwin, kQuotedTwin, kSlashBTwin};
  struct Row {
    const char* name;
    bool failsInTask;  // the service fails "b\c.txt" inside its task; else at once
    int failItem;      // the error for "b\c.txt"; 0: none
  };
  const Row rows[] = {
      {"every delete done in its task", false, 0},
      {"the delete of b\\c.txt fails in its task", true, -9},
      {"the delete of b\\c.txt is refused at once", false, -9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    std::vector<std::string> start;
    for (const std::string& name : doomed) {
      start.push_back("/k/" + name);
    }
    for (const std::string& name : twins) {
      start.push_back("/k/" + name);
    }
    UseTree(TreeOf(start));
    const RemoteTree before = Tree();
    ModelOptions options;
    options.deleteFailsInTask = row.failsInTask;
    Service().Model().SetOptions(options);
    if (row.failItem != 0) {
      Service().Model().FailItem("/k/" + kSlashC, row.failItem);
    }
    ControlStore& store = GetControlStore();
    store.SetChecked(kModifyAllRadio, true);
    store.SetChecked(kRenameSyncRadio, true);
    store.SetChecked(kSortNameAscRadio, true);
    store.SetChecked(kDeleteFilesBox, true);
    store.SetText(kDeleteFilesKeywordsEdit, "\\,\"");
    ProcessRemoteFolder(GetAccountSession(), "/k");

    std::vector<std::string> deleted;
    std::vector<std::string> failed;
    for (const std::string& name : doomed) {
      const bool fails = row.failItem != 0 && name == kSlashC;
      (fails ? failed : deleted).push_back("/k/" + name);
      EXPECT_EQ(Tree().Find("/k/" + name) != nullptr, fails) << name;
    }
    for (const std::string& name : twins) {
      EXPECT_EQ(Tree().FsId("/k/" + name), before.FsId("/k/" + name)) << name;
    }
    EXPECT_EQ(g_deletedCount.load(), static_cast<int>(deleted.size()));
    EXPECT_EQ(g_deleteFailedCount.load(), static_cast<int>(failed.size()));
    EXPECT_THAT(LogLines(LogText(kLogDeleted)), UnorderedElementsAreArray(deleted));
    EXPECT_THAT(LogLines(LogText(kLogDeleteFailed), "   失败原因："),
                UnorderedElementsAreArray(failed));
  }
}

// The deletion of the prefetch run's apply engines: every path in one
// request, each encoded from the program's text.
TEST_F(NamesInJsonBodiesTest, OneDeleteOfManyPathsBooksEachByItsOwnName) {
  struct Row {
    const char* name;
    bool failSlashC;  // the service's task fails "b\c.txt"
  };
  const Row rows[] = {{"every path deleted", false}, {"a failed task naming b\\c.txt", true}};
  const std::vector<std::string> doomed = {kSlashU, kSlashC, kQuoted, kSlashB};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/" + kSlashU, "/d/" + kSlashUTwin, "/d/" + kSlashC,
                                   "/d/" + kQuoted, "/d/" + kQuotedTwin, "/d/" + kSlashB,
                                   "/d/" + kSlashBTwin}));
    const RemoteTree before = Tree();
    ModelOptions options;
    options.deleteFailsInTask = true;
    Service().Model().SetOptions(options);
    if (row.failSlashC) {
      Service().Model().FailItem("/d/" + kSlashC, -9);
    }
    std::vector<std::string> encoded;
    for (const std::string& name : doomed) {
      encoded.push_back(EncodeRemoteJsonText(ProgramText("/d/" + name), false));
    }
    DeleteRemotePaths(encoded);

    std::vector<std::string> deleted;
    std::vector<std::string> failed;
    for (const std::string& name : doomed) {
      const bool fails = row.failSlashC && name == kSlashC;
      (fails ? failed : deleted).push_back("/d/" + name);
      EXPECT_EQ(Tree().Find("/d/" + name) != nullptr, fails) << name;
    }
    for (const std::string& twin : {kSlashUTwin, kQuotedTwin, kSlashBTwin}) {
      EXPECT_EQ(Tree().FsId("/d/" + twin), before.FsId("/d/" + twin)) << twin;
    }
    EXPECT_EQ(g_deletedCount.load(), static_cast<int>(deleted.size()));
    EXPECT_EQ(g_deleteFailedCount.load(), row.failSlashC ? 1 : 0);
    EXPECT_EQ(LogLines(LogText(kLogDeleted)), deleted);
    EXPECT_EQ(LogLines(LogText(kLogDeleteFailed), "   失败原因："), failed);
  }
}

}  // namespace
