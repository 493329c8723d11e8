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

// What the status line says from the stop's Yes until the job's end line.
constexpr const char* kCopyStoppingText = "正在停止复制任务，请稍候……";

// Set while a stop of the copy job is under way; user-interface thread.
bool s_copyStopping = false;

bool CopyJobRuns(const ControlStore& store) {
  return !store.Enabled(kStartCopyButton);
}

}  // namespace

void StopCopyJob(std::int64_t bookingWaitMs) {
  ControlStore& store = GetControlStore();
  // A press while a stop is under way neither asks again nor holds up the
  // stop's bound under a question of its own.
  if (!CopyJobRuns(store) || s_copyStopping) {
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
  s_copyStopping = true;
  store.SetEnabled(kCopyStopButton, false);
  ShowStatusNotice(kCopyStoppingText);
  const std::int64_t clicked = GetClock().SteadyMs();
  StopCopyJobRequests(bookingWaitMs);
  WaitPumpingMessages(
      std::max<std::int64_t>(kStopButtonHoldMs - (GetClock().SteadyMs() - clicked), 0));
  // The job's end ends the notice on its end line; a job that has ended
  // already left that to the stop.
  if (!CopyJobRuns(store)) {
    EndStatusNotice(kCopyStoppedText);
  }
  store.SetEnabled(kCopyStopButton, true);
  s_copyStopping = false;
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
