// Every file operation whose send may have acted without an answer saying so
// (its reply lost after the service acted, its task failed naming no item,
// its task still running when its polls ran out), and every way the item can
// end after that: the service unreachable for a while (waited out) or, for the
// archive, past its bound, busy,
// its task failed, a stop after a refused resend or during a busy wait, the
// copy job's repeat. The service did the operation once; the item is booked
// of unknown outcome (never failed, never left out), the counts add up to the
// one item, and nothing is done twice (no keep-both copy).

#include <atomic>
#include <mutex>

#include "copy_job_fixture.h"
#include "foundation/wait_until.h"
#include "jobs/archive_job.h"
#include "jobs/archive_requests.h"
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

enum class Operation { kRename, kBatch, kDelete, kCopy, kArchive };

enum class Ending {
  kOutage,            // first send acted, reply lost; every later send refused
  kOutageOver,        // first send acted, reply lost; the next kRefusedSends refused
  kBusy,              // first send acted, reply lost; every later send answered busy for the item
  kWholeBusy,         // the same, busy for the whole request
  kFailedTask,        // the first task acted and its polls answer failed, naming no item
  kLostThenFailed,    // first send acted, reply lost; the next task fails naming the item -32
  kTaskOutlasts,      // the first task acted and its polls answer running; later sends busy
  kStopAfterRefusal,  // first send acted, reply lost; the next refused, and the user stops
  kStopInBusyWait,    // first send acted, reply lost; the next answered busy, stop in the wait
  kFailedEmptyList,   // the first task acted and ends failed with an empty list
  kPageAfterActing,   // the first send acted and a gateway's page came back instead of its reply
  kTaskPollPage,      // the first task acted and its poll got a gateway's page
  kStopAtFailedTask,  // first send acted, reply lost; the next task fails naming the item, stopped
};

// Refused sends of a passing outage: more than the budgets of sends the
// rename (30 attempts of 5) and the copy (100) have.
constexpr int kRefusedSends = 200;

// A gateway's page in place of the service's reply.
constexpr const char* kGatewayPage =
    "<html><head><title>502 Bad Gateway</title></head><body>502 Bad Gateway</body></html>";

// The client side: file operations after the first go to a closed port while
// `s_refuseFrom` says so; the first refused one may press the stop.
std::atomic<int> s_fileOperations{0};
std::atomic<int> s_refuseFrom{0};  // 0: none refused
std::atomic<int> s_refuseTo{0};    // the last one refused; 0: no last
std::atomic<bool> s_stopAtRefusal{false};
std::atomic<bool> s_copyStops{false};
std::string s_serviceHost;
std::string s_closedHost;

void PressStop() {
  if (s_copyStops.load()) {
    g_copyStopRequested = true;
  } else {
    g_renameStopRequested = 1;
  }
}

std::string RefuseLaterFileOperations(const std::string& url, const HttpRequestArgs&) {
  if (url.find("/api/filemanager") == std::string::npos) {
    return {};
  }
  const int count = ++s_fileOperations;
  if (s_refuseFrom.load() == 0 || count < s_refuseFrom.load() ||
      (s_refuseTo.load() != 0 && count > s_refuseTo.load())) {
    return {};
  }
  if (s_stopAtRefusal.load()) {
    PressStop();
  }
  std::string detoured = url;
  const size_t at = detoured.find(s_serviceHost);
  return at == std::string::npos ? std::string()
                                 : detoured.replace(at, s_serviceHost.size(), s_closedHost);
}

struct Row {
  const char* name;
  Operation operation;
  Ending ending;
  // The reason the unknown-state log gives: what may have acted, then how the
  // item ended (nullptr: the cause alone). No cause: the lost reply's own
  // reason (kLostReplyReason, kLostCopyReplyReason).
  const char* cause;
  const char* how;
};

class UnsettledSendsTest : public CopyJobTest {
 protected:
  void SetUp() override {
    CopyJobTest::SetUp();
    s_serviceHost = Service().Host();
    s_closedHost = "127.0.0.1:" + std::to_string(m_closed.Port());
    ASSERT_NE(m_closed.Port(), 0);
    SetHttpRequestDetourForTesting(&RefuseLaterFileOperations);
  }
  void TearDown() override {
    SetHttpRequestDetourForTesting(nullptr);
    s_refuseFrom = 0;
    s_refuseTo = 0;
    s_stopAtRefusal = false;
    CopyJobTest::TearDown();
  }

  static std::string Opera(Operation operation) {
    switch (operation) {
      case Operation::kRename:
      case Operation::kBatch:
        return "rename";
      case Operation::kDelete:
        return "delete";
      case Operation::kCopy:
        return "copy";
      case Operation::kArchive:
        return "move";
    }
    return {};
  }

  static const char* ItemPath(Operation operation) {
    return operation == Operation::kCopy      ? "/a/x.txt"
           : operation == Operation::kArchive ? "/arc/a.txt"
                                              : "/d/a.txt";
  }

  // Answers the row's faults on the service side: the first file operation
  // done and its reply lost, later ones busy (pressing the stop when the row
  // asks), and the polls of the first task the program asks about.
  void ServeFaults(const Row& row) {
    const std::string opera = Opera(row.operation);
    const bool loseFirst =
        row.ending == Ending::kOutage || row.ending == Ending::kOutageOver ||
        row.ending == Ending::kBusy ||
        row.ending == Ending::kWholeBusy || row.ending == Ending::kLostThenFailed ||
        row.ending == Ending::kStopAfterRefusal || row.ending == Ending::kStopInBusyWait ||
        row.ending == Ending::kStopAtFailedTask;
    const bool pageFirst = row.ending == Ending::kPageAfterActing;
    const bool laterBusy = row.ending == Ending::kBusy || row.ending == Ending::kWholeBusy ||
                           row.ending == Ending::kTaskOutlasts ||
                           row.ending == Ending::kStopInBusyWait;
    std::string busy = "{\"errno\":12,\"info\":[{\"errno\":111,\"path\":\"" +
                       std::string(ItemPath(row.operation)) + "\"}],\"request_id\":1}";
    if (row.ending == Ending::kWholeBusy) {
      busy = "{\"errno\":111,\"request_id\":1}";
    }
    std::string firstTaskReply;
    if (row.ending == Ending::kFailedTask) {
      firstTaskReply = "{\"errno\":0,\"request_id\":1,\"task_errno\":4,\"status\":\"failed\"}";
    } else if (row.ending == Ending::kTaskOutlasts) {
      firstTaskReply =
          "{\"errno\":0,\"request_id\":1,\"task_errno\":0,\"status\":\"running\",\"progress\":50}";
    } else if (row.ending == Ending::kLostThenFailed || row.ending == Ending::kStopAtFailedTask) {
      firstTaskReply =
          "{\"errno\":0,\"request_id\":1,\"task_errno\":4,\"status\":\"failed\",\"list\":[{"
          "\"error_code\":-32,\"from\":\"" +
          std::string(ItemPath(row.operation)) + "\",\"to\":\"/d/x.txt\"}]}";
    } else if (row.ending == Ending::kFailedEmptyList) {
      firstTaskReply =
          "{\"errno\":0,\"request_id\":1,\"task_errno\":4,\"status\":\"failed\",\"list\":[]}";
    }
    const bool pagePoll = row.ending == Ending::kTaskPollPage;
    const bool stopInWait = row.ending == Ending::kStopInBusyWait;
    const bool stopAtTask = row.ending == Ending::kStopAtFailedTask;
    Service().SetHook([this, opera, loseFirst, pageFirst, laterBusy, busy, firstTaskReply, pagePoll,
                       stopInWait,
                       stopAtTask](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (request.Path() == "/api/filemanager" && request.QueryValue("opera") == opera) {
        const int served = ++m_served;
        if (served == 1 && loseFirst) {
          Service().Model().Handle(request);
          return FakeReply::Fault(ReplyFault::kCloseWithoutReply);
        }
        if (served == 1 && pageFirst) {
          Service().Model().Handle(request);
          return FakeReply::Html(kGatewayPage);
        }
        if (served > 1 && laterBusy) {
          if (stopInWait) {
            PressStop();
          }
          return FakeReply::Json(busy);
        }
      }
      if (request.Path() == "/share/taskquery" && (!firstTaskReply.empty() || pagePoll)) {
        std::lock_guard lock(m_taskMutex);
        const std::string taskId = request.QueryValue("taskid").value_or("");
        if (m_firstTask.empty()) {
          m_firstTask = taskId;
        }
        if (taskId == m_firstTask) {
          if (stopAtTask) {
            PressStop();
          }
          return pagePoll ? FakeReply::Html(kGatewayPage) : FakeReply::Json(firstTaskReply);
        }
      }
      return std::nullopt;
    });
  }

  void Arrange(const Row& row) {
    Reset();
    ResetCopyState();
    m_served = 0;
    m_firstTask.clear();
    s_fileOperations = 0;
    s_refuseFrom = row.ending == Ending::kOutage || row.ending == Ending::kOutageOver ||
                           row.ending == Ending::kStopAfterRefusal
                       ? 2
                       : 0;
    s_refuseTo = row.ending == Ending::kOutageOver ? 1 + kRefusedSends : 0;
    s_stopAtRefusal = row.ending == Ending::kStopAfterRefusal;
    s_copyStops = row.operation == Operation::kCopy;
    switch (row.operation) {
      case Operation::kCopy:
        UseTree(TreeOf({"/a/x.txt:1", "/d/"}));
        break;
      case Operation::kArchive:
        UseTree(TreeOf({"/arc/a.txt:1"}));
        break;
      default:
        UseTree(TreeOf({"/d/a.txt:1", "/d/keep.txt:2"}));
        break;
    }
    Service().ClearRequests();
    ServeFaults(row);
  }

  // The one action the service did.
  static RemoteTree After(Operation operation) {
    switch (operation) {
      case Operation::kCopy:
        return TreeOf({"/a/x.txt:1", "/d/x.txt:1"});
      case Operation::kArchive:
        return TreeOf({"/arc/a/a.txt:1"});
      case Operation::kDelete:
        return TreeOf({"/d/keep.txt:2"});
      default:
        return TreeOf({"/d/A.txt:1", "/d/keep.txt:2"});
    }
  }

  // Presses the copy job's start button and waits for its end box.
  std::string RunCopyJobToEnd(const char* sources = "/a/x.txt") {
    ControlStore& store = GetControlStore();
    store.SetText(kCopySourcesEdit, sources);
    store.SetText(kCopyDestinationEdit, "/d");
    store.SetChecked(kCopyDestinationOnlyRadio, true);
    store.SetChecked(kCopyKeepBothBox, true);
    m_ui.desktop.AnswerNext(kBoxResultOk);  // the notice
    m_ui.desktop.AnswerNext(kBoxResultOk);  // the end box
    ThreadHandle job = OnStartCopyClicked();
    EXPECT_NE(job, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return IsThreadRunning(job) == 0; }, 120000));
    return m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
  }

  // Runs the row's operation on its one item; returns the end box of a job.
  std::string Run(Operation operation) {
    const std::string fsId = std::to_string(Tree().FsId("/d/a.txt").value_or(0));
    GetControlStore().SetChecked(kRenameAsyncRadio, true);
    switch (operation) {
      case Operation::kRename: {
        std::string path = "/d/a.txt";
        std::string name = "A.txt";
        RenameRemoteItem(path, name, false, fsId);
        return {};
      }
      case Operation::kBatch:
        SubmitRenameBatch(MakeRenameBatchItem(fsId, "/d/a.txt", "A.txt"));
        return {};
      case Operation::kDelete:
        DeleteRemotePaths({EncodeRemoteJsonText("/d/a.txt", false)});
        return {};
      case Operation::kCopy:
        return RunCopyJobToEnd();
      case Operation::kArchive:
        m_ui.desktop.AnswerNext(kBoxResultOk);
        RunArchiveJob(GetAccountSession(), "/arc");
        return m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
    }
    return {};
  }

  ClosedPort m_closed;
  std::atomic<int> m_served{0};
  std::mutex m_taskMutex;
  std::string m_firstTask;
};

std::string Reason(const char* cause, const char* how) {
  return std::string(cause) + (how == nullptr ? "" : std::string("，") + how) + kUnknownOutcomeTail;
}

TEST_F(UnsettledSendsTest, AnItemThatMayHaveBeenActedOnIsSettledHoweverItEnds) {
  const char* lost = kCauseSentWithoutAnswer;
  const char* failedTask = kCauseFailedTaskNamingNoItems;
  const char* givenUp = kCauseTaskGivenUp;
  // An archive that cannot reach the service ends once the outage's bound
  // has passed.
  const std::string archiveOutage = std::string("之后") + kArchiveServiceLostReason;
  const Row rows[] = {
      // A refused send is no attempt: the item is sent again after the outage,
      // and the service's answer (the item gone, or its copy there) may be the
      // lost send's own work.
      {"rename per item, outage waited out", Operation::kRename, Ending::kOutageOver, nullptr,
       nullptr},
      {"rename per item, busy", Operation::kRename, Ending::kBusy, lost, kEndingBusy},
      {"rename per item, failed task naming no item", Operation::kRename, Ending::kFailedTask,
       failedTask, kEndingMissing},
      {"rename per item, task outlasts its polls", Operation::kRename, Ending::kTaskOutlasts,
       givenUp, kEndingBusy},
      {"rename per item, stop during the busy wait", Operation::kRename, Ending::kStopInBusyWait,
       lost, kEndingStopped},
      {"batch, failed task naming no item", Operation::kBatch, Ending::kFailedTask, failedTask,
       kEndingMissing},
      {"batch, stop after a refused resend", Operation::kBatch, Ending::kStopAfterRefusal, lost,
       kEndingStopped},
      {"batch, stop during the busy wait", Operation::kBatch, Ending::kStopInBusyWait, lost,
       kEndingStopped},
      {"delete, busy on the path", Operation::kDelete, Ending::kBusy, lost, kEndingBusy},
      {"delete, busy as a whole", Operation::kDelete, Ending::kWholeBusy, lost, kEndingBusy},
      {"delete, failed task naming no item", Operation::kDelete, Ending::kFailedTask, failedTask,
       nullptr},
      {"delete, task outlasts its polls", Operation::kDelete, Ending::kTaskOutlasts, givenUp,
       nullptr},
      {"delete, stop after a refused resend", Operation::kDelete, Ending::kStopAfterRefusal, lost,
       kEndingStopped},
      {"delete, stop during the busy wait", Operation::kDelete, Ending::kStopInBusyWait, lost,
       kEndingStopped},
      {"copy, outage waited out", Operation::kCopy, Ending::kOutageOver, nullptr, nullptr},
      {"copy, busy", Operation::kCopy, Ending::kBusy, lost, kEndingBusy},
      {"copy, failed task naming no item", Operation::kCopy, Ending::kFailedTask, failedTask,
       nullptr},
      {"copy, lost reply, a failed task, then the job's repeat", Operation::kCopy,
       Ending::kLostThenFailed, nullptr, nullptr},
      {"copy, task outlasts its polls", Operation::kCopy, Ending::kTaskOutlasts, givenUp, nullptr},
      {"copy, stop after a refused resend", Operation::kCopy, Ending::kStopAfterRefusal, lost,
       kEndingStopped},
      {"copy, stop during the busy wait", Operation::kCopy, Ending::kStopInBusyWait, lost,
       kEndingStopped},
      {"archive move, outage", Operation::kArchive, Ending::kOutage, lost, archiveOutage.c_str()},
      {"archive move, busy", Operation::kArchive, Ending::kBusy, lost, kEndingBusy},
      {"archive move, failed task naming no item", Operation::kArchive, Ending::kFailedTask,
       failedTask, kEndingMissing},
      {"archive move, task outlasts its polls", Operation::kArchive, Ending::kTaskOutlasts, givenUp,
       kEndingBusy},
      // A later answer naming an error for the item may be the first send's own work.
      {"rename per item, lost reply, then a task failed naming the item -32", Operation::kRename,
       Ending::kLostThenFailed, lost, kEndingFailedTask},
      // A failed task with an empty list names no item.
      {"rename per item, a task failed with an empty list", Operation::kRename,
       Ending::kFailedEmptyList, failedTask, nullptr},
      // A page that is not the service's answer says nothing of what it did.
      {"rename per item, a gateway's page after the service acted", Operation::kRename,
       Ending::kPageAfterActing, kCauseNotServiceReply, kEndingMissing},
      // A task whose poll gets something else than the task is left running.
      {"delete, a task poll answered by a gateway's page", Operation::kDelete,
       Ending::kTaskPollPage, kCauseTaskLeft, nullptr},
      // A stopped copy whose task failed is booked once, not again by the repeat.
      {"copy, lost reply, then a task failed while stopping", Operation::kCopy,
       Ending::kStopAtFailedTask, lost, kEndingStopped},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange(row);
    const std::string box = Run(row.operation);
    EXPECT_EQ(Tree(), After(row.operation));
    // The reason names what may have acted and how the item ended; a lost
    // reply followed by a missing item, or by a same-named copy, keeps its own.
    const std::string reason =
        row.cause != nullptr                ? Reason(row.cause, row.how)
        : row.operation == Operation::kCopy ? std::string(kLostCopyReplyReason)
                                            : std::string(kLostReplyReason);
    const std::string unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
    EXPECT_THAT(unknown, HasSubstr(ItemPath(row.operation)));
    EXPECT_THAT(unknown, HasSubstr(reason));
    switch (row.operation) {
      case Operation::kRename:
      case Operation::kBatch:
        EXPECT_EQ(LogText(kLogRenamed) + LogText(kLogRenameFailed), "");
        EXPECT_EQ(g_unknownStateCount.load(), 1);
        EXPECT_EQ(g_renamedCount + g_renameFailedCount + g_waitCount, 0);
        break;
      case Operation::kDelete:
        EXPECT_EQ(LogText(kLogDeleted) + LogText(kLogDeleteFailed), "");
        EXPECT_EQ(g_unknownStateCount.load(), 1);
        EXPECT_EQ(g_deletedCount + g_deleteFailedCount, 0);
        break;
      case Operation::kCopy:
        EXPECT_EQ(LogsOfKind(kLogCopied) + LogsOfKind(kLogCopyFailed), "");
        if (row.ending == Ending::kStopAfterRefusal || row.ending == Ending::kStopInBusyWait ||
            row.ending == Ending::kStopAtFailedTask) {
          // A stopped copy says so, with every count.
          EXPECT_EQ(box,
                    "复制任务已停止。\r\n\r\n复制成功：0  失败数：0  重命名数：0  "
                    "未知状态：1（见_未知状态_日志）");
          EXPECT_EQ(m_ui.desktop.StatusText(1),
                    "复制成功：0  失败数：0  重命名数：0  未知状态：1（见_未知状态_日志）  "
                    "复制任务已停止。");
        } else {
          EXPECT_EQ(box, "复制任务完成。\r\n\r\n未知状态：1（见_未知状态_日志）");
          EXPECT_EQ(m_ui.desktop.StatusText(1),
                    "复制成功：0  失败数：0  重命名数：0  未知状态：1（见_未知状态_日志）  "
                    "复制任务已完成！！！");
        }
        EXPECT_EQ(g_copiedCount + g_copyFailedCount + g_copySameNameCount, 0);
        EXPECT_EQ(g_copyUnknownCount.load(), 1);
        // Nothing was ever sent to keep both copies.
        for (const RecordedRequest& post : RequestsTo("/api/filemanager")) {
          EXPECT_EQ(post.Query().find("newcopy"), std::string::npos);
          EXPECT_EQ(post.FormValue("filelist").value_or("").find("newcopy"), std::string::npos);
        }
        break;
      case Operation::kArchive:
        EXPECT_THAT(ErrTxt(), IsEmpty());
        if (row.ending == Ending::kOutage) {
          EXPECT_EQ(box,
                    "无法连接服务器，归档已停止。\r\n\r\n归档成功数量：0   归档失败数量：0   "
                    "未知状态：1（见_未知状态_日志）");
          EXPECT_EQ(m_ui.desktop.StatusText(1),
                    "归档成功数量：0   归档失败数量：0   未知状态：1（见_未知状态_日志）         "
                    "无法连接服务器，归档已停止。");
          break;
        }
        EXPECT_EQ(box,
                  "归档处理已完成。\r\n\r\n归档成功数量：0   归档失败数量：0   "
                  "未知状态：1（见_未知状态_日志）");
        EXPECT_EQ(m_ui.desktop.StatusText(1),
                  "归档成功数量：0   归档失败数量：0   未知状态：1（见_未知状态_日志）         "
                  "归档处理已完成。");
        break;
    }
    if (row.ending == Ending::kOutageOver) {
      // Sent again once the outage had passed.
      EXPECT_GT(s_fileOperations.load(), 1 + kRefusedSends);
    }
    if (row.ending == Ending::kFailedTask || row.ending == Ending::kLostThenFailed) {
      // A failed task ends its polls at once: one poll per task the service gave.
      EXPECT_LE(RequestsTo("/share/taskquery").size(), 3u);
    }
    EXPECT_THAT(Service().Failures(), IsEmpty());
  }
}

// The copy's repeat after a failed task sends only the sources still open:
// one that an answer gave as done is never sent again (it would meet its own
// copy and, keep-both ticked, be copied a second time).
TEST_F(UnsettledSendsTest, TheCopysRepeatSendsOnlyTheSourcesStillOpen) {
  Reset();
  ResetCopyState();
  m_served = 0;
  // x's copy is at the target already: the first answer gives it as done.
  UseTree(TreeOf({"/a/x.txt:1", "/a/y.txt:2", "/d/x.txt:1"}));
  Service().ClearRequests();
  Service().SetHook([this](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/api/filemanager" && request.QueryValue("opera") == "copy") {
      const int served = ++m_served;
      if (served == 1) {
        return FakeReply::Json(
            "{\"errno\":12,\"info\":[{\"errno\":0,\"path\":\"/a/x.txt\"},{\"errno\":111,"
            "\"path\":\"/a/y.txt\"}],\"request_id\":1}");
      }
      if (served == 2) {
        return FakeReply::Json("{\"errno\":0,\"info\":[],\"request_id\":1,\"taskid\":999}");
      }
    }
    if (request.Path() == "/share/taskquery" && request.QueryValue("taskid") == "999") {
      return FakeReply::Json(
          "{\"errno\":0,\"request_id\":1,\"task_errno\":4,\"status\":\"failed\",\"list\":[{"
          "\"error_code\":-32,\"from\":\"/a/y.txt\",\"to\":\"/d/y.txt\"}]}");
    }
    return std::nullopt;
  });
  const std::string box = RunCopyJobToEnd("/a/x.txt,/a/y.txt");
  EXPECT_EQ(Tree(), TreeOf({"/a/x.txt:1", "/a/y.txt:2", "/d/x.txt:1", "/d/y.txt:2"}));
  const std::vector<RecordedRequest> posts = RequestsTo("/api/filemanager");
  ASSERT_GE(posts.size(), 3u);
  for (size_t i = 1; i < posts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(posts[i].FormValue("filelist").value_or("").find("/a/x.txt"), std::string::npos);
  }
  EXPECT_EQ(box, "复制任务完成。");
  EXPECT_EQ(g_copiedCount.load(), 1);
  EXPECT_EQ(g_copyFailedCount + g_copySameNameCount + g_copyUnknownCount, 0);
  EXPECT_EQ(LogsOfKind(kLogCopyFailed) + LogsOfKind(kLogUnknownState), "");
  EXPECT_THAT(Service().Failures(), IsEmpty());
}

}  // namespace
