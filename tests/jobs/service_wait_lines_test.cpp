// The status line while a job's request waits for the service: an outage
// (connections refused before the request goes out) and a reply held past a
// few seconds each show on the line with the seconds waited, and the job's
// own line comes back once the service answers. One row per routine of the
// jobs that sends requests, against the service emulator on the fake clock.

#include <algorithm>
#include <atomic>
#include <functional>

#include "copy_job_fixture.h"
#include "foundation/message_box.h"
#include "foundation/url_encoding.h"
#include "foundation/wait_until.h"
#include "jobs/copy_request.h"
#include "jobs/folder_collection.h"
#include "web/delete_paths.h"
#include "web/rename_item.h"
#include "web/service_wait_line.h"

namespace {

constexpr const char* kProgressLine = "处理进度：19/80";

struct Routine {
  const char* name;
  const char* path;  // the request the service refuses or holds
  std::function<void()> run;
};

const Routine kRoutines[] = {
    {"rename per item", "/api/filemanager",
     [] {
       std::string path = "/docs/old.txt";
       std::string newName = "new.txt";
       RenameRemoteItem(GetAccountSession(), path, newName, false, "");
     }},
    {"delete", "/api/filemanager",
     [] { DeleteRemotePaths(GetAccountSession(), {UrlEncodeText("/docs/old.txt")}); }},
    {"collection", "/api/list", [] { FetchCollectionPage(GetAccountSession(), "/docs", 1); }},
    {"copy", "/api/filemanager",
     [] {
       g_copySources = {"/docs/old.txt"};
       CopyIntoFolder(GetAccountSession(), "%2Fd", "2026年1月2日3时4分", 0);
     }},
};

class ServiceWaitLinesTest : public CopyJobTest {
 protected:
  void Arrange() {
    Reset();
    ResetCopyState();
    UseTree(RemoteTree::FromPaths({"/docs/old.txt:10", "/d/"}));
    Service().ClearRequests();
    ShowStatusText(kProgressLine);
    m_mark = m_ui.desktop.StatusHistory().size();
  }
  // The status lines since Arrange.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::vector<RecordedStatus> history = m_ui.desktop.StatusHistory();
    for (size_t i = m_mark; i < history.size(); ++i) {
      if (history[i].panel == 1) {
        lines.push_back(history[i].text);
      }
    }
    return lines;
  }
  bool Shows(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  size_t m_mark = 0;
};

// The service refuses every connection for 20 seconds (on the fake clock)
// from the routine's first request on: the line counts the seconds of the
// outage, and the progress line comes back when the service answers.
TEST_F(ServiceWaitLinesTest, AnOutageShowsOnTheLineUntilTheServiceAnswers) {
  struct Seams {
    ~Seams() {
      Service().PlanOutage(1, 0);
      Service().SetClock(nullptr);
    }
  } seams;
  Service().SetClock([this] { return m_ui.clock.SteadyMs(); });
  for (const Routine& routine : kRoutines) {
    SCOPED_TRACE(routine.name);
    Arrange();
    Service().PlanOutage(1, 20000);
    routine.run();
    Service().PlanOutage(1, 0);
    EXPECT_TRUE(Shows(std::string(kUnreachableText) + "0" + kWaitSecondsText));
    EXPECT_TRUE(Shows(std::string(kUnreachableText) + "19" + kWaitSecondsText));
    EXPECT_FALSE(Shows(std::string(kUnreachableText) + "21" + kWaitSecondsText));
    EXPECT_EQ(m_ui.desktop.StatusText(1), kProgressLine);
    EXPECT_THAT(RequestsTo(routine.path), ::testing::Not(::testing::IsEmpty()));
  }
}

// The routine's first request is held at the service while the fake clock
// moves past the notice: the line says that it waits for the answer, and the
// progress line comes back once the answer comes.
TEST_F(ServiceWaitLinesTest, AHeldReplyShowsOnTheLineUntilItComes) {
  struct Seams {
    ~Seams() { Service().ClearHook(); }
  } seams;
  const std::string held = std::string(kHeldReplyText) + "4" + kWaitSecondsText;
  for (const Routine& routine : kRoutines) {
    SCOPED_TRACE(routine.name);
    Arrange();
    std::atomic<bool> holding{true};
    std::atomic<bool> shown{false};
    Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (request.Path() == routine.path && holding.exchange(false)) {
        m_ui.clock.Advance(kHeldReplyNoticeMs + 1000);
        // The answer waits for the line; a program that never shows it gets
        // its answer after a while all the same, and fails the row.
        shown = WaitUntil([&] { return Shows(held); }, 30000);
      }
      return std::nullopt;
    });
    routine.run();
    Service().ClearHook();
    EXPECT_TRUE(shown.load());
    EXPECT_EQ(m_ui.desktop.StatusText(1), kProgressLine);
  }
}

}  // namespace
