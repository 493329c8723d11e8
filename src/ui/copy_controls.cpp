#include "ui/copy_controls.h"

#include <algorithm>
#include <string>

#include "foundation/message_box.h"
#include "foundation/waits.h"
#include "jobs/copy_job_state.h"
#include "platform/clock.h"
#include "platform/control_store.h"
#include "platform/desktop.h"

namespace {

// The stop button stays disabled at least this long after a stop.
constexpr std::int64_t kStopButtonHoldMs = 2000;

bool CopyJobRuns(const ControlStore& store) {
  return !store.Enabled(kStartCopyButton);
}

}  // namespace

void StopCopyJob(std::int64_t bookingWaitMs) {
  ControlStore& store = GetControlStore();
  if (!CopyJobRuns(store)) {
    return;
  }
  // The question goes with the job: it closes as No when the job ends while
  // it is open, so nothing is left to stop after a Yes.
  const auto ended = [&store] { return !CopyJobRuns(store); };
  if (ShowWithdrawableMessageBox("提示", "确定停止复制广告文件任务？", 15000,
                                 kBoxYesNo | kBoxIconQuestion, ended) != kBoxResultYes ||
      !CopyJobRuns(store)) {
    return;
  }
  store.SetEnabled(kCopyStopButton, false);
  const std::int64_t clicked = GetClock().SteadyMs();
  StopCopyJobRequests(bookingWaitMs);
  WaitPumpingMessages(
      std::max<std::int64_t>(kStopButtonHoldMs - (GetClock().SteadyMs() - clicked), 0));
  store.SetEnabled(kCopyStopButton, true);
}

void ToggleCopyPause() {
  ControlStore& store = GetControlStore();
  if (!CopyJobRuns(store)) {
    return;
  }
  const std::string caption = store.Caption(kCopyPauseButton);
  bool pause = false;
  const char* next = nullptr;
  if (caption == "暂停") {
    pause = true;
    next = "继续";
  } else if (caption == "继续") {
    next = "暂停";
  } else {
    return;
  }
  store.SetEnabled(kCopyPauseButton, false);
  g_copyPaused = pause;
  WaitPumpingMessages(1000);
  store.SetEnabled(kCopyPauseButton, true);
  // A job that ended meanwhile has set the caption for the next one.
  if (CopyJobRuns(store)) {
    store.SetCaption(kCopyPauseButton, next);
  }
}
