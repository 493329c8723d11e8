#pragma once
// The jobs' requests that change remote items (rename, batch rename, delete,
// copy, folder creation, move), each marked under way from its entry until
// its outcome is booked, so that a stop or the program's end can start no
// further one and let the one under way be booked first. Any thread.

#include <atomic>
#include <cstdint>

#include "web/service_wait_line.h"

// The job an item request belongs to: the one whose stop it obeys.
enum class ItemRequestJob {
  kRenameTask,  // rename, batch rename and delete (the rename task's stop)
  kCopyJob,     // a folder's copy (the copy job's stop)
  kArchiveJob,  // an archived file's folder and move (stopped only by the end)
};

// One item request under way for the scope's life. While the requests are
// held (HoldItemRequests), one that is not yet under way waits here until the
// hold is lifted; one that begins inside another on the same thread (a
// resubmission, a retry batch) never waits. Its waits for the service show on
// the status line (ServiceWaitLine).
class ItemRequestScope {
 public:
  explicit ItemRequestScope(ItemRequestJob job);
  ~ItemRequestScope();
  ItemRequestScope(const ItemRequestScope&) = delete;
  ItemRequestScope& operator=(const ItemRequestScope&) = delete;

 private:
  ItemRequestJob m_job;
  ServiceWaitLine m_waitLine;
};

// From now on no item request begins: each waits at its scope.
void HoldItemRequests();

// Lifts the hold; the waiting requests go on. The program ends instead; tests
// lift it after a close.
void ReleaseItemRequests();

bool ItemRequestsHeld();

// The item requests under way now, of every job or of one.
int ItemRequestsUnderWay();
int ItemRequestsUnderWay(ItemRequestJob job);

// How an item request behaves once its job is stopped: it sends nothing new
// that changes items, but the request already sent is answered and its task
// followed, polled every kStoppedPollWaitMs, until the stop's bound passes
// (the job's bound flag, raised by whoever waits on the stop). Then its
// transfer ends (the bound flag is its transfer's stop flag) and the item is
// booked of unknown state with kUnansweredAtStopReason.
inline constexpr std::int64_t kStoppedPollWaitMs = 250;
inline constexpr const char* kUnansweredAtStopReason =
    "已停止，服务器在等待时间内没有答复，操作结果未知";

// The wait before the next poll of an item request's task: `usualMs`, ended
// early by the stop; once stopped, kStoppedPollWaitMs, ended early by the
// bound. False when the bound has passed: poll no more. The calling job's
// thread; a pumping wait on the installed clock.
bool WaitBeforeNextPoll(std::int64_t usualMs, const std::atomic<bool>& stop,
                        const std::atomic<bool>& boundPassed);

// Whether poll number `poll` (from 1) of an item request's task is sent:
// within `polls`, the request's own count, and, once its job is stopped,
// whatever the count, until the task ends or the stop's bound passes
// (WaitBeforeNextPoll): a task polled for long before the stop is still
// followed to its end or booked of unknown state, never left unbooked.
bool MayPollTask(int poll, int polls, const std::atomic<bool>& stop);

// Whether a task poll reached the service (RequestReachedService, the pause
// ended early by `boundPassed`): only those count among the request's polls;
// a refused one is polled again, so an outage is waited out and the task's
// own answer is booked. The calling job's thread.
bool TaskPollReachedService(int status, bool requestSent, const std::atomic<bool>& boundPassed);
