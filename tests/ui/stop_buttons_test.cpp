// The stop buttons of the rename task and of the copy job while a request of
// their job that changes items is under way: the button waits for it to be
// booked, up to the stop's bound from the click, and only when the bound
// passes first does it raise the job's bound flag, which ends that request.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jobs/copy_job_state.h"
#include "jobs/item_request_stop.h"
#include "platform/control_store.h"
#include "support/scripted_desktop_guard.h"
#include "ui/copy_controls.h"
#include "ui/option_guards.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/rename_task_state.h"

namespace {

struct Button {
  const char* name;
  ItemRequestJob job;
  const char* startButton;
  std::function<void()> press;
  std::atomic<bool>* stop;
  std::atomic<bool>* boundPassed;
  const char* stopButton;
  const char* stoppingLine;  // the status line from the stop's Yes on
};

const Button kButtons[] = {
    {"rename task", ItemRequestJob::kRenameTask, kStartRenameButton, [] { StopRenameJob(); },
     &g_renameStopRequested, &g_renameStopBoundPassed, kStopRenameButton,
     "正在停止改名任务，请稍候……"},
    {"copy job", ItemRequestJob::kCopyJob, kStartCopyButton, [] { StopCopyJob(); },
     &g_copyStopRequested, &g_copyStopBoundPassed, kCopyStopButton, "正在停止复制任务，请稍候……"},
};

class StopButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    GetControlStore().Clear();
    g_renameStopRequested = false;
    g_renameStopBoundPassed = false;
    ZeroCopyJobState();
  }

  // Presses the button while a request of its job is under way on a thread
  // of its own, which ends at the stop itself (answered in time) or only at
  // the bound. The clock moves only while the button waits for something
  // that cannot end by itself: a wait for the booking ends by itself once the
  // flag that ends the request is up (the request ends and the wait sees it),
  // however late that thread runs, so the clock stands still then.
  void PressWhileUnderWay(const Button& button, bool answeredInTime) {
    GetControlStore().SetEnabled(button.startButton, false);  // the job runs
    m_pressed = false;
    std::atomic<bool> started{false};
    const std::atomic<bool>& endsRequest = answeredInTime ? *button.stop : *button.boundPassed;
    std::thread request([&] {
      const ItemRequestScope underWay(button.job);
      started = true;
      // A button that returns without waiting ends it too, so that such a
      // button fails the test instead of hanging it.
      while (!endsRequest.load() && !m_pressed.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    while (!started.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ui.clock.SetAutoAdvance(false);
    std::atomic<bool> pressing{true};
    std::thread stepper([&] {
      while (pressing.load()) {
        if (ui.clock.BlockedSleepers() > 0 && !BookingWaitEndsByItself(endsRequest)) {
          ui.clock.Advance(100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    ui.desktop.AnswerNext(kBoxResultYes);
    button.press();
    m_underWayAfterPress = ItemRequestsUnderWay(button.job);
    m_pressed = true;
    pressing = false;
    stepper.join();
    ui.clock.SetAutoAdvance(true);
    request.join();
  }

  // Whether the wait the button is in is one for the booking (the stop's
  // bound, or the further wait after it) and the request will end by itself.
  bool BookingWaitEndsByItself(const std::atomic<bool>& endsRequest) const {
    const std::vector<std::int64_t> sleeps = ui.clock.Sleeps();
    const bool booking = !sleeps.empty() && (sleeps.back() == kStopBookingWaitMs ||
                                             sleeps.back() == kGiveUpBookingWaitMs);
    return booking && endsRequest.load();
  }

  ScriptedDesktopGuard ui;
  int m_underWayAfterPress = -1;
  std::atomic<bool> m_pressed{false};
};

TEST_F(StopButtonsTest, TheButtonWaitsForTheRequestUnderWayAndCutsItOffOnlyAtTheBound) {
  for (const Button& button : kButtons) {
    for (const bool answeredInTime : {true, false}) {
      SCOPED_TRACE(std::string(button.name) +
                   (answeredInTime ? ": answered in time" : ": not answered by the bound"));
      Clear();
      const std::int64_t before = ui.clock.SteadyMs();
      PressWhileUnderWay(button, answeredInTime);
      const std::int64_t waited = ui.clock.SteadyMs() - before;
      EXPECT_TRUE(button.stop->load());
      EXPECT_EQ(m_underWayAfterPress, 0) << "booked before the button returned";
      EXPECT_EQ(button.boundPassed->load(), !answeredInTime);
      if (answeredInTime) {
        EXPECT_LT(waited, kStopBookingWaitMs);
      } else {
        EXPECT_GE(waited, kStopBookingWaitMs);
        EXPECT_LT(waited, kStopBookingWaitMs + kGiveUpBookingWaitMs);
      }
    }
  }
}

// The user presses 停止 again while the first stop waits for the request
// under way (held past the stop's bound): the first stop shows at once on the
// status line and its button, the second press asks nothing, and the stop
// ends within its bound.
TEST_F(StopButtonsTest, AStopShowsAtOnceAndASecondPressChangesNothing) {
  for (const Button& button : kButtons) {
    SCOPED_TRACE(button.name);
    Clear();
    ControlStore& store = GetControlStore();
    store.SetEnabled(button.startButton, false);  // the job runs
    store.SetEnabled(button.stopButton, true);
    std::atomic<bool> started{false};
    std::thread request([&] {
      const ItemRequestScope underWay(button.job);
      started = true;
      while (!button.boundPassed->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    while (!started.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool pressedAgain = false;
    std::string lineAtSecondPress;
    bool enabledAtSecondPress = true;
    ui.clock.SetSleepHook([&](std::int64_t ms) {
      if (ms == kStopBookingWaitMs && !pressedAgain) {
        pressedAgain = true;
        lineAtSecondPress = ui.desktop.StatusText(1);
        enabledAtSecondPress = store.Enabled(button.stopButton);
        button.press();  // the click's event, handled inside the first stop's wait
      }
    });
    const size_t boxesBefore = ui.desktop.Boxes().size();
    const std::int64_t before = ui.clock.SteadyMs();
    ui.desktop.AnswerNext(kBoxResultYes);
    button.press();
    const std::int64_t waited = ui.clock.SteadyMs() - before;
    ui.clock.SetSleepHook(nullptr);
    request.join();
    EXPECT_TRUE(pressedAgain);
    EXPECT_EQ(ui.desktop.Boxes().size(), boxesBefore + 1) << "a second stop question";
    EXPECT_EQ(lineAtSecondPress, button.stoppingLine);
    EXPECT_FALSE(enabledAtSecondPress);
    EXPECT_TRUE(button.boundPassed->load());
    EXPECT_LE(waited, kStopBookingWaitMs + kGiveUpBookingWaitMs);
    EXPECT_TRUE(store.Enabled(button.stopButton)) << "usable again for the next job";
  }
}

}  // namespace
