#pragma once
// Waiting for a job's thread to end, or for a state it brings about, with the
// job's budget counted on the test's fake clock, not in real time: how long a
// job takes in real time depends on the machine (hundreds of HTTPS round trips
// to the emulator take seconds on an idle machine and tens of seconds under a
// sanitizer beside other builds), while the fake time it waits through
// depends only on what it does. A job that waits through more fake time than
// its budget is stopped, and its thread is waited for before the test goes
// on, so it never runs on into the next test.
//
//   EXPECT_TRUE(WaitForJobEnd(job, m_ui.clock, kBudgetMs, [] { g_stop = true; }));

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "foundation/thread_start.h"
#include "platform/clock.h"

// Waits until `done` holds, or `clock` has moved more than `fakeMsBudget` past
// where it stood at the call. Returns whether `done` holds. There is no
// real-time limit: a job that neither brings `done` about nor waits on the
// clock is ended by the test run's time-out.
inline bool WaitUntilOnFakeClock(const std::function<bool()>& done, const Clock& clock,
                                 std::int64_t fakeMsBudget) {
  const std::int64_t start = clock.SteadyMs();
  while (!done()) {
    if (clock.SteadyMs() - start > fakeMsBudget) {
      return done();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Waits until the thread of `job` has ended. Returns true when it ended within
// `fakeMsBudget` of fake time (WaitUntilOnFakeClock). Otherwise calls `stop`
// (it must make the job end: a stop flag the job reads), waits for the thread
// to end all the same and returns false.
inline bool WaitForJobEnd(const ThreadHandle& job, const Clock& clock, std::int64_t fakeMsBudget,
                          const std::function<void()>& stop) {
  const auto ended = [&job] { return IsThreadRunning(job) != 1; };
  if (WaitUntilOnFakeClock(ended, clock, fakeMsBudget)) {
    return true;
  }
  stop();
  while (!ended()) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}
