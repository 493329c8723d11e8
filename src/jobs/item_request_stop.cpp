/*
 * Carries out the stop of the rename task and of the copy job: the job's stop flag goes up, then
 * AwaitItemRequestBooking waits for its item requests under way.
 */
#include "jobs/item_request_stop.h"

#include "foundation/waits.h"
#include "jobs/copy_job_state.h"
#include "web/rename_task_state.h"

namespace {

int RenameTaskRequests() {
  return ItemRequestsUnderWay(ItemRequestJob::kRenameTask);
}

int CopyJobRequests() {
  return ItemRequestsUnderWay(ItemRequestJob::kCopyJob);
}

}  // namespace

bool AwaitItemRequestBooking(int (*underWay)(),
                             std::initializer_list<std::atomic<bool>*> boundFlags,
                             std::int64_t waitMs) {
  const auto noneUnderWay = [underWay] { return underWay() == 0; };
  WaitPumpingMessages(waitMs, kWaitMilliseconds, noneUnderWay);
  // Checked again because the wait may have ended on its time limit rather than on the condition.
  if (noneUnderWay()) {
    return true;
  }
  for (std::atomic<bool>* flag : boundFlags) {
    *flag = true;
  }
  WaitPumpingMessages(kGiveUpBookingWaitMs, kWaitMilliseconds, noneUnderWay);
  return false;
}

bool StopRenameTaskRequests(std::int64_t waitMs) {
  g_renameStopRequested = true;
  return AwaitItemRequestBooking(RenameTaskRequests, {&g_renameStopBoundPassed}, waitMs);
}

bool StopCopyJobRequests(std::int64_t waitMs) {
  g_copyStopRequested = true;
  // Cleared so that a paused copy job is not left waiting and reaches its stop checks.
  g_copyPaused = false;
  return AwaitItemRequestBooking(CopyJobRequests, {&g_copyStopBoundPassed}, waitMs);
}
