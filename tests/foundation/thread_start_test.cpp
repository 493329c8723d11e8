#include "foundation/thread_start.h"
#include "foundation/waits.h"
#include "platform/fake_clock.h"

#include "wait_until.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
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

// Whether the thread `tid` of this process sleeps now, waiting for an event
// (the kernel's state "S").
bool ThreadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const size_t nameEnd = fields.rfind(')');  // the name may hold blanks and ')'
  return nameEnd != std::string::npos && nameEnd + 2 < fields.size() && fields[nameEnd + 2] == 'S';
}

// Sleeps that ended on the calling thread: its voluntary context switches.
long WakeUpsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// A task waits for its worker for the whole of a long job: the waiting thread
// sleeps, and wakes neither to ask nor to spin. The worker is held for two
// real seconds, long enough for a waiter that asks on a timer to show it in
// its wake-ups; the bound is on those wake-ups, which only the waiting code
// makes, not on how long anything takes.
TEST(WaitForThreadEnd, AThreadWaitingForItsWorkerSleepsWithoutWakingToAsk) {
  Gate gate;
  const ThreadHandle worker = StartGated(gate);
  ASSERT_TRUE(worker);
  std::atomic<pid_t> waiterId{0};
  long wakeUps = -1;
  std::thread waiter([&] {
    const long before = WakeUpsOfThisThread();
    waiterId = gettid();
    WaitForThreadEnd(worker);
    wakeUps = WakeUpsOfThisThread() - before;
  });
  EXPECT_TRUE(WaitUntil([&] { return waiterId != 0 && ThreadSleeps(waiterId); }))
      << "the waiter never slept";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(WaitUntil([&] { return ThreadSleeps(waiterId); }))
      << "the waiter stays awake while the worker runs";
  gate.Open();
  waiter.join();
  EXPECT_GE(wakeUps, 1);
  EXPECT_LE(wakeUps, 5) << "the waiter woke up to ask";
}

// What the lost wake-up test shares with the observer it installs.
std::atomic<const ThreadRecord*> s_heldEnd{nullptr};
std::atomic<pid_t> s_heldWaiter{0};
std::atomic<bool> s_heldWaiterReturned{false};

// Holds the ending thread of s_heldEnd, right after its wake-up, until its
// waiter has returned or sleeps again.
void HoldEndUntilTheWaiterSleeps(const ThreadRecord& record) {
  if (&record != s_heldEnd.load())
    return;
  while (!s_heldWaiterReturned.load() && !ThreadSleeps(s_heldWaiter.load()))
    std::this_thread::yield();
}

// A waiter already asleep when its worker ends is woken once, and must find
// the end then: the ending thread is held right after the wake-up until the
// waiter has returned or sleeps again, so a waiter woken before the end is
// marked sleeps again for good. A sleeping waiter is told apart by the
// kernel's thread state, so the rounds need no timing; the time limit only
// ends a waiter left asleep.
TEST(WaitForThreadEnd, AWaiterWokenByTheEndNeverSleepsAgain) {
  SetThreadEndWakeObserverForTesting(HoldEndUntilTheWaiterSleeps);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Gate gate;
    const ThreadHandle worker = StartGated(gate);
    ASSERT_TRUE(worker);
    s_heldWaiter = 0;
    s_heldWaiterReturned = false;
    s_heldEnd = worker.get();
    std::thread waiter([&] {
      s_heldWaiter = gettid();
      WaitForThreadEnd(worker);
      s_heldWaiterReturned = true;
    });
    EXPECT_TRUE(WaitUntil([] { return s_heldWaiter != 0 && ThreadSleeps(s_heldWaiter); }));
    gate.Open();
    const bool returned = WaitUntil([] { return s_heldWaiterReturned.load(); });
    if (!returned)
      worker->finished.notify_all();  // lets the forgotten waiter go
    waiter.join();
    s_heldEnd = nullptr;
    if (!returned) {
      ADD_FAILURE() << "the worker ended and its waiter slept on: a lost wake-up";
      break;
    }
  }
  SetThreadEndWakeObserverForTesting(nullptr);
}

}  // namespace
