/*
 * Keeps one process-wide hold flag and per-job counts of item requests under way, all under one
 * mutex. ItemRequestScope counts itself in when built and out when destroyed; only a thread's
 * outermost scope waits for the hold to lift, so nested scopes never block. HoldItemRequests sets
 * the flag, and ReleaseItemRequests clears it and wakes every waiter. The last three functions
 * steer a stopped job's task polls by its stop and bound flags.
 */
#include "web/item_request_hold.h"

#include <condition_variable>
#include <mutex>

#include "foundation/never_destroyed.h"
#include "foundation/waits.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kJobs = 3;

struct HoldState {
  std::mutex mutex;
  std::condition_variable lifted;
  bool held = false;
  // Indexed by the job's enum value, so kJobs must match the enum's three jobs.
  int underWay[kJobs] = {};
};

// Worker threads may still pass a scope while the process ends.
HoldState& State() {
  static NeverDestroyed<HoldState> s_state;
  return s_state.Get();
}

// The scopes this thread is inside.
thread_local int t_depth = 0;

int& UnderWay(HoldState& state, ItemRequestJob job) {
  return state.underWay[static_cast<int>(job)];
}

}  // namespace

ItemRequestScope::ItemRequestScope(ItemRequestJob job) : m_job(job) {
  HoldState& state = State();
  std::unique_lock lock(state.mutex);
  if (t_depth == 0) {
    // Only the thread's outermost scope waits; a nested one belongs to a request already counted
    // under way and goes straight on.
    state.lifted.wait(lock, [&] { return !state.held; });
  }
  ++t_depth;
  ++UnderWay(state, m_job);
}

ItemRequestScope::~ItemRequestScope() {
  HoldState& state = State();
  std::lock_guard lock(state.mutex);
  --t_depth;
  --UnderWay(state, m_job);
}

void HoldItemRequests() {
  HoldState& state = State();
  std::lock_guard lock(state.mutex);
  state.held = true;
}

void ReleaseItemRequests() {
  HoldState& state = State();
  {
    std::lock_guard lock(state.mutex);
    state.held = false;
  }
  // The flag is cleared under the lock first, so each woken waiter's predicate finds it false.
  state.lifted.notify_all();
}

bool ItemRequestsHeld() {
  HoldState& state = State();
  std::lock_guard lock(state.mutex);
  return state.held;
}

int ItemRequestsUnderWay() {
  HoldState& state = State();
  std::lock_guard lock(state.mutex);
  int total = 0;
  for (const int count : state.underWay) {
    total += count;
  }
  return total;
}

int ItemRequestsUnderWay(ItemRequestJob job) {
  HoldState& state = State();
  std::lock_guard lock(state.mutex);
  return UnderWay(state, job);
}

bool WaitBeforeNextPoll(std::int64_t usualMs, const std::atomic<bool>& stop,
                        const std::atomic<bool>& boundPassed) {
  if (!stop.load()) {
    WaitPumpingMessages(usualMs, kWaitMilliseconds, [&] { return stop.load(); });
  }
  if (stop.load()) {
    // Also reached when the stop came during the usual wait; the short wait then ends as soon as
    // the bound passes.
    WaitPumpingMessages(kStoppedPollWaitMs, kWaitMilliseconds, [&] { return boundPassed.load(); });
  }
  return !boundPassed.load();
}

bool MayPollTask(int poll, int polls, const std::atomic<bool>& stop) {
  return poll <= polls || stop.load();
}

bool TaskPollReachedService(int status, bool requestSent, const std::atomic<bool>& boundPassed) {
  return RequestReachedService(status, requestSent, [&] { return boundPassed.load(); });
}
