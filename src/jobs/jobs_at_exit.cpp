#include "jobs/jobs_at_exit.h"

#include "jobs/archive_requests.h"
#include "jobs/copy_job_state.h"
#include "jobs/item_request_stop.h"
#include "web/item_request_hold.h"
#include "web/rename_task_state.h"

namespace {

int AllJobsRequests() {
  return ItemRequestsUnderWay();
}

}  // namespace

bool StopJobsForExit(std::int64_t waitMs) {
  HoldItemRequests();
  // A raised stop flag sends nothing new; the request under way is still
  // answered and booked until its job's bound flag goes up.
  g_renameStopRequested = true;
  g_copyStopRequested = true;
  g_archiveStopRequested = true;
  return AwaitItemRequestBooking(
      AllJobsRequests, {&g_renameStopBoundPassed, &g_copyStopBoundPassed, &g_archiveBoundPassed},
      waitMs);
}
