// Result logs that cannot be written, against the service emulator: the
// requests still run and are counted, and the failure is reported once per
// run on the status line and in "err.txt".

#include "web/result_log.h"

#include <fstream>
#include <functional>

#include "platform/code_page_codec.h"
#include "support/scoped_environment.h"
#include "support/service_test_fixture.h"
#include "web/delete_paths.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

namespace fs = std::filesystem;

class ResultLogTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    UseTree(RemoteTree::FromPaths({"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/keep.txt"}));
  }

  void UseStamp(const std::string& stamp) {
    std::lock_guard lock(g_counterLock);
    g_renameTaskStamp = stamp;
  }

  // A folder where the log of `kind` would be, so that it cannot be opened.
  static std::string BlockLog(const char* kind) {
    std::string path;
    {
      std::lock_guard lock(g_counterLock);
      path = ResultLogPath("demo", kind);
    }
    fs::create_directories(FileSystemPathFromText(path));
    return path;
  }

  std::string ErrorLogText() const {
    return LogBytesAsText(ReadFileBytes((m_folder.Path() / "err.txt").string()));
  }

  int StatusLinesShowing(const std::string& text) const {
    int count = 0;
    for (const RecordedStatus& status : m_ui.desktop.StatusHistory()) {
      count += status.panel == 1 && status.text == text ? 1 : 0;
    }
    return count;
  }
};

void RenameTo(const std::string& from, const std::string& to) {
  std::string path = from;
  std::string name = to;
  RenameRemoteItem(path, name, false, "");
}

std::string BatchItem(const RemoteTree& tree, const std::string& path, const std::string& name) {
  return MakeRenameBatchItem(std::to_string(*tree.FsId(path)), path, name);
}

TEST_F(ResultLogTest, AFailedWriteIsReportedOncePerRunAndTheRunGoesOn) {
  struct Row {
    const char* name;
    const char* kind;                            // the log that cannot be written
    std::function<void(const RemoteTree&)> run;  // given the tree before
    std::function<int()> booked;                 // the counter the requests raise
    RemoteTree remaining;                        // the remote tree afterwards
  };
  const Row rows[] = {
      {"delete", kLogDeleted,
       [](const RemoteTree&) {
         DeleteRemotePaths({EncodeRemoteJsonText("/d/a.txt", false)});
         DeleteRemotePaths(
             {EncodeRemoteJsonText("/d/b.txt", false), EncodeRemoteJsonText("/d/c.txt", false)});
       },
       [] { return g_deletedCount.load(); }, RemoteTree::FromPaths({"/d/keep.txt"})},
      {"single rename", kLogRenamed,
       [](const RemoteTree&) {
         RenameTo("/d/a.txt", "x.txt");
         RenameTo("/d/b.txt", "y.txt");
         RenameTo("/d/c.txt", "z.txt");
       },
       [] { return g_renamedCount.load(); },
       RemoteTree::FromPaths({"/d/x.txt", "/d/y.txt", "/d/z.txt", "/d/keep.txt"})},
      {"batch rename", kLogRenamed,
       [](const RemoteTree& tree) {
         SubmitRenameBatch(BatchItem(tree, "/d/a.txt", "x.txt") +
                           BatchItem(tree, "/d/b.txt", "y.txt") +
                           BatchItem(tree, "/d/c.txt", "z.txt"));
       },
       [] { return g_renamedCount.load(); },
       RemoteTree::FromPaths({"/d/x.txt", "/d/y.txt", "/d/z.txt", "/d/keep.txt"})},
  };
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/keep.txt"}));
    // Each row is a run of its own, so an earlier row's report does not count here.
    UseStamp("2025年7月10日9时" + std::to_string(++run) + "分");
    const std::string text = ResultLogFailureText(BlockLog(row.kind));
    const size_t statusMark = m_ui.desktop.StatusHistory().size();

    row.run(Tree());

    EXPECT_EQ(row.booked(), 3);
    EXPECT_EQ(Tree(), row.remaining);
    EXPECT_EQ(ErrorLogText(), text + "\r\n");
    EXPECT_EQ(StatusLinesShowing(text), 1);
    EXPECT_GT(m_ui.desktop.StatusHistory().size(), statusMark);
  }
}

TEST_F(ResultLogTest, ANewRunReportsAgainAndAWritableLogIsNoFailure) {
  const std::string first = ResultLogFailureText(BlockLog(kLogDeleted));
  DeleteRemotePaths({EncodeRemoteJsonText("/d/a.txt", false)});
  DeleteRemotePaths({EncodeRemoteJsonText("/d/b.txt", false)});
  ASSERT_EQ(ErrorLogText(), first + "\r\n");

  UseStamp("2025年7月9日14时0分");
  const std::string second = ResultLogFailureText(BlockLog(kLogDeleted));
  DeleteRemotePaths({EncodeRemoteJsonText("/d/c.txt", false)});
  EXPECT_EQ(ErrorLogText(), first + "\r\n" + second + "\r\n");
  EXPECT_EQ(StatusLinesShowing(second), 1);

  // The failure log of the same run is writable: nothing more is reported.
  DeleteRemotePaths({EncodeRemoteJsonText("/d/gone.txt", false)});
  EXPECT_EQ(g_deleteFailedCount.load(), 1);
  EXPECT_THAT(LogText(kLogDeleteFailed), ::testing::StartsWith("/d/gone.txt   失败原因："));
  EXPECT_EQ(ErrorLogText(), first + "\r\n" + second + "\r\n");
}

TEST_F(ResultLogTest, EachEntryGoesToTheFileThePathNamesAtThatMoment) {
  struct Row {
    const char* name;
    // Done to the log file between the two entries; `moved` is where it went.
    std::function<void(const fs::path& log, const fs::path& moved)> between;
    const char* atPath;     // the log file's bytes at the end
    const char* movedText;  // the moved file's bytes at the end ("" when none)
  };
  const Row rows[] = {
      {"left alone", [](const fs::path&, const fs::path&) {}, "one\r\ntwo\r\n", ""},
      {"deleted", [](const fs::path& log, const fs::path&) { fs::remove(log); }, "two\r\n", ""},
      {"moved away", [](const fs::path& log, const fs::path& moved) { fs::rename(log, moved); },
       "two\r\n", "one\r\n"},
      {"replaced by another file",
       [](const fs::path& log, const fs::path& moved) {
         fs::rename(log, moved);
         std::ofstream(log, std::ios::binary) << "other\r\n";
       },
       "other\r\ntwo\r\n", "one\r\n"},
  };
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseStamp("2025年7月11日8时" + std::to_string(++run) + "分");
    std::string textPath;
    {
      std::lock_guard lock(g_counterLock);
      textPath = ResultLogPath("demo", kLogRenamed);
      ASSERT_TRUE(AppendResultLogEntry("demo", kLogRenamed, "one"));
    }
    const fs::path log = FileSystemPathFromText(textPath);
    const fs::path moved = m_folder.Path() / ("moved" + std::to_string(run) + ".txt");
    row.between(log, moved);
    {
      std::lock_guard lock(g_counterLock);
      ASSERT_TRUE(AppendResultLogEntry("demo", kLogRenamed, "two"));
    }
    EXPECT_EQ(ReadFileBytes(log.string()), row.atPath);
    EXPECT_EQ(fs::exists(moved) ? ReadFileBytes(moved.string()) : "", row.movedText);
  }
}

// A thread keeps the path of each log it writes to: a new stamp or a new run
// directory must still give the entry a file of its own.
TEST_F(ResultLogTest, EachEntryGoesToTheLogOfItsStampAndRunDirectory) {
  const fs::path other = m_folder.Path() / "other";
  fs::create_directories(other);
  const auto append = [](const std::string& stamp, const char* entry) {
    std::lock_guard lock(g_counterLock);
    g_renameTaskStamp = stamp;
    EXPECT_TRUE(AppendResultLogEntry("demo", kLogRenamed, entry));
  };
  const auto logBytes = [](const fs::path& folder, const std::string& stamp) {
    const fs::path log = folder / ("demo" + Cp936ToUtf8(kLogRenamed) + Cp936ToUtf8(stamp) + ".txt");
    return fs::exists(log) ? ReadFileBytes(log.string()) : std::string("(none)");
  };
  append("1", "one");
  append("2", "two");
  append("1", "three");
  {
    const ScopedEnvironment home("QUILLMERE_HOME", other.string());
    append("1", "four");
  }
  append("1", "five");
  EXPECT_EQ(logBytes(m_folder.Path(), "1"), "one\r\nthree\r\nfive\r\n");
  EXPECT_EQ(logBytes(m_folder.Path(), "2"), "two\r\n");
  EXPECT_EQ(logBytes(other, "1"), "four\r\n");
}

}  // namespace
