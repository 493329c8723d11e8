#include "foundation/thread_start.h"
#include "foundation/waits.h"
#include "platform/fake_clock.h"

#include "wait_until.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Holds started routines until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

struct Seen {
  std::mutex mutex;
  int value = -1;
  std::string texts[4];
  std::thread::id thread;
};

TEST(StartThreadWithTexts, RoutineGetsCopiesThatOutliveTheCallersBuffers) {
  struct Row {
    const char* name;
    int value;
    std::string texts[4];
  } rows[] = {
      {"no texts", 0, {"", "", "", ""}},
      {"first empty, second ab", 3, {"", "ab", "", ""}},
      {"all four, chinese and long", -7, {"文件夹", std::string(5000, 'x'), "c", "末尾"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gate gate;
    Seen seen;
    std::thread::id reportedId;
    ThreadHandle handle;
    {
      std::string buffers[4] = {row.texts[0], row.texts[1], row.texts[2], row.texts[3]};
      handle = StartThreadWithTexts(
          [&](int v, const std::string& a, const std::string& b, const std::string& c,
              const std::string& d) {
            gate.Pass();
            std::lock_guard lock(seen.mutex);
            seen.value = v;
            seen.texts[0] = a;
            seen.texts[1] = b;
            seen.texts[2] = c;
            seen.texts[3] = d;
            seen.thread = std::this_thread::get_id();
          },
          row.value, buffers[0], buffers[1], buffers[2], buffers[3], &reportedId);
      for (std::string& b : buffers)
        b.assign(b.size(), '#');  // the caller reuses its buffers at once
    }
    ASSERT_TRUE(handle);
    EXPECT_EQ(IsThreadRunning(handle), 1);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return IsThreadRunning(handle) == 0; }));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.value, row.value);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(seen.texts[i], row.texts[i]) << "text " << i + 1;
    EXPECT_EQ(seen.thread, reportedId);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
  }
}

TEST(IsThreadRunning, NullHandleIsMinusOneAndAnEndedThreadStaysZero) {
  EXPECT_EQ(IsThreadRunning(nullptr), -1);
  int result = 0;
  ThreadHandle handle =
      StartThreadWithTexts([&](int v, const std::string&, const std::string&, const std::string&,
                               const std::string&) { result = v * 2; },
                           21);
  ASSERT_TRUE(WaitUntil([&] { return IsThreadRunning(handle) == 0; }));
  EXPECT_EQ(result, 42) << "what the routine wrote is visible once it reads as ended";
  EXPECT_EQ(IsThreadRunning(handle), 0);
}

TEST(StartThreadWithTexts, EmptyRoutineIsNotCalledAndTheThreadStillEnds) {
  ThreadHandle handle = StartThreadWithTexts(ThreadRoutine{}, 1, "x");
  ASSERT_TRUE(handle);
  EXPECT_TRUE(WaitUntil([&] { return IsThreadRunning(handle) == 0; }));
  EXPECT_EQ(CallIfValidCode(ThreadRoutine{}, 0, "", "", "", ""), 0);
}

ThreadHandle StartGated(Gate& gate) {
  return StartThreadWithTexts([&gate](int, const std::string&, const std::string&,
                                      const std::string&, const std::string&) { gate.Pass(); });
}

// The worker's end wakes the waiter whatever clock is installed: a test clock
// in either mode neither ends the wait early nor is moved by it.
TEST(WaitForThreadEnd, TheWorkersEndWakesTheWaiterUnderATestClock) {
  struct Row {
    const char* name;
    bool autoAdvance;
  };
  const Row rows[] = {{"auto-advancing clock", true}, {"manual clock", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeClock clock;
    clock.SetAutoAdvance(row.autoAdvance);
    ScopedClock use(clock);
    Gate gate;
    const ThreadHandle worker = StartGated(gate);
    ASSERT_TRUE(worker);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
      WaitForThreadEnd(worker);
      returned = true;
    });
    EXPECT_FALSE(WaitUntil([&] { return returned.load(); }, 50)) << "returned before the end";
    gate.Open();
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }, 60000));
    waiter.join();
    EXPECT_EQ(IsThreadRunning(worker), 0);
    EXPECT_TRUE(clock.Sleeps().empty()) << "the wait asked the clock";
    EXPECT_EQ(clock.SteadyMs(), 0);
  }
  WaitForThreadEnd(nullptr);  // a thread that never started: nothing to wait for
}

struct ThreadUsage {
  double cpuMs = 0;
  long wakeUps = 0;  // voluntary context switches: each sleep that ended
};

ThreadUsage UsageOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw};
}

// A task waits for its worker for the whole of a long job: the wait must cost
// nothing while it lasts. Real time on purpose: the bound is on the CPU the
// waiting thread uses, not on how long the wait takes.
TEST(WaitForThreadEnd, AThreadWaitingTwoSecondsForItsWorkerUsesAlmostNoCpu) {
  Gate gate;
  const ThreadHandle worker = StartGated(gate);
  ASSERT_TRUE(worker);
  ThreadUsage used;
  std::thread waiter([&] {
    const ThreadUsage before = UsageOfThisThread();
    WaitForThreadEnd(worker);
    const ThreadUsage after = UsageOfThisThread();
    used = {after.cpuMs - before.cpuMs, after.wakeUps - before.wakeUps};
  });
  std::this_thread::sleep_for(std::chrono::seconds(2));
  gate.Open();
  waiter.join();
  EXPECT_LE(used.wakeUps, 5) << "the waiter woke up to ask";
  EXPECT_LT(used.cpuMs, 2.0);
}

}  // namespace
