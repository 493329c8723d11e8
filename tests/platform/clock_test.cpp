/*
 * Tests the clock layer: turning calendar fields into a local millisecond count and back, carrying
 * out-of-range fields, installing a fake clock for a scope and restoring the system clock, and
 * stoppable waits. SleepFor returns true when the wait ran its full time and false when its stop
 * condition ended it. In auto-advance mode a FakeClock wait completes at once and moves both local
 * and steady time. In manual mode a waiter thread blocks until Advance moves steady time past its
 * end or its condition says stop, and WaitUntilBlocked lets the test step the clock only once the
 * waiter is blocked.
 */
#include "platform/clock.h"

#include "platform/fake_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Each row is checked both ways. In "day before epoch", 23:59:59 on 1969-12-31 is one second
// before 0, so -1000 must split back to the earlier day.
TEST(Clock, CalendarFieldsRoundTripThroughLocalMs) {
  struct Row {
    const char* name;
    LocalDateTime fields;
    std::int64_t localMs;
  } rows[] = {
      {"epoch", {1970, 1, 1, 0, 0, 0, 0}, 0},
      {"summer 2025 with ms", {2025, 7, 9, 13, 5, 9, 42}, 1752066309042},
      {"leap day", {2024, 2, 29, 23, 59, 59, 999}, 1709251199999},
      {"day before epoch", {1969, 12, 31, 23, 59, 59, 0}, -1000},
      {"year 2000 is a leap year", {2000, 3, 1, 0, 0, 0, 0}, 951868800000},
      {"1900 is not a leap year", {1900, 3, 1, 0, 0, 0, 0}, -2203891200000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(JoinLocalMs(row.fields), row.localMs);
    const LocalDateTime back = SplitLocalMs(row.localMs);
    EXPECT_EQ(back.year, row.fields.year);
    EXPECT_EQ(back.month, row.fields.month);
    EXPECT_EQ(back.day, row.fields.day);
    EXPECT_EQ(back.hour, row.fields.hour);
    EXPECT_EQ(back.minute, row.fields.minute);
    EXPECT_EQ(back.second, row.fields.second);
    EXPECT_EQ(back.millisecond, row.fields.millisecond);
  }
}

TEST(Clock, OutOfRangeFieldsCarryOver) {
  // Month 13 of 2024 is January 2025, and month 0 of 2025 is December 2024.
  EXPECT_EQ(JoinLocalMs({2024, 13, 1, 0, 0, 0, 0}), JoinLocalMs({2025, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(JoinLocalMs({2025, 0, 1, 0, 0, 0, 0}), JoinLocalMs({2024, 12, 1, 0, 0, 0, 0}));
  // 2025 is not a leap year, so February 29 carries into March 1.
  EXPECT_EQ(JoinLocalMs({2025, 2, 29, 0, 0, 0, 0}), JoinLocalMs({2025, 3, 1, 0, 0, 0, 0}));
}

TEST(Clock, SystemClockIsInstalledByDefaultAndRestoredAfterAFake) {
  EXPECT_TRUE(GetClock().IsReal());
  {
    FakeClock fake;
    ScopedClock use(fake);
    EXPECT_EQ(&GetClock(), &fake);
    EXPECT_FALSE(GetClock().IsReal());
  }
  // The check compares addresses, so it proves the system clock itself is installed again.
  EXPECT_EQ(&GetClock(), &GetSystemClock());
}

// The wait ends at the first ask that says stop, however long it had to run:
// a wait that let the stop go unheard would run on for a day.
TEST(Clock, SystemClockStopsAStoppableWaitEarly) {
  constexpr std::int64_t kDayMs = 86400000;
  for (const int stopAt : {1, 3}) {
    SCOPED_TRACE("stop at ask " + std::to_string(stopAt));
    int asked = 0;
    // With stopAt 3 the condition says no twice, so the wait must keep asking before it hears the
    // stop.
    EXPECT_FALSE(GetSystemClock().SleepFor(kDayMs, [&] { return ++asked == stopAt; }));
    EXPECT_EQ(asked, stopAt);
  }
  // A short wait whose condition never stops it ends with true.
  EXPECT_TRUE(GetSystemClock().SleepFor(2, [] { return false; }));
}

TEST(FakeClock, AutoAdvanceCompletesWaitsAtOnceAndMovesBothScales) {
  FakeClock clock({2025, 7, 9, 13, 5, 9, 0});
  const std::int64_t local = clock.NowLocalMs();
  EXPECT_TRUE(clock.SleepFor(120000));
  EXPECT_TRUE(clock.SleepFor(0));
  EXPECT_EQ(clock.NowLocalMs(), local + 120000);
  // Steady time starts at 0, so it equals the sum of the waits, here 120000 + 0.
  EXPECT_EQ(clock.SteadyMs(), 120000);
  // Sleeps records every requested length, the zero-length one too.
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::int64_t>{120000, 0}));
}

TEST(FakeClock, SleepHookCanStopTheWaitItRunsIn) {
  FakeClock clock;
  std::atomic<int> stop{0};
  // The hook runs inside the wait, so the condition sees the stop it set and the clock does not
  // move.
  clock.SetSleepHook([&](std::int64_t) { stop = 1; });
  EXPECT_FALSE(clock.SleepFor(3000, [&] { return stop.load() != 0; }));
  EXPECT_EQ(clock.SteadyMs(), 0) << "a stopped wait must not move the clock";
}

TEST(FakeClock, ManualModeBlocksUntilAdvancedPastTheEnd) {
  FakeClock clock;
  clock.SetAutoAdvance(false);
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    EXPECT_TRUE(clock.SleepFor(5000));
    done = true;
  });
  // Without this, Advance could run before the wait starts, and the wait would then need its own
  // 5000 ms.
  clock.WaitUntilBlocked(1);
  // One millisecond short of the end, so the waiter is still blocked.
  clock.Advance(4999);
  EXPECT_FALSE(done.load());
  clock.Advance(1);
  waiter.join();
  EXPECT_TRUE(done.load());
}

TEST(FakeClock, AWaitTheClockMovedPastIsNoLongerCountedAsBlocked) {
  // The waiting thread is held inside its stop condition while the clock
  // moves past the wait's end: the wait is over, although its thread has not
  // returned yet, and a test stepping the clock must not step it again.
  FakeClock clock;
  clock.SetAutoAdvance(false);
  std::atomic<int> asked{0};
  std::atomic<bool> release{false};
  bool result = false;
  std::thread waiter([&] {
    result = clock.SleepFor(5000, [&] {
      // The first time it is asked before the wait starts.
      if (asked++ == 0) {
        return false;
      }
      while (!release.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return false;
    });
  });
  clock.WaitUntilBlocked(1);
  // A second ask means the waiter is now held inside its condition.
  while (asked.load() < 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  clock.Advance(4999);
  EXPECT_EQ(clock.BlockedSleepers(), 1);
  clock.Advance(1);
  // The count drops as soon as the clock passes the end, even though the thread has not returned.
  EXPECT_EQ(clock.BlockedSleepers(), 0);
  release = true;
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(clock.SteadyMs(), 5000);
}

TEST(FakeClock, ManualModeWaitWakesOnItsStopCondition) {
  FakeClock clock;
  clock.SetAutoAdvance(false);
  std::atomic<bool> stop{false};
  bool result = true;
  std::thread waiter([&] { result = clock.SleepFor(60000, [&] { return stop.load(); }); });
  clock.WaitUntilBlocked(1);
  // The clock never moves, so only the condition can end this 60000 ms wait.
  stop = true;
  waiter.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(clock.BlockedSleepers(), 0);
}

TEST(FakeClock, ManualModeStopConditionMayReadTheClock) {
  FakeClock clock;
  clock.SetAutoAdvance(false);
  const std::int64_t deadline = clock.SteadyMs() + 3000;
  bool result = true;
  std::thread waiter(
      [&] { result = clock.SleepFor(60000, [&] { return clock.SteadyMs() >= deadline; }); });
  clock.WaitUntilBlocked(1);
  // The deadline at 3000 comes long before the wait's 60000 ms end, so the condition ends it and
  // SleepFor returns false.
  clock.Advance(3000);
  waiter.join();
  EXPECT_FALSE(result) << "the wait ended on its own deadline, before its full time";
  EXPECT_EQ(clock.SteadyMs(), 3000);
}

}  // namespace
