// An outage of the service (every connection refused before its request goes
// out) that falls inside a job: while a delete waits to send an item, and
// while any job's task is polled. A refused request is no attempt and no
// poll: the job waits the outage out, showing the wait on the status line,
// then sends the waiting item or polls the task again, and books what the
// service answers. Nothing the service did is booked failed or of unknown
// outcome, and the job ends. Against the emulator on the fake clock; the
// outages outlast the budgets of attempts and polls the jobs have.

#include <atomic>
#include <functional>
#include <mutex>

#include "copy_job_fixture.h"
#include "foundation/message_box.h"
#include "jobs/archive_job.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_job_state.h"
#include "jobs/copy_request.h"
#include "web/delete_paths.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"
#include "web/service_wait_line.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

enum class Job { kDelete, kRename, kBatch, kCopy, kArchive };

// The request the outage begins right after: the `ordinal`-th one to `path`
// (of file operation `opera`, when given). It is answered, and its connection
// closed, as by a service going down. No path: the outage is under way when
// the job starts, so that its first request is refused.
struct Trigger {
  const char* path;
  const char* opera;
  int ordinal;
  // The service does the request, and its reply is lost on the way.
  bool lost = false;
};

struct Row {
  const char* name;
  Job job;
  Trigger trigger;
  std::int64_t outageMs;
  // Fake milliseconds into the outage at which the user stops; 0: never.
  std::int64_t stopAfterMs;
};

constexpr std::int64_t kMinute = 60 * 1000;

// The items each job works on, one after another where the job goes item by
// item (names with "%" and an apostrophe go out as they are).
const std::vector<std::string> kItems = {"/d/1.txt", "/d/50% 2.txt", "/d/it's 3.txt", "/d/4.txt"};

// The name a rename gives an item: its number.
std::string NewName(const std::string& item) {
  for (size_t i = 0; i < kItems.size(); ++i) {
    if (kItems[i] == item) {
      return "A" + std::to_string(i + 1) + ".txt";
    }
  }
  return {};
}

class OutageWaitedOutTest : public CopyJobTest {
 protected:
  void TearDown() override {
    m_ui.clock.SetSleepHook(nullptr);
    Service().ClearHook();
    Service().PlanOutage(1, 0);
    Service().SetClock(nullptr);
    g_archiveStopRequested = false;
    g_archiveBoundPassed = false;
    g_copyStopRequested = false;
    g_copyStopBoundPassed = false;
    CopyJobTest::TearDown();
  }

  void Arrange(const Row& row) {
    Reset();
    ResetCopyState();
    g_archiveStopRequested = false;
    g_archiveBoundPassed = false;
    g_copyStopRequested = false;
    g_copyStopBoundPassed = false;
    GetControlStore().SetChecked(kRenameAsyncRadio, true);
    RemoteTree tree;
    if (row.job == Job::kCopy) {
      tree = TreeOf({"/a/x.txt:1", "/d/"});
    } else if (row.job == Job::kArchive) {
      tree = TreeOf({"/arc/a.txt:1", "/arc/b.txt:2", "/arc/c.txt:3"});
    } else {
      for (size_t i = 0; i < kItems.size(); ++i) {
        tree.AddFile(kItems[i], static_cast<std::int64_t>(i + 1));
      }
      tree.AddFile("/d/keep.txt", 9);
    }
    UseTree(tree);
    Service().ClearRequests();
    Service().SetClock([this] { return m_ui.clock.SteadyMs(); });
    m_outageStart = -1;
    m_stoppedAt = -1;
    m_seen = 0;
    m_refusedBefore = Service().RefusedConnections();
    m_historyMark = m_ui.desktop.StatusHistory().size();
    if (row.trigger.path == nullptr) {
      m_outageStart = m_ui.clock.SteadyMs();
      Service().PlanOutage(1, row.outageMs);
    }
    Service().SetHook([this, row](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (row.trigger.path == nullptr || request.Path() != row.trigger.path ||
          (row.trigger.opera != nullptr && request.QueryValue("opera") != row.trigger.opera) ||
          ++m_seen != row.trigger.ordinal) {
        return std::nullopt;
      }
      std::optional<FakeReply> reply = Service().Model().Handle(request);
      if (!reply) {
        return std::nullopt;
      }
      m_outageStart = m_ui.clock.SteadyMs();
      Service().PlanOutage(1, row.outageMs);
      if (row.trigger.lost) {
        return FakeReply::Fault(ReplyFault::kCloseWithoutReply);
      }
      reply->headers.emplace_back("Connection", "close");
      return reply;
    });
    // The user's stop, and the bound the stop's waiter raises; a job that
    // never ends by itself is stopped the same way, so that it fails the row
    // instead of hanging the test.
    const std::int64_t start = m_ui.clock.SteadyMs();
    m_ui.clock.SetSleepHook([this, row, start](std::int64_t) {
      const std::int64_t now = m_ui.clock.SteadyMs();
      const bool userStops = row.stopAfterMs > 0 && m_outageStart >= 0 &&
                             now - m_outageStart >= row.stopAfterMs;
      if (m_stoppedAt < 0 && (userStops || now - start > 30 * kMinute)) {
        m_stoppedAt = now;
        g_renameStopRequested = true;
        g_copyStopRequested = true;
        g_archiveStopRequested = true;
      }
      if (m_stoppedAt >= 0 && now - m_stoppedAt > 10000) {
        g_renameStopBoundPassed = true;
        g_copyStopBoundPassed = true;
        g_archiveBoundPassed = true;
      }
    });
  }

  // Runs the row's job; returns the archive's end box.
  std::string Run(Job job) {
    switch (job) {
      case Job::kDelete:
        for (const std::string& item : kItems) {
          if (RenameStopRequested()) {
            break;
          }
          DeleteRemotePaths({EncodeRemoteJsonText(item, false)});
        }
        return {};
      case Job::kRename:
        for (const std::string& item : kItems) {
          if (RenameStopRequested()) {
            break;
          }
          std::string path = item;
          std::string name = NewName(item);
          RenameRemoteItem(path, name, false, std::to_string(Tree().FsId(item).value_or(0)));
        }
        return {};
      case Job::kBatch: {
        std::string items;
        for (const std::string& item : kItems) {
          items += MakeRenameBatchItem(std::to_string(Tree().FsId(item).value_or(0)), item,
                                       NewName(item));
        }
        SubmitRenameBatch(items);
        return {};
      }
      case Job::kCopy:
        g_copySources = {"/a/x.txt"};
        CopyIntoFolder(GetAccountSession(), "%2Fd", kStamp, 0);
        return {};
      case Job::kArchive:
        m_ui.desktop.AnswerNext(kBoxResultOk);
        RunArchiveJob(GetAccountSession(), "/arc");
        return m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
    }
    return {};
  }

  // What the service holds once every item is done.
  static RemoteTree Done(Job job) {
    switch (job) {
      case Job::kDelete:
        return TreeOf({"/d/keep.txt:9"});
      case Job::kCopy:
        return TreeOf({"/a/x.txt:1", "/d/x.txt:1"});
      case Job::kArchive:
        return TreeOf({"/arc/a/a.txt:1", "/arc/b/b.txt:2", "/arc/c/c.txt:3"});
      default: {
        RemoteTree tree;
        for (size_t i = 0; i < kItems.size(); ++i) {
          tree.AddFile("/d/" + NewName(kItems[i]), static_cast<std::int64_t>(i + 1));
        }
        tree.AddFile("/d/keep.txt", 9);
        return tree;
      }
    }
  }

  bool ShowedWait(std::int64_t seconds) const {
    const std::string line = kUnreachableText + std::to_string(seconds) + kWaitSecondsText;
    const std::vector<RecordedStatus> history = m_ui.desktop.StatusHistory();
    for (size_t i = m_historyMark; i < history.size(); ++i) {
      if (history[i].panel == 1 && history[i].text == line) {
        return true;
      }
    }
    return false;
  }

  std::atomic<std::int64_t> m_outageStart{-1};
  std::atomic<std::int64_t> m_stoppedAt{-1};
  std::atomic<int> m_seen{0};
  int m_refusedBefore = 0;
  size_t m_historyMark = 0;
};

TEST_F(OutageWaitedOutTest, ARefusedRequestIsNoAttemptAndNoPoll) {
  const std::int64_t outage = 90 * 1000;
  // Longer than the batch's 240 polls 1.5 s apart and the copy's 300 polls
  // 1 s apart, and than the batch's two submissions of 5 rounds of 10 sends
  // (a second apart, the rounds 3 s apart).
  const std::int64_t longOutage = 400 * 1000;
  const Trigger atStart{nullptr, nullptr, 0};
  const Row rows[] = {
      {"delete item by item, the third item's send waits", Job::kDelete,
       {"/share/taskquery", nullptr, 2}, outage, 0},
      {"delete item by item, the third item's task polls wait", Job::kDelete,
       {"/api/filemanager", "delete", 3}, outage, 0},
      // The send after the outage finds the item gone: the lost one deleted it.
      {"delete item by item, the third item's reply lost, then its send waits", Job::kDelete,
       {"/api/filemanager", "delete", 3, true}, outage, 0},
      {"rename item by item, the second item's task polls wait", Job::kRename,
       {"/api/filemanager", "rename", 2}, outage, 0},
      {"batch rename, its task polls wait", Job::kBatch, {"/api/filemanager", "rename", 1},
       longOutage, 0},
      {"copy, its task polls wait", Job::kCopy, {"/api/filemanager", "copy", 1}, longOutage, 0},
      {"archive, the second move's task polls wait", Job::kArchive,
       {"/api/filemanager", "move", 2}, outage, 0},
      // Longer than the 30 attempts of 5 sends half a second apart.
      {"rename item by item, the third item's send waits", Job::kRename,
       {"/share/taskquery", nullptr, 2}, outage, 0},
      {"batch rename, its submission waits", Job::kBatch, atStart, longOutage, 0},
      // Longer than the 100 submissions 0.8 s apart.
      {"copy, its submission waits", Job::kCopy, atStart, outage, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange(row);
    const std::string box = Run(row.job);
    m_ui.clock.SetSleepHook(nullptr);
    Service().ClearHook();
    Service().PlanOutage(1, 0);

    ASSERT_GE(m_outageStart.load(), 0) << "the outage never began";
    EXPECT_GT(Service().RefusedConnections(), m_refusedBefore);
    EXPECT_LT(m_stoppedAt.load(), 0) << "the job did not end by itself";
    EXPECT_TRUE(ShowedWait(row.outageMs / 1000 - 1));
    EXPECT_EQ(Tree(), Done(row.job));
    EXPECT_EQ(LogsOfKind(kLogUnknownState), "");
    EXPECT_THAT(Service().Failures(), IsEmpty());
    switch (row.job) {
      case Job::kDelete:
        EXPECT_EQ(LogsOfKind(kLogDeleteFailed), "");
        EXPECT_EQ(g_deletedCount.load(), 4);
        EXPECT_EQ(g_deleteFailedCount + g_unknownStateCount, 0);
        for (const std::string& item : kItems) {
          EXPECT_THAT(LogText(kLogDeleted), HasSubstr(item));
        }
        // Each item was sent once, and once more after a lost reply.
        EXPECT_EQ(Posts("delete").size(), kItems.size() + (row.trigger.lost ? 1 : 0));
        break;
      case Job::kRename:
      case Job::kBatch:
        EXPECT_EQ(LogsOfKind(kLogRenameFailed), "");
        EXPECT_EQ(g_renamedCount.load(), 4);
        EXPECT_EQ(g_renameFailedCount + g_unknownStateCount + g_waitCount, 0);
        EXPECT_EQ(Posts("rename").size(), row.job == Job::kBatch ? 1u : kItems.size());
        break;
      case Job::kCopy:
        EXPECT_EQ(LogsOfKind(kLogCopyFailed), "");
        EXPECT_EQ(g_copiedCount.load(), 1);
        EXPECT_EQ(g_copyFailedCount + g_copySameNameCount + g_copyUnknownCount, 0);
        EXPECT_EQ(Posts("copy").size(), 1u);
        break;
      case Job::kArchive:
        EXPECT_EQ(box, "归档处理已完成。\r\n\r\n归档成功数量：3   归档失败数量：0");
        EXPECT_THAT(ErrTxt(), IsEmpty());
        EXPECT_EQ(Posts("move").size(), 3u);
        break;
    }
  }
}

// The user stops while an item waits out an outage before it is sent: the
// stop ends the wait at once, the item that never went out is booked nowhere
// (not failed with an empty reason), the items done before stay booked, and
// nothing more is sent.
TEST_F(OutageWaitedOutTest, AStopInTheOutageEndsTheWaitingItem) {
  struct StopRow {
    Row row;
    const char* opera;
    RemoteTree after;
  };
  const StopRow rows[] = {
      {{"delete item by item, stopped while the third item waits", Job::kDelete,
        {"/share/taskquery", nullptr, 2}, 90 * 1000, 40 * 1000},
       "delete",
       TreeOf({"/d/it's 3.txt:3", "/d/4.txt:4", "/d/keep.txt:9"})},
      {{"rename item by item, stopped while the third item waits", Job::kRename,
        {"/share/taskquery", nullptr, 2}, 90 * 1000, 40 * 1000},
       "rename",
       TreeOf({"/d/A1.txt:1", "/d/A2.txt:2", "/d/it's 3.txt:3", "/d/4.txt:4", "/d/keep.txt:9"})},
  };
  for (const StopRow& stop : rows) {
    SCOPED_TRACE(stop.row.name);
    Arrange(stop.row);
    Run(stop.row.job);
    const std::int64_t ended = m_ui.clock.SteadyMs();
    m_ui.clock.SetSleepHook(nullptr);
    Service().ClearHook();
    Service().PlanOutage(1, 0);

    ASSERT_GE(m_stoppedAt.load(), 0) << "the job ended before the stop";
    // Seen within the pause after one refused connection.
    EXPECT_LE(ended - m_stoppedAt.load(), kConnectionFailureWaitMs);
    EXPECT_TRUE(ShowedWait(39));
    EXPECT_EQ(Tree(), stop.after);
    EXPECT_EQ(Posts(stop.opera).size(), 2u);
    EXPECT_EQ(g_unknownStateCount.load(), 0);
    EXPECT_EQ(LogsOfKind(kLogUnknownState), "");
    if (stop.row.job == Job::kDelete) {
      EXPECT_EQ(g_deletedCount.load(), 2);
      EXPECT_EQ(g_deleteFailedCount.load(), 0);
      EXPECT_EQ(LogsOfKind(kLogDeleteFailed), "");
    } else {
      EXPECT_EQ(g_renamedCount.load(), 2);
      EXPECT_EQ(g_renameFailedCount + g_waitCount, 0);
      EXPECT_EQ(LogsOfKind(kLogRenameFailed), "");
    }
    EXPECT_THAT(Service().Failures(), IsEmpty());
  }
}

}  // namespace
