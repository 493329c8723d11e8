// A stop or the program's end while the task of a request that changes items
// is being polled, against the emulator, whose tasks change the tree only
// some requests after they were taken on: the request under way is followed
// to its end and booked, so that the logs hold what the service did; when
// the wait's bound passes first, the item is booked of unknown state.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "copy_job_fixture.h"
#include "jobs/archive_job.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_job.h"
#include "jobs/item_request_stop.h"
#include "jobs/jobs_at_exit.h"
#include "support/job_thread_end.h"
#include "web/delete_paths.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

using ::testing::HasSubstr;

enum class Kind { kRename, kBatch, kDelete, kCopy, kMove };
enum class End { kStop, kClose };

// Each further request that reaches the service after a task was taken on
// brings its change one step nearer.
constexpr int kTaskDelayRequests = 3;

// The fake time a request may wait through before the poll the stop follows
// on. The longest, a copy task polled 298 times while it runs (about three
// seconds a poll with the wait for a running task), waits about fifteen fake
// minutes; one that waits twice as long is not polling as it should.
constexpr std::int64_t kPollingBudgetMs = 30 * 60 * 1000;

class ItemRequestStopTest : public CopyJobTest {
 protected:
  void TearDown() override {
    ReleaseItemRequests();
    m_ui.clock.SetAutoAdvance(true);
    g_archiveStopRequested = false;
    g_archiveBoundPassed = false;
    CopyJobTest::TearDown();
  }

  // `taskDelayRequests`: the further requests a task waits for before it
  // takes effect.
  void Arrange(Kind kind, int taskDelayRequests = kTaskDelayRequests) {
    Reset();
    ResetCopyState();
    UseTree(kind == Kind::kMove
                ? RemoteTree::FromPaths({"/d/a.txt:1"})
                : RemoteTree::FromPaths({"/d/a.txt:1", "/d/b.txt:2", "/t/keep.txt:3"}));
    ModelOptions options;
    options.taskDelayRequests = taskDelayRequests;
    Service().Model().SetOptions(options);
    Service().Model().ClearTouched();
    m_fsIdA = FsId("/d/a.txt");
    m_fsIdB = kind == Kind::kMove ? 0 : FsId("/d/b.txt");
    m_polls = 0;
    m_pollsBeforeStop = 0;
    Service().SetHook([this](const RecordedRequest& request) -> std::optional<FakeReply> {
      // From the poll that the stop is to follow on, the worker's waits
      // block until the test moves the clock.
      if (request.Path() == "/share/taskquery" && ++m_polls == m_pollsBeforeStop) {
        m_ui.clock.SetAutoAdvance(false);
      }
      return std::nullopt;
    });
  }

  int64_t FsId(const std::string& path) const { return Tree().Find(path)->fsId; }

  // Starts the kind's request on a worker thread of its own, as its job does.
  std::thread Start(Kind kind) {
    const AccountSession session = GetAccountSession();
    switch (kind) {
      case Kind::kRename:
        return std::thread([session] {
          std::string path = "/d/a.txt";
          std::string name = "P_a.txt";
          RenameRemoteItem(session, path, name, false, "");
        });
      case Kind::kBatch: {
        const std::string items =
            MakeRenameBatchItem(std::to_string(FsId("/d/a.txt")), "/d/a.txt", "P_a.txt") +
            MakeRenameBatchItem(std::to_string(FsId("/d/b.txt")), "/d/b.txt", "P_b.txt");
        return std::thread([session, items] { SubmitRenameBatch(session, items); });
      }
      case Kind::kDelete: {
        const std::vector<std::string> paths = {EncodeRemoteJsonText("/d/a.txt", false)};
        return std::thread([session, paths] { DeleteRemotePaths(session, paths); });
      }
      case Kind::kCopy:
        g_copySources = {"/d/a.txt"};
        GetControlStore().SetChecked(kCopyDestinationOnlyRadio, true);
        return std::thread([session] { RunCopyJob(session, "/t"); });
      case Kind::kMove:
        m_ui.desktop.AnswerNext(kBoxResultOk);  // the archive's summary
        return std::thread([session] { RunArchiveJob(session, "/d"); });
    }
    return {};
  }

  // Stops (or ends the program) once the worker waits after poll
  // `pollsBeforeStop` (0: the first) of its task, and lets the clock move only
  // while both the stop and the worker wait, so that the worker's polls, not
  // the test's pace, decide what the service did before the bound, which
  // passes with a `waitMs` of 0 or when the task `outlastsTheBound`.
  void StopWhilePolled(Kind kind, End end, std::int64_t waitMs, int pollsBeforeStop = 0,
                       bool outlastsTheBound = false) {
    m_pollsBeforeStop = pollsBeforeStop;
    m_ui.clock.SetAutoAdvance(pollsBeforeStop > 0);
    std::thread request = Start(kind);
    std::atomic<bool> ended{false};
    std::thread worker([&request, &ended] {
      request.join();
      ended = true;
    });
    const auto polledAndWaiting = [&] {
      return m_polls.load() >= std::max(pollsBeforeStop, 1) && m_ui.clock.BlockedSleepers() > 0;
    };
    // Should the request end or outwait its budget first, the stop below
    // still comes and the worker is joined.
    EXPECT_TRUE(WaitUntilOnFakeClock([&] { return polledAndWaiting() || ended; }, m_ui.clock,
                                     kPollingBudgetMs) &&
                polledAndWaiting())
        << "the request ended, or waited through its budget, before the stop's poll";
    std::atomic<bool> stopping{true};
    std::thread stepper([&] {
      while (stopping) {
        if (m_ui.clock.BlockedSleepers() >= 2) {
          m_ui.clock.Advance(50);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    bool inTime = false;
    if (end == End::kClose) {
      inTime = StopJobsForExit(waitMs);
    } else if (kind == Kind::kCopy) {
      inTime = StopCopyJobRequests(waitMs);
    } else {
      inTime = StopRenameTaskRequests(waitMs);
    }
    stopping = false;
    stepper.join();
    EXPECT_EQ(inTime, waitMs > 0 && !outlastsTheBound);
    EXPECT_EQ(ItemRequestsUnderWay(), 0) << "booked before the wait ended";
    m_ui.clock.SetAutoAdvance(true);
    worker.join();
    if (end == End::kClose) {
      ReleaseItemRequests();
    }
  }

  // Every log of "demo" of `kind`, whatever its stamp, as the program's text
  // (the files are UTF-8).
  std::string Logs(const char* kind) const {
    std::string prefix;
    {
      std::lock_guard lock(g_counterLock);
      prefix = std::filesystem::path(FileSystemPathFromText(ResultLogPath("demo", kind, "")))
                   .stem()
                   .string();
    }
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) {
        text += ReadFile(entry.path().string());
      }
    }
    return LogBytesAsText(text);
  }

  // The fs_ids the service changed by operations of `operation`.
  std::vector<int64_t> Changed(const std::string& operation) const {
    std::vector<int64_t> changed;
    for (const TouchedItems& touched : Service().Model().Touched()) {
      if (touched.operation == operation) {
        changed.insert(changed.end(), touched.fsIds.begin(), touched.fsIds.end());
      }
    }
    return changed;
  }

  // Every item of the row's request booked as the service did it.
  void ExpectBookedAsDone(Kind kind) const {
    const int64_t a = m_fsIdA;
    EXPECT_EQ(Logs(kLogUnknownState), "");
    switch (kind) {
      case Kind::kRename:
        EXPECT_EQ(Changed("rename"), (std::vector<int64_t>{a}));
        EXPECT_EQ(Logs(kLogRenamed), "/d/a.txt---->P_a.txt\r\n");
        EXPECT_EQ(g_renamedCount.load(), 1);
        break;
      case Kind::kBatch:
        EXPECT_EQ(Changed("rename"), (std::vector<int64_t>{a, m_fsIdB}));
        EXPECT_EQ(Logs(kLogRenamed), "/d/a.txt---->P_a.txt\r\n\r\n/d/b.txt---->P_b.txt\r\n\r\n");
        EXPECT_EQ(g_renamedCount.load(), 2);
        break;
      case Kind::kDelete:
        EXPECT_EQ(Changed("delete"), (std::vector<int64_t>{a}));
        EXPECT_EQ(Logs(kLogDeleted), "/d/a.txt\r\n");
        EXPECT_EQ(Logs(kLogDeleteFailed), "");
        EXPECT_EQ(g_deletedCount.load(), 1);
        break;
      case Kind::kCopy:
        EXPECT_EQ(Changed("copy"), (std::vector<int64_t>{a}));
        EXPECT_THAT(Logs(kLogCopied), HasSubstr("\"path\":\"/d/a.txt\",\"dest\":\"/t\""));
        EXPECT_EQ(Logs(kLogCopyFailed), "");
        EXPECT_EQ(g_copiedCount.load(), 1);
        break;
      case Kind::kMove:
        EXPECT_EQ(Changed("move"), (std::vector<int64_t>{a}));
        EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/d/a/a.txt:1"}));
        EXPECT_EQ(ErrTxt(), "");
        break;
    }
  }

  // Nothing booked as done or failed, every item of unknown state.
  void ExpectBookedOfUnknownState(Kind kind) const {
    const std::string reason = std::string(" 原因：") + kUnansweredAtStopReason;
    EXPECT_EQ(Logs(kLogRenamed) + Logs(kLogRenameFailed) + Logs(kLogCopied) + Logs(kLogCopyFailed) +
                  Logs(kLogDeleted) + Logs(kLogDeleteFailed),
              "");
    switch (kind) {
      case Kind::kRename:
        EXPECT_EQ(Logs(kLogUnknownState), "/d/a.txt---->P_a.txt" + reason + "\r\n\r\n");
        EXPECT_EQ(g_unknownStateCount.load(), 1);
        break;
      case Kind::kBatch:
        EXPECT_EQ(Logs(kLogUnknownState), "/d/a.txt---->P_a.txt" + reason + "\r\n\r\n" +
                                              "/d/b.txt---->P_b.txt" + reason + "\r\n\r\n");
        EXPECT_EQ(g_unknownStateCount.load(), 2);
        break;
      case Kind::kDelete:
        EXPECT_EQ(Logs(kLogUnknownState), "/d/a.txt" + reason + "\r\n");
        EXPECT_EQ(g_unknownStateCount.load(), 1);
        break;
      case Kind::kCopy:
        EXPECT_THAT(
            Logs(kLogUnknownState),
            HasSubstr("\"path\":\"/d/a.txt\",\"dest\":\"/t\",\"newname\":\"a.txt\"}]  " + reason));
        EXPECT_EQ(g_copiedCount.load() + g_copyFailedCount.load(), 0);
        break;
      case Kind::kMove:
        EXPECT_EQ(Logs(kLogUnknownState), "/d/a.txt----->到：/d/a  " + reason + "\r\n");
        break;
    }
  }

  std::atomic<int> m_polls{0};
  std::atomic<int> m_pollsBeforeStop{0};
  int64_t m_fsIdA = 0;
  int64_t m_fsIdB = 0;
};

struct Row {
  const char* name;
  Kind kind;
  End end;
};

const Row kRows[] = {
    {"a stop while a rename task is polled", Kind::kRename, End::kStop},
    {"the end while a rename task is polled", Kind::kRename, End::kClose},
    {"a stop while a batch task is polled", Kind::kBatch, End::kStop},
    {"the end while a batch task is polled", Kind::kBatch, End::kClose},
    {"a stop while a delete task is polled", Kind::kDelete, End::kStop},
    {"the end while a delete task is polled", Kind::kDelete, End::kClose},
    {"a stop while a copy task is polled", Kind::kCopy, End::kStop},
    {"the end while a copy task is polled", Kind::kCopy, End::kClose},
    {"the end while a move is polled (the archive has no stop)", Kind::kMove, End::kClose},
};

TEST_F(ItemRequestStopTest, TheTaskUnderWayIsFollowedToItsEndAndBookedAsTheServiceDidIt) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Arrange(row.kind);
    StopWhilePolled(row.kind, row.end, kStopBookingWaitMs);
    ExpectBookedAsDone(row.kind);
  }
}

TEST_F(ItemRequestStopTest, ATaskNotEndedWhenTheBoundPassesIsBookedOfUnknownState) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Arrange(row.kind);
    const RemoteTree before = Tree();
    StopWhilePolled(row.kind, row.end, 0);
    // The service has not done it yet: nothing changed (but the archive's
    // new folder), and the item is named of unknown state.
    EXPECT_EQ(Tree(),
              row.kind == Kind::kMove ? RemoteTree::FromPaths({"/d/a.txt:1", "/d/a/"}) : before);
    ExpectBookedOfUnknownState(row.kind);
  }
}

// The polls each request makes of its task when no stop comes.
int OwnPolls(Kind kind) {
  switch (kind) {
    case Kind::kRename:
    case Kind::kDelete:
      return 200;
    case Kind::kBatch:
      return 240;
    case Kind::kCopy:
      return 300;
    case Kind::kMove:
      return 25;
  }
  return 0;
}

// A task already polled almost as often as its request polls one when the
// stop comes is still followed after the stop, past that count: to its end,
// or to the stop's bound.
TEST_F(ItemRequestStopTest, ATaskPolledBeforeTheStopIsFollowedPastItsOwnCount) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const int polls = OwnPolls(row.kind);
    {
      SCOPED_TRACE("the task ends a few polls after its own count");
      Arrange(row.kind, polls + 3);
      StopWhilePolled(row.kind, row.end, kStopBookingWaitMs, polls - 2);
      EXPECT_GT(m_polls.load(), polls);
      ExpectBookedAsDone(row.kind);
    }
    {
      SCOPED_TRACE("the task runs past the stop's bound");
      Arrange(row.kind, 1000000);
      StopWhilePolled(row.kind, row.end, kStopBookingWaitMs, polls - 2, true);
      EXPECT_GT(m_polls.load(), polls);
      ExpectBookedOfUnknownState(row.kind);
    }
  }
}

}  // namespace
