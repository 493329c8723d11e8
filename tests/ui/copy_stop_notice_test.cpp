// The copy job's stop notice against the emulator: the job runs on its own
// thread, and the stop button is pressed on this thread while a listing of the
// destination's sub-folders is on its way. From the stop's Yes the status line
// reads the notice and nothing else until the job has ended; then it reads
// the job's end line.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "jobs/copy_job.h"
#include "jobs/copy_job_state.h"
#include "support/service_test_fixture.h"
#include "ui/copy_controls.h"

namespace {

constexpr const char* kStoppingText = "正在停止复制任务，请稍候……";

class CopyStopNoticeTest : public ServiceTest {
 protected:
  void TearDown() override {
    ServiceTest::TearDown();
    ZeroCopyJobState();
  }
};

// Sleeps a little in real time while waiting for another thread's event; no
// bound: a job that never gets there is ended by the test run's time-out.
void Yield() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(CopyStopNoticeTest, AStopHoldsItsNoticeUntilTheJobEndsOnItsEndLine) {
  UseTree(RemoteTree::FromPaths({"/src/x.txt", "/dst/a/", "/dst/b/", "/dst/a/in/"}));
  ControlStore& store = GetControlStore();
  store.SetText(kCopySourcesEdit, "[\"/src/x.txt\"]");
  store.SetText(kCopyDestinationEdit, "/dst");
  store.SetChecked(kCopyAllLevelsRadio, true);
  store.SetEnabled(kStartCopyButton, true);
  // The listing of a sub-folder is held until the stop flag is up, so the
  // stop lands while it is on its way however the threads are scheduled.
  std::atomic<bool> arrived{false};
  Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/api/list" && request.QueryValue("dir") == "/dst/a" &&
        !arrived.exchange(true)) {
      while (!g_copyStopRequested.load()) {
        Yield();
      }
    }
    return std::nullopt;
  });
  m_ui.desktop.AnswerNext(kBoxResultOk);   // the notice before every start
  m_ui.desktop.AnswerNext(kBoxResultYes);  // the all-levels question
  const ThreadHandle job = OnStartCopyClicked();
  ASSERT_NE(job, nullptr);
  while (!arrived.load() && IsThreadRunning(job) == 1) {
    Yield();
  }
  ASSERT_TRUE(arrived.load()) << "the job ended before the stop's moment";

  const size_t mark = m_ui.desktop.StatusHistory().size();
  m_ui.desktop.AnswerNext(kBoxResultYes);  // "确定停止复制广告文件任务？"
  m_ui.desktop.AnswerNext(kBoxResultOk);   // "复制任务已停止。" with the counts
  StopCopyJob();
  while (IsThreadRunning(job) == 1) {
    Yield();
  }
  Service().ClearHook();

  std::vector<std::string> lines;
  const std::vector<RecordedStatus> history = m_ui.desktop.StatusHistory();
  for (size_t i = mark; i < history.size(); ++i) {
    if (history[i].panel == 1) {
      lines.push_back(history[i].text);
    }
  }
  ASSERT_GE(lines.size(), 2u) << "the stop ended on no line of its own";
  EXPECT_EQ(lines.front(), kStoppingText);
  const std::string endLine = "复制成功：0  失败数：0  重命名数：0  复制任务已停止。";
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], endLine) << "line " << i << " after the stop";
  }
  EXPECT_EQ(m_ui.desktop.StatusText(1), endLine);
  EXPECT_TRUE(store.Enabled(kStartCopyButton));
  EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
}

}  // namespace
