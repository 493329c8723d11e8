// A job's stop flag reaches the transfer in flight: a request waiting for a
// slow reply ends at the stop, in both back ends. A listing ends at the stop
// itself and books nothing; a rename already sent ends only once the stop's
// bound has passed, and is booked of unknown state. Nothing else can end
// these requests: the reply is held for a day and no time-out runs out
// within the test run, so a stop that went unheard leaves the request
// waiting until the run's time-out ends the test.

#include <atomic>

#include "support/service_test_fixture.h"
#include "web/folder_listing.h"
#include "web/http_request_internal.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

using ::testing::IsEmpty;

constexpr long kDayMs = 86400000;

class RequestStopTest : public ServiceTest {
 protected:
  // A "second" of the request routines' time-outs lasts an hour.
  void SetUp() override {
    ServiceTest::SetUp();
    SetHttpSecondMsForTesting(3600000);
  }
  void TearDown() override {
    SetHttpSecondMsForTesting(1000);
    ServiceTest::TearDown();
  }
  // Every request to `path` sets `flags` when it arrives and is then held for
  // a day before `reply` would be sent.
  static void StopOnArrival(const std::string& path, std::vector<std::atomic<bool>*> flags,
                            FakeReply reply) {
    Service().SetHook(
        [path, flags, reply](const RecordedRequest& request) -> std::optional<FakeReply> {
          if (request.Path() != path) {
            return std::nullopt;
          }
          for (std::atomic<bool>* flag : flags) {
            flag->store(true);
          }
          return FakeReply::Slow(kDayMs, reply);
        });
  }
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
                        {.status = &status, .timeoutSeconds = -1, .stopFlag = &stop});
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
