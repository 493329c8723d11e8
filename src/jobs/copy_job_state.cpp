/*
 * Defines the copy job's shared counters and flags, resets them all under the counter lock when a
 * job starts, and lets the worker wait out a pause.
 */
#include "jobs/copy_job_state.h"

#include <mutex>

#include "foundation/shared_locks.h"
#include "foundation/waits.h"

std::atomic<int> g_copiedCount{0};
std::atomic<int> g_copyFailedCount{0};
std::atomic<int> g_copySameNameCount{0};
std::atomic<int> g_copyUnknownCount{0};
std::atomic<bool> g_copyStopRequested{false};
std::atomic<bool> g_copyStopBoundPassed{false};
std::atomic<bool> g_copyPaused{false};

namespace {

constexpr int kPauseStepMs = 1000;

}  // namespace

void ZeroCopyJobState() {
  std::lock_guard lock(g_counterLock);
  g_copiedCount = 0;
  g_copyFailedCount = 0;
  g_copySameNameCount = 0;
  g_copyUnknownCount = 0;
  g_copyStopRequested = false;
  g_copyStopBoundPassed = false;
  g_copyPaused = false;
}

bool CopyStopRequested() {
  return g_copyStopRequested.load();
}

void WaitWhileCopyPaused() {
  // A stop also ends the loop, and each one-second wait is cut short by it, so a paused job stops
  // promptly.
  while (g_copyPaused.load() && !g_copyStopRequested.load()) {
    WaitPumpingMessages(kPauseStepMs, kWaitMilliseconds, CopyStopRequested);
  }
}
