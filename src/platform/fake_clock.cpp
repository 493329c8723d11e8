/*
 * Implements the test clock and logs every wait. In auto-advance mode a wait moves time itself; in
 * manual mode it blocks until Advance passes its end or its stop condition holds. One mutex guards
 * the time, the log and the list of pending wait ends. The condition variable wakes sleepers on
 * Advance and wakes WaitUntilBlocked when a wait registers.
 */
#include "platform/fake_clock.h"

#include <algorithm>

namespace {
// How often a blocked manual-mode wait asks its stop condition (real time).
constexpr auto kStopPoll = std::chrono::milliseconds(1);
}  // namespace

FakeClock::FakeClock(const LocalDateTime& start) : m_localMs(JoinLocalMs(start)) {}

std::int64_t FakeClock::NowLocalMs() const {
  std::lock_guard lock(m_mutex);
  return m_localMs;
}

std::int64_t FakeClock::SteadyMs() const {
  std::lock_guard lock(m_mutex);
  return m_steadyMs;
}

bool FakeClock::SleepFor(std::int64_t ms, const StopCondition& stop) {
  // The hook and mode are copied under the lock and used after it is released, because the hook
  // may call Advance, which takes the same lock.
  std::function<void(std::int64_t)> hook;
  bool autoAdvance = false;
  {
    std::lock_guard lock(m_mutex);
    m_sleeps.push_back(ms);
    hook = m_hook;
    autoAdvance = m_autoAdvance;
  }
  if (autoAdvance && hook && ms > 0)
    hook(ms);
  if (stop && stop())
    return false;
  if (ms <= 0)
    return true;
  if (autoAdvance) {
    Advance(ms);
    return true;
  }
  std::unique_lock lock(m_mutex);
  const std::int64_t due = m_steadyMs + ms;
  m_dues.push_back(due);
  m_changed.notify_all();
  bool fullTime = true;
  while (m_steadyMs < due) {
    // The timed wait polls because a stop condition has no way to notify this condition variable.
    m_changed.wait_for(lock, kStopPoll);
    if (m_steadyMs >= due || !stop)
      continue;
    // The stop condition may read this clock (a deadline check), so it runs
    // without the clock's lock.
    lock.unlock();
    const bool stopped = stop();
    lock.lock();
    if (stopped && m_steadyMs < due) {
      fullTime = false;
      break;
    }
  }
  // Erasing one matching end is enough even when two waits share an end, since each pushed an
  // equal value.
  m_dues.erase(std::find(m_dues.begin(), m_dues.end(), due));
  return fullTime;
}

void FakeClock::Advance(std::int64_t ms) {
  {
    std::lock_guard lock(m_mutex);
    m_localMs += ms;
    m_steadyMs += ms;
  }
  m_changed.notify_all();
}

void FakeClock::SetLocalTime(const LocalDateTime& fields) {
  SetLocalMs(JoinLocalMs(fields));
}

void FakeClock::SetLocalMs(std::int64_t localMs) {
  std::lock_guard lock(m_mutex);
  m_localMs = localMs;
}

void FakeClock::SetAutoAdvance(bool on) {
  std::lock_guard lock(m_mutex);
  m_autoAdvance = on;
}

void FakeClock::SetSleepHook(std::function<void(std::int64_t)> hook) {
  std::lock_guard lock(m_mutex);
  m_hook = std::move(hook);
}

std::vector<std::int64_t> FakeClock::Sleeps() const {
  std::lock_guard lock(m_mutex);
  return m_sleeps;
}

int FakeClock::WaitsAhead() const {
  // Example: with waits ending at 150 and 200 and the clock advanced to 160, only one counts.
  return static_cast<int>(std::count_if(m_dues.begin(), m_dues.end(),
                                        [this](std::int64_t due) { return due > m_steadyMs; }));
}

int FakeClock::BlockedSleepers() const {
  std::lock_guard lock(m_mutex);
  return WaitsAhead();
}

void FakeClock::WaitUntilBlocked(int count) const {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return WaitsAhead() >= count; });
}
