// Every file operation against the emulator when its first send goes
// unanswered, in the two ways that differ: the service acted and the
// connection closed without a reply (the next send finds the item gone or
// already there), or the connection was refused before anything was sent
// (the next answer means what it says). The tree afterwards, the logs, the
// requests and the counts of the end box and status line; and the answers
// that name some items done, whose done items are not sent again.

#include <algorithm>
#include <atomic>
#include <functional>

#include "copy_job_fixture.h"
#include "foundation/wait_until.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job.h"
#include "jobs/copy_request.h"
#include "support/closed_port.h"
#include "web/delete_paths.h"
#include "web/http_request_internal.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The detour: the next `s_refusals` file operations go to the closed port.
std::atomic<int> s_refusals{0};
std::string s_serviceHost;
std::string s_closedHost;

std::string RefuseFileOperations(const std::string& url, const HttpRequestArgs&) {
  if (url.find("/api/filemanager") == std::string::npos || s_refusals.load() <= 0) {
    return {};
  }
  --s_refusals;
  std::string detoured = url;
  const size_t at = detoured.find(s_serviceHost);
  return at == std::string::npos ? std::string()
                                 : detoured.replace(at, s_serviceHost.size(), s_closedHost);
}

// The folder steps before a file operation: the next `s_folderRefusals` tests
// of the archived file's sub-folder (kTargetTestRefused), creations of it
// (kFolderCreationRefused) or listings of a copy's target folder
// (kSubfolderListingRefused) go to the closed port, as during an outage.
std::atomic<int> s_folderRefusals{0};
std::string s_folderRefusalMarker;

std::string RefuseFileOperationsAndFolderSteps(const std::string& url,
                                               const HttpRequestArgs& args) {
  if (s_folderRefusals.load() > 0 && url.find(s_folderRefusalMarker) != std::string::npos) {
    --s_folderRefusals;
    std::string detoured = url;
    const size_t at = detoured.find(s_serviceHost);
    return at == std::string::npos ? std::string()
                                   : detoured.replace(at, s_serviceHost.size(), s_closedHost);
  }
  return RefuseFileOperations(url, args);
}

enum class Operation { kBatch, kRename, kDelete, kCopy, kCopyFirstLevel, kCopyAllLevels, kArchive };
// kEveryThirdLost: every third file operation acts and its reply is lost, as
// the emulator's "--lose-replies 3" does.
enum class Fault {
  kActedReplyLost,
  kEveryThirdLost,
  kActedReplyLate,
  kRefusedThenMissing,
  kTargetTestRefused,
  kFolderCreationRefused,
  kSubfolderListingRefused,
};

class LostRepliesTest : public CopyJobTest {
 protected:
  void SetUp() override {
    CopyJobTest::SetUp();
    s_serviceHost = Service().Host();
    s_closedHost = "127.0.0.1:" + std::to_string(m_closed.Port());
    ASSERT_NE(m_closed.Port(), 0);
    SetHttpRequestDetourForTesting(&RefuseFileOperationsAndFolderSteps);
  }
  void TearDown() override {
    SetHttpRequestDetourForTesting(nullptr);
    SetHttpSecondMsForTesting(1000);
    s_refusals = 0;
    s_folderRefusals = 0;
    CopyJobTest::TearDown();
  }

  void Arrange(const std::vector<std::string>& tree) {
    s_folderRefusals = 0;  // none left over from a row before
    Reset();
    ResetCopyState();
    UseTree(TreeOf(tree));
    Service().ClearRequests();
  }

  // The first file operation of `opera` is done by the service, and its reply
  // comes later than the request's time-out.
  static void DelayFirstReply(const std::string& opera) {
    FaultRule late;
    late.name = "done, reply late";
    late.path = "/api/filemanager";
    late.queryContains = "opera=" + opera;
    late.applyFirst = true;
    late.times = 1;
    late.reply = FakeReply::Slow(60000, FakeReply::Json("{\"errno\":0,\"request_id\":1}"));
    Service().Faults().Add(late);
  }

  // The first file operation of `opera` is done by the service, which then
  // answers `reply` instead of its own answer.
  static void AnswerFirstWith(const std::string& opera, const std::string& reply) {
    FaultRule rule;
    rule.name = "done, answered in part";
    rule.path = "/api/filemanager";
    rule.queryContains = "opera=" + opera;
    rule.applyFirst = true;
    rule.times = 1;
    rule.reply = FakeReply::Json(reply);
    Service().Faults().Add(rule);
  }

  // Presses the copy job's start button (answering the notice and, for every
  // sub-folder, the question) and waits for its end box; returns the box.
  std::string RunCopyJobToEnd(bool allLevels) {
    m_ui.desktop.AnswerNext(kBoxResultOk);  // the notice
    if (allLevels) {
      m_ui.desktop.AnswerNext(kBoxResultYes);
    }
    m_ui.desktop.AnswerNext(kBoxResultOk);  // the end box
    ThreadHandle job = OnStartCopyClicked();
    EXPECT_NE(job, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return IsThreadRunning(job) == 0; }, 60000));
    return m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
  }

  ClosedPort m_closed;
};

const std::string kLost = std::string(" 原因：") + kLostReplyReason;

struct Row {
  const char* name;
  Operation operation;
  Fault fault;
  bool keepBoth;
  std::vector<std::string> before;
  std::vector<std::string> after;
  // The file operations that reached the service.
  size_t posts;
  // Texts each log holds ("" : the log is empty or missing).
  std::string doneLogHas;
  std::string failedLogHas;
  std::string unknownLogHas;
  // The end box and the status line (copy and archive); empty: not read.
  std::string box;
  std::string statusLine;
};

// Renames or deletes /d/a.txt.
void RunOperation(const Row& row, const std::string& fsId) {
  switch (row.operation) {
    case Operation::kBatch:
      GetControlStore().SetChecked(kRenameAsyncRadio, true);
      SubmitRenameBatch(MakeRenameBatchItem(fsId, "/d/a.txt", "A.txt"));
      break;
    case Operation::kRename: {
      GetControlStore().SetChecked(kRenameSyncRadio, true);
      std::string path = "/d/a.txt";
      std::string name = "A.txt";
      RenameRemoteItem(path, name, false, fsId);
      break;
    }
    case Operation::kDelete:
      DeleteRemotePaths({EncodeRemoteJsonText("/d/a.txt", false)});
      break;
    default:
      break;
  }
}

// A row per file operation and fault. After a send that acted without an
// answer nothing is made twice and nothing is booked failed; after a refused
// connection the next answer is booked as it says.
TEST_F(LostRepliesTest, AFirstSendWithoutAnswerIsToldFromARefusedOne) {
  const std::string copyDone = "复制成功：1  失败数：0  重命名数：0  复制任务已完成！！！";
  const std::string copyUnknown =
      "复制成功：0  失败数：0  重命名数：0  未知状态：1（见_未知状态_日志）  复制任务已完成！！！";
  const std::string unknownBox = "复制任务完成。\r\n\r\n未知状态：1（见_未知状态_日志）";
  const std::string archivedBox = "归档处理已完成。\r\n\r\n归档成功数量：1   归档失败数量：0";
  const std::string archivedLine = "归档成功数量：1   归档失败数量：0         归档处理已完成。";
  const Row rows[] = {
      {"rename batch, acted and reply lost",
       Operation::kBatch,
       Fault::kActedReplyLost,
       true,
       {"/d/a.txt:1"},
       {"/d/A.txt:1"},
       2,
       "",
       "",
       "/d/a.txt---->A.txt" + kLost,
       "",
       ""},
      {"rename batch, refused, then missing",
       Operation::kBatch,
       Fault::kRefusedThenMissing,
       true,
       {"/d/a.txt:1"},
       {"/d/a.txt:1"},
       1,
       "",
       "/d/a.txt---->A.txt   失败原因：-9",
       "",
       "",
       ""},
      {"rename per item, acted and reply lost",
       Operation::kRename,
       Fault::kActedReplyLost,
       true,
       {"/d/a.txt:1"},
       {"/d/A.txt:1"},
       2,
       "",
       "",
       "/d/a.txt---->A.txt" + kLost,
       "",
       ""},
      {"rename per item, refused, then missing",
       Operation::kRename,
       Fault::kRefusedThenMissing,
       true,
       {"/d/a.txt:1"},
       {"/d/a.txt:1"},
       1,
       "",
       "失败原因：文件被所有者删除，操作失败",
       "",
       "",
       ""},
      {"delete, acted and reply lost",
       Operation::kDelete,
       Fault::kActedReplyLost,
       true,
       {"/d/a.txt:1", "/d/keep.txt:2"},
       {"/d/keep.txt:2"},
       2,
       "/d/a.txt",
       "",
       "",
       "",
       ""},
      {"delete, refused, then missing",
       Operation::kDelete,
       Fault::kRefusedThenMissing,
       true,
       {"/d/a.txt:1", "/d/keep.txt:2"},
       {"/d/a.txt:1", "/d/keep.txt:2"},
       1,
       "",
       "/d/a.txt   失败原因：",
       "",
       "",
       ""},
      {"copy into a folder keeping both, acted and reply lost",
       Operation::kCopy,
       Fault::kActedReplyLost,
       true,
       {"/a/x.txt:1", "/d/"},
       {"/a/x.txt:1", "/d/x.txt:1"},
       2,
       "",
       "",
       kLostCopyReplyReason,
       unknownBox,
       copyUnknown},
      {"copy into a folder keeping both, acted and its reply later than the time-out",
       Operation::kCopy,
       Fault::kActedReplyLate,
       true,
       {"/a/x.txt:1", "/d/"},
       {"/a/x.txt:1", "/d/x.txt:1"},
       2,
       "",
       "",
       kLostCopyReplyReason,
       unknownBox,
       copyUnknown},
      {"copy into a folder not keeping both, acted and reply lost",
       Operation::kCopy,
       Fault::kActedReplyLost,
       false,
       {"/a/x.txt:1", "/d/"},
       {"/a/x.txt:1", "/d/x.txt:1"},
       2,
       "",
       "",
       kLostCopyReplyReason,
       unknownBox,
       copyUnknown},
      {"copy into a folder keeping both, refused, then a same-named file",
       Operation::kCopy,
       Fault::kRefusedThenMissing,
       true,
       {"/a/x.txt:1", "/d/"},
       {"/a/x.txt:1", "/d/x.txt:1"},
       2,
       "/a/x.txt",
       "",
       "",
       "复制任务完成。",
       copyDone},
      {"copy into a folder not keeping both, refused, then a same-named file",
       Operation::kCopy,
       Fault::kRefusedThenMissing,
       false,
       {"/a/x.txt:1", "/d/"},
       {"/a/x.txt:1", "/d/"},
       1,
       "",
       "复制同名失败111",
       "",
       "复制任务完成。",
       "复制成功：0  失败数：0  重命名数：1  复制任务已完成！！！"},
      {"copy into first-level folders, the first acted and its reply lost",
       Operation::kCopyFirstLevel,
       Fault::kActedReplyLost,
       true,
       {"/a/x.txt:1", "/D/s1/", "/D/s2/"},
       {"/a/x.txt:1", "/D/s1/x.txt:1", "/D/s2/x.txt:1"},
       3,
       "x.txt",
       "",
       kLostCopyReplyReason,
       unknownBox,
       "复制成功：1  失败数：0  重命名数：0  未知状态：1（见_未知状态_日志）  "
       "复制任务已完成！！！"},
      {"copy into every sub-folder, the first acted and its reply lost",
       Operation::kCopyAllLevels,
       Fault::kActedReplyLost,
       true,
       {"/a/x.txt:1", "/D/s1/t/", "/D/s2/"},
       {"/a/x.txt:1", "/D/s1/x.txt:1", "/D/s1/t/x.txt:1", "/D/s2/x.txt:1"},
       4,
       "x.txt",
       "",
       kLostCopyReplyReason,
       unknownBox,
       "复制成功：2  失败数：0  重命名数：0  未知状态：1（见_未知状态_日志）  "
       "复制任务已完成！！！"},
      // More refusals than the listing's attempts: the outage is waited out
      // and the sub-folder of s1 is a target too.
      {"copy into every sub-folder, the listing of one refused for a while",
       Operation::kCopyAllLevels,
       Fault::kSubfolderListingRefused,
       true,
       {"/a/x.txt:1", "/D/s1/t/", "/D/s2/"},
       {"/a/x.txt:1", "/D/s1/x.txt:1", "/D/s1/t/x.txt:1", "/D/s2/x.txt:1"},
       3,
       "x.txt",
       "",
       "",
       "复制任务完成。",
       "复制成功：3  失败数：0  重命名数：0  复制任务已完成！！！"},
      {"copy into six first-level folders, every third reply lost",
       Operation::kCopyFirstLevel,
       Fault::kEveryThirdLost,
       true,
       {"/a/x.txt:1", "/D/s1/", "/D/s2/", "/D/s3/", "/D/s4/", "/D/s5/", "/D/s6/"},
       {"/a/x.txt:1", "/D/s1/x.txt:1", "/D/s2/x.txt:1", "/D/s3/x.txt:1", "/D/s4/x.txt:1",
        "/D/s5/x.txt:1", "/D/s6/x.txt:1"},
       8,
       "x.txt",
       "",
       kLostCopyReplyReason,
       "复制任务完成。\r\n\r\n未知状态：2（见_未知状态_日志）",
       "复制成功：4  失败数：0  重命名数：0  未知状态：2（见_未知状态_日志）  "
       "复制任务已完成！！！"},
      {"archive move, acted and reply lost",
       Operation::kArchive,
       Fault::kActedReplyLost,
       true,
       {"/arc/a.txt:1"},
       {"/arc/a/a.txt:1"},
       2,
       "",
       "",
       kLostReplyReason,
       "归档处理已完成。\r\n\r\n归档成功数量：0   归档失败数量：0   "
       "未知状态：1（见_未知状态_日志）",
       "归档成功数量：0   归档失败数量：0   未知状态：1（见_未知状态_日志）         "
       "归档处理已完成。"},
      {"archive move, refused, then missing",
       Operation::kArchive,
       Fault::kRefusedThenMissing,
       true,
       {"/arc/a.txt:1"},
       {"/arc/a.txt:1", "/arc/a/"},
       1,
       "",
       "移动失败2：",
       "",
       "归档处理已完成。\r\n\r\n归档成功数量：0   归档失败数量：1",
       "归档成功数量：0   归档失败数量：1         归档处理已完成。"},
      // More refusals than the steps' attempts: the outage is waited out,
      // the folder made and the file moved into it.
      {"archive, the sub-folder's test refused for a while",
       Operation::kArchive,
       Fault::kTargetTestRefused,
       true,
       {"/arc/a.txt:1"},
       {"/arc/a/a.txt:1"},
       1,
       "",
       "",
       "",
       archivedBox,
       archivedLine},
      {"archive, the sub-folder's creation refused for a while",
       Operation::kArchive,
       Fault::kFolderCreationRefused,
       true,
       {"/arc/a.txt:1"},
       {"/arc/a/a.txt:1"},
       1,
       "",
       "",
       "",
       archivedBox,
       archivedLine},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange(row.before);
    const bool copy = row.operation == Operation::kCopy ||
                      row.operation == Operation::kCopyFirstLevel ||
                      row.operation == Operation::kCopyAllLevels;
    const std::string opera = copy                                   ? "copy"
                              : row.operation == Operation::kArchive ? "move"
                              : row.operation == Operation::kDelete  ? "delete"
                                                                     : "rename";
    // A "second" of 400 ms: the late reply (held until the program hangs up)
    // outlasts the copy's time-out of five "seconds" after 2 s, while every
    // other reply still has the time a loaded machine may need.
    SetHttpSecondMsForTesting(row.fault == Fault::kActedReplyLate ? 400 : 1000);
    if (row.fault == Fault::kActedReplyLost) {
      LoseFirstReply(opera);
    } else if (row.fault == Fault::kEveryThirdLost) {
      FaultRule lost;
      lost.name = "every third done, reply lost";
      lost.path = "/api/filemanager";
      lost.fromOccurrence = 3;
      lost.every = 3;
      lost.applyFirst = true;
      lost.reply = FakeReply::Fault(ReplyFault::kCloseWithoutReply);
      Service().Faults().Add(lost);
    } else if (row.fault == Fault::kActedReplyLate) {
      DelayFirstReply(opera);
    } else if (row.fault == Fault::kTargetTestRefused ||
               row.fault == Fault::kFolderCreationRefused ||
               row.fault == Fault::kSubfolderListingRefused) {
      s_folderRefusals = 25;
      // The sub-folder's test, not the listing of the folder itself.
      s_folderRefusalMarker = row.fault == Fault::kTargetTestRefused       ? "dir=%2Farc%2F"
                              : row.fault == Fault::kFolderCreationRefused ? "/api/create?"
                                                                           : "dir=%2FD%2Fs1&";
    } else {
      s_refusals = 1;
      // What the service answers after the refusal: the item is missing, or
      // the copy's target name is taken.
      const char* path = copy                                   ? "/a/x.txt"
                         : row.operation == Operation::kArchive ? "/arc/a.txt"
                                                                : "/d/a.txt";
      Service().Model().FailItem(path, copy ? kErrnoSameNameCopy : kErrnoMissing, copy ? 1 : -1);
    }
    std::string box;
    if (copy) {
      ControlStore& store = GetControlStore();
      store.SetText(kCopySourcesEdit, "/a/x.txt");
      store.SetText(kCopyDestinationEdit, row.operation == Operation::kCopy ? "/d" : "/D");
      store.SetChecked(row.operation == Operation::kCopy             ? kCopyDestinationOnlyRadio
                       : row.operation == Operation::kCopyFirstLevel ? kCopyFirstLevelRadio
                                                                     : kCopyAllLevelsRadio,
                       true);
      store.SetChecked(kCopyKeepBothBox, row.keepBoth);
      box = RunCopyJobToEnd(row.operation == Operation::kCopyAllLevels);
    } else if (row.operation == Operation::kArchive) {
      m_ui.desktop.AnswerNext(kBoxResultOk);
      RunArchiveJob(GetAccountSession(), "/arc");
      box = m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
    } else {
      RunOperation(row, std::to_string(Tree().FsId("/d/a.txt").value_or(0)));
    }
    EXPECT_EQ(Tree(), TreeOf(row.after));
    EXPECT_EQ(Posts(opera).size(), row.posts);
    EXPECT_EQ(s_refusals.load(), 0);
    EXPECT_EQ(s_folderRefusals.load(), 0);
    std::string done;
    std::string failed;
    std::string unknown;
    if (copy) {
      done = LogBytesAsText(LogsOfKind(kLogCopied));
      failed = LogBytesAsText(LogsOfKind(kLogCopyFailed));
      unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
    } else if (row.operation == Operation::kArchive) {
      failed = ErrTxt();
      unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
    } else {
      const bool deletes = row.operation == Operation::kDelete;
      done = LogText(deletes ? kLogDeleted : kLogRenamed);
      failed = LogText(deletes ? kLogDeleteFailed : kLogRenameFailed);
      unknown = LogText(kLogUnknownState);
    }
    for (const auto& [text, has] :
         {std::pair{done, row.doneLogHas}, std::pair{failed, row.failedLogHas},
          std::pair{unknown, row.unknownLogHas}}) {
      if (has.empty()) {
        EXPECT_THAT(text, IsEmpty());
      } else {
        EXPECT_THAT(text, HasSubstr(has));
      }
    }
    if (row.operation == Operation::kArchive) {
      // A failed task ends its polls: one poll per task the service gave.
      EXPECT_LE(RequestsTo("/share/taskquery").size(), row.posts);
    }
    if (!row.box.empty()) {
      EXPECT_EQ(box, row.box);
      EXPECT_EQ(m_ui.desktop.StatusText(1), row.statusLine);
    }
    if (copy) {
      // Every target folder is counted once.
      std::vector<std::string> targets;
      for (const RecordedRequest& post : Posts("copy")) {
        const std::string list = post.FormValue("filelist").value_or("");
        const size_t at = list.find("\"dest\":\"");
        targets.push_back(list.substr(at + 8, list.find('"', at + 8) - at - 8));
      }
      std::sort(targets.begin(), targets.end());
      targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
      EXPECT_EQ(static_cast<size_t>(g_copiedCount + g_copyFailedCount + g_copySameNameCount +
                                    g_copyUnknownCount),
                targets.size());
    }
    EXPECT_THAT(Service().Failures(), IsEmpty());
  }
}

// A copy that met a same-named file is sent again to keep both; when that
// send acted and its reply was lost it is not sent a third time: one more
// copy, booked of unknown outcome.
TEST_F(LostRepliesTest, AKeepBothCopyWithoutAnswerIsNotSentAgain) {
  Arrange({"/a/x.txt:1", "/d/x.txt:2"});
  FaultRule lost;
  lost.name = "keep-both done, reply lost";
  lost.path = "/api/filemanager";
  lost.textContains = "newcopy";
  lost.applyFirst = true;
  lost.times = 1;
  lost.reply = FakeReply::Fault(ReplyFault::kCloseWithoutReply);
  Service().Faults().Add(lost);
  g_copySources = {"/a/x.txt"};
  GetControlStore().SetChecked(kCopyKeepBothBox, true);
  EXPECT_EQ(CopyIntoFolder(GetAccountSession(), "%2Fd", kStamp, 0), kCopyUnknownResult);
  EXPECT_EQ(Tree(), TreeOf({"/a/x.txt:1", "/d/x.txt:2", "/d/x(1).txt:1"}));
  EXPECT_EQ(Posts("copy").size(), 2u);
  EXPECT_THAT(CopyLog(kLogUnknownState), HasSubstr(kLostKeepBothReplyReason));
  EXPECT_EQ(CopyLog(kLogCopied) + CopyLog(kLogCopyFailed), "");
  EXPECT_EQ(g_copyUnknownCount.load(), 1);
  EXPECT_EQ(g_copiedCount + g_copyFailedCount + g_copySameNameCount, 0);
}

// An archive run whose moves lose their replies one after another: each file
// is booked of unknown outcome in the one "_未知状态_" log of the run, however
// many seconds pass between the bookings.
TEST_F(LostRepliesTest, AnArchiveRunKeepsOneUnknownStateLog) {
  Arrange({"/arc/a.txt:1", "/arc/b.txt:2", "/arc/c.txt:3"});
  FaultRule lost;
  lost.name = "every first send done, reply lost";
  lost.path = "/api/filemanager";
  lost.every = 2;
  lost.applyFirst = true;
  lost.reply = FakeReply::Fault(ReplyFault::kCloseWithoutReply);
  Service().Faults().Add(lost);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  RunArchiveJob(GetAccountSession(), "/arc");
  EXPECT_EQ(Tree(), TreeOf({"/arc/a/a.txt:1", "/arc/b/b.txt:2", "/arc/c/c.txt:3"}));
  const std::string kind = TextToUtf8(kLogUnknownState);
  std::vector<std::string> logs;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
    if (entry.path().filename().string().find(kind) != std::string::npos) {
      logs.push_back(entry.path().filename().string());
    }
  }
  ASSERT_EQ(logs.size(), 1u) << ::testing::PrintToString(logs);
  const std::string unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
  for (const char* file : {"/arc/a.txt", "/arc/b.txt", "/arc/c.txt"}) {
    EXPECT_THAT(unknown, HasSubstr(file));
  }
}

// An answer that names some items done: those are booked and never sent
// again; only the others go on.
TEST_F(LostRepliesTest, ItemsAnAnswerNamesDoneAreNotSentAgain) {
  // A delete of three paths answered at once: k01 and k03 deleted, k02 busy.
  Arrange({"/d/k01:1", "/d/k02:2", "/d/k03:3", "/d/keep:4"});
  Service().Model().FailItem("/d/k02", kErrnoBadPath, 1);  // left alone by the first send
  AnswerFirstWith("delete",
                  "{\"errno\":12,\"info\":[{\"errno\":0,\"path\":\"/d/k01\"},{\"errno\":111,"
                  "\"path\":\"/d/k02\"},{\"errno\":0,\"path\":\"/d/k03\"}],\"request_id\":1}");
  DeleteRemotePaths({EncodeRemoteJsonText("/d/k01", false), EncodeRemoteJsonText("/d/k02", false),
                     EncodeRemoteJsonText("/d/k03", false)});
  EXPECT_EQ(Tree(), TreeOf({"/d/keep:4"}));
  const std::vector<RecordedRequest> deletes = Posts("delete");
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(deletes[1].FormValue("filelist"), "[\"/d/k02\"]");
  EXPECT_EQ(LogText(kLogDeleted), "/d/k01\r\n/d/k03\r\n/d/k02\r\n");
  EXPECT_FALSE(LogExists(kLogDeleteFailed));
  EXPECT_EQ(g_deletedCount.load(), 3);
  EXPECT_EQ(g_deleteFailedCount.load(), 0);

  // A copy of two sources into /d, where b.txt meets a same-named file.
  struct CopyRow {
    const char* name;
    const char* firstReply;  // nullptr: the service's own (a task failed on b alone)
    bool keepBoth;
    std::vector<std::string> after;
    std::string copiedLog;
    std::string failedLogHas;
    int copied;
    int sameName;
  };
  const std::string copiedA =
      "filelist=[{\"path\":\"/s/a.txt\",\"dest\":\"/d\",\"newname\":\"a.txt\"}]";
  const char* partial =
      "{\"errno\":12,\"info\":[{\"errno\":0,\"path\":\"/s/a.txt\"},{\"errno\":-30,\"path\":"
      "\"/s/b.txt\"}],\"request_id\":1}";
  const CopyRow rows[] = {
      {"answered at once, keeping both",
       partial,
       true,
       {"/s/a.txt:1", "/s/b.txt:2", "/d/a.txt:1", "/d/b.txt:3", "/d/b(1).txt:2"},
       "",
       "",
       1,
       0},
      {"answered at once, not keeping both",
       partial,
       false,
       {"/s/a.txt:1", "/s/b.txt:2", "/d/a.txt:1", "/d/b.txt:3"},
       "",
       "复制同名失败111",
       0,
       1},
      {"a failed task naming b alone, keeping both",
       nullptr,
       true,
       {"/s/a.txt:1", "/s/b.txt:2", "/d/a.txt:1", "/d/b.txt:3", "/d/b(1).txt:2"},
       "",
       "",
       1,
       0},
      {"a failed task naming b alone, not keeping both",
       nullptr,
       false,
       {"/s/a.txt:1", "/s/b.txt:2", "/d/a.txt:1", "/d/b.txt:3"},
       "",
       "复制同名失败111",
       0,
       1},
  };
  for (const CopyRow& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange({"/s/a.txt:1", "/s/b.txt:2", "/d/b.txt:3"});
    if (row.firstReply != nullptr) {
      AnswerFirstWith("copy", row.firstReply);
    }
    g_copySources = {"/s/a.txt", "/s/b.txt"};
    GetControlStore().SetChecked(kCopyKeepBothBox, row.keepBoth);
    CopyIntoFolder(GetAccountSession(), "%2Fd", kStamp, 0);
    // Only b.txt was sent after the first answer.
    const std::vector<RecordedRequest> copies = Posts("copy");
    ASSERT_FALSE(copies.empty());
    for (size_t i = 1; i < copies.size(); ++i) {
      EXPECT_THAT(copies[i].FormValue("filelist").value_or(""), Not(HasSubstr("a.txt")));
    }
    EXPECT_EQ(Tree(), TreeOf(row.after));
    EXPECT_THAT(CopyLog(kLogCopied), HasSubstr(copiedA));
    if (row.failedLogHas.empty()) {
      EXPECT_THAT(CopyLog(kLogCopyFailed), IsEmpty());
    } else {
      EXPECT_THAT(CopyLog(kLogCopyFailed), HasSubstr(row.failedLogHas));
      EXPECT_THAT(CopyLog(kLogCopyFailed), Not(HasSubstr("a.txt")));
    }
    EXPECT_EQ(g_copiedCount.load(), row.copied);
    EXPECT_EQ(g_copySameNameCount.load(), row.sameName);
    EXPECT_EQ(g_copyFailedCount.load() + g_copyUnknownCount.load(), 0);
    EXPECT_THAT(Service().Failures(), IsEmpty());
  }
}

}  // namespace
