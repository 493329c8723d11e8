/*
 * Converts a wait amount to milliseconds, then either pumps user-interface events or sleeps on the
 * installed clock, depending on whether the caller is the UI thread. WaitForThreadEnd reuses the
 * pumping wait on the UI thread and an atomic wait elsewhere.
 */
#include "foundation/waits.h"

#include "platform/desktop.h"

int WaitPumpingMessages(std::int64_t amount, int unit, const StopCondition& stop) {
  static constexpr double kMultiplier[] = {1, 1000, 60000, 3600000};
  // The unit indexes kMultiplier, so it must lie in 0..3 before the lookup.
  if (unit < kWaitMilliseconds || unit > kWaitHours)
    return 0;
  // Computed in double precision and truncated, like the due time it stands for.
  const double ms = static_cast<double>(amount) * kMultiplier[unit];
  // Clamped so the cast cannot overflow; for example, 2 minutes gives 2 × 60000 = 120000 ms, and a
  // negative amount gives 0.
  const std::int64_t wait = ms > 9.2e18 ? INT64_MAX : ms < 0 ? 0 : static_cast<std::int64_t>(ms);
  Desktop& desktop = GetDesktop();
  const bool fullTime =
      desktop.IsUiThread() ? desktop.PumpEventsFor(wait, stop) : GetClock().SleepFor(wait, stop);
  return fullTime ? 1 : 0;
}

int WaitWithoutPumping(std::int64_t ms) {
  GetClock().SleepFor(ms);
  return 1;
}

void PumpMessages() {
  GetDesktop().PumpEvents();
}

void WaitForThreadEnd(const ThreadHandle& handle) {
  if (!handle)
    return;
  const auto ended = [&handle] { return handle->finished.load(std::memory_order_acquire); };
  if (GetDesktop().IsUiThread()) {
    while (!ended()) {
      // The stop condition is the end flag itself, so each slice returns as soon as the thread has
      // ended.
      WaitPumpingMessages(kThreadEndPumpMs, kWaitMilliseconds, ended);
      PumpMessages();
    }
    return;
  }
  // ThreadEntryWithTexts wakes every waiter once it has set the flag.
  handle->finished.wait(false, std::memory_order_acquire);
}
