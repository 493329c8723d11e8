// A job's stop flag reaches the transfer in flight: a request waiting for a
// slow reply ends within about a second once the flag is set, in both back
// ends. A listing ends at the stop itself and books nothing; a rename already
// sent ends only once the stop's bound has passed, and is booked of unknown
// state.

#include <atomic>
#include <chrono>

#include "support/service_test_fixture.h"
#include "web/folder_listing.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

using ::testing::IsEmpty;

// The emulator holds every reply this long; a stopped request must end long before.
constexpr long kSlowReplyMs = 30000;
// From the stop to the end of the request: far below the hold above, and
// above libcurl's about-once-a-second check. Timed from the stop, not from
// the send, so that setting up the connection on a loaded machine does not
// count.
constexpr double kStopLimitSeconds = 5.0;

class RequestStopTest : public ServiceTest {
 protected:
  // Every request to `path` sets `flags` when it arrives (noting when) and is
  // then answered with `reply` only after kSlowReplyMs.
  static void StopOnArrival(const std::string& path, std::vector<std::atomic<bool>*> flags,
                            FakeReply reply) {
    s_stoppedAt = 0;
    Service().SetHook(
        [path, flags, reply](const RecordedRequest& request) -> std::optional<FakeReply> {
          if (request.Path() != path) {
            return std::nullopt;
          }
          s_stoppedAt = std::chrono::steady_clock::now().time_since_epoch().count();
          for (std::atomic<bool>* flag : flags) {
            flag->store(true);
          }
          return FakeReply::Slow(kSlowReplyMs, reply);
        });
  }
  // Seconds since StopOnArrival last set its flags; a large number when it
  // has not.
  static double SecondsSinceTheStop() {
    using Clock = std::chrono::steady_clock;
    const Clock::rep stoppedAt = s_stoppedAt;
    if (stoppedAt == 0) {
      return 1e9;
    }
    return std::chrono::duration<double>(Clock::now() -
                                         Clock::time_point(Clock::duration(stoppedAt)))
        .count();
  }

  static inline std::atomic<std::chrono::steady_clock::rep> s_stoppedAt{0};
};

TEST_F(RequestStopTest, AStopEndsTheTransferInBothBackEnds) {
  for (int useCurl : {0, 1}) {
    SCOPED_TRACE(useCurl);
    Reset();
    g_useCurl = useCurl;
    std::atomic<bool> stop{false};
    StopOnArrival("/slow", {&stop}, FakeReply::Json("{\"late\":1}"));
    int status = -1;
    const std::string body =
        SendHttpRequest(Service().BaseUrl() + "/slow",
                        {.status = &status, .timeoutSeconds = 60, .stopFlag = &stop});
    EXPECT_LT(SecondsSinceTheStop(), kStopLimitSeconds);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(body, "");
  }
  g_useCurl = 0;
}

TEST_F(RequestStopTest, AStopEndsAListingAndItsBoundARenameOfUnknownState) {
  struct Row {
    const char* name;
    const char* path;
    std::function<void()> run;
    std::string unknownLog;  // the "_未知状态_" log afterwards
  };
  const std::string reason = std::string(" 原因：") + kUnansweredAtStopReason;
  const Row rows[] = {
      {"single rename", "/api/filemanager",
       [] {
         std::string path = "/docs/old.txt";
         std::string newName = "b.txt";
         EXPECT_FALSE(RenameRemoteItem(path, newName, false, ""));
       },
       "/docs/old.txt---->b.txt" + reason + "\r\n\r\n"},
      {"batch", "/api/filemanager",
       [this] {
         SubmitRenameBatch(MakeRenameBatchItem(std::to_string(*Tree().FsId("/docs/old.txt")),
                                               "/docs/old.txt", "b.txt"));
       },
       "/docs/old.txt---->b.txt" + reason + "\r\n\r\n"},
      {"folder page", "/api/list", [] { EXPECT_EQ(FetchFolderListPage("/docs", 0, 1), ""); }, ""},
  };
  for (int useCurl : {0, 1}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (useCurl != 0 ? " (libcurl)" : ""));
      Reset();
      g_useCurl = useCurl;
      GetControlStore().SetChecked(kRenameSyncRadio, true);
      // A listing ends at the stop; a rename once the stop's bound has passed.
      StopOnArrival(row.path, {&g_renameStopRequested, &g_renameStopBoundPassed},
                    FakeReply::Json(SyncReply({"/docs/old.txt"})));
      row.run();
      EXPECT_LT(SecondsSinceTheStop(), kStopLimitSeconds);
      EXPECT_EQ(RequestsTo(row.path).size(), 1u);
      EXPECT_EQ(g_renamedCount.load() + g_renameFailedCount.load(), 0);
      EXPECT_EQ(g_unknownStateCount.load(), row.unknownLog.empty() ? 0 : 1);
      EXPECT_FALSE(LogExists(kLogRenamed));
      EXPECT_FALSE(LogExists(kLogRenameFailed));
      EXPECT_EQ(LogText(kLogUnknownState), row.unknownLog);
      EXPECT_THAT(m_ui.desktop.Boxes(), IsEmpty());
    }
  }
  g_useCurl = 0;
}

}  // namespace
