// A rename task that has ended while its last box is still open: the stop
// button has nothing to stop and the close asks the plain question, in each run
// mode. A task that will count down to a restart after its box still runs.
// A task that still asks whether to go on is called off by the stop, which
// asks nothing of its own; and a stop question never outlives its job. A stop
// pressed while the task, on a thread of its own, waits in its loop
// countdown, in the daily pause, in a prefetch run's collection or between a
// batch task's polls: from the stop's Yes the status line reads the notice and
// nothing else until the task has ended, then the task's end line.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text_encodings.h"
#include "foundation/thread_pool.h"
#include "jobs/copy_job_state.h"
#include "jobs/prefetch_run.h"
#include "jobs/prefetch_run_hooks.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "support/service_test_fixture.h"
#include "ui/copy_controls.h"
#include "ui/main_window.h"
#include "ui/option_guards.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"

namespace {

constexpr const char* kStopQuestion = "确定停止？";
constexpr const char* kStoppingText = "正在停止改名任务，请稍候……";
constexpr const char* kCountdownHead = "已在 改名前提条件中 开启 循环改名功能，将在 ";
constexpr const char* kPauseHead = "总成功数：";
constexpr const char* kBatchProgressHead = "处理进度：正在提交修改文件：";
constexpr std::int64_t kCountdownStepMs = 1000;
constexpr std::int64_t kPauseStepMs = 3000;
constexpr std::int64_t kEntryPauseMs = 5;  // between the entries of a listing page
constexpr std::int64_t kTaskPollWaitMs = 1500;
constexpr const char* kPlainClose = "确定关闭关闭软件？";
constexpr const char* kRenameClose = "当前有进行中的改名任务，是否关闭软件？";

class RenameTaskEndTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    g_threadPool = ThreadPool::Create(1, 10);
    ASSERT_NE(g_threadPool, nullptr);
    InstallPrefetchRoutines();
  }
  void TearDown() override {
    EndPrefetchCache();
    ThreadPool::Shutdown(g_threadPool);
    g_threadPool = nullptr;
    InstallPrefetchRun({}, {});
    ServiceTest::TearDown();
    GetFolderTree().Clear();
    ZeroCopyJobState();
  }

  // The remote "docs" with two files; a prefix rule, run mode A (ticked
  // items) or a folder mode, prefetch (run mode C) or not; the tree of the
  // window with the root, "docs" and "old.txt".
  struct TreeItems {
    int root;
    int docs;
    int file;
  };
  TreeItems Arrange(bool tickedItems, bool prefetch) {
    UseTree(RemoteTree::FromPaths({"/docs/old.txt", "/docs/keep.txt"}));
    ControlStore& store = GetControlStore();
    store.SetChecked(kModifyAllRadio, true);
    store.SetChecked(kRenameSyncRadio, true);
    store.SetChecked(kSortNameAscRadio, true);
    store.SetChecked(kIncludeSubfoldersRadio, true);
    store.SetChecked(kPrefixRuleBox, true);
    store.SetText(kPrefixEdit, "P_");
    store.SetChecked(kTickedItemsOnlyRadio, tickedItems);
    store.SetChecked(kPrefetchBox, prefetch);
    store.SetChecked(kFastModeBox, false);
    FolderTreeModel& tree = GetFolderTree();
    tree.Clear();
    const int root = tree.Add(-1, TextToUtf16("demo的网盘", true), kRootImage, kRootItemData);
    const int docs = tree.Add(root, TextToUtf16("docs", true), kFolderImage, kFolderItemData);
    const int file = tree.Add(docs, TextToUtf16("old.txt", true), 13, kFileItemData);
    return {root, docs, file};
  }

  // The boxes shown since `mark` boxes had been.
  std::vector<RecordedBox> BoxesSince(size_t mark) const {
    const std::vector<RecordedBox> all = m_ui.desktop.Boxes();
    return std::vector<RecordedBox>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
  }

  // The status line's texts (panel 1) written since `mark` lines had been.
  std::vector<std::string> LinesSince(size_t mark) const {
    std::vector<std::string> lines;
    const std::vector<RecordedStatus> history = m_ui.desktop.StatusHistory();
    for (size_t i = mark; i < history.size(); ++i) {
      if (history[i].panel == 1) {
        lines.push_back(history[i].text);
      }
    }
    return lines;
  }
};

TEST_F(RenameTaskEndTest, AnEndedTaskIsNeitherStoppedNorCalledRunningWhileItsLastBoxIsOpen) {
  struct Row {
    const char* name;
    bool tickedItems;  // run mode A, else a ticked folder
    bool prefetch;     // run mode C
    bool loop;         // the loop box ticked when the task ends
    const char* lastBox;
    bool stillRuns;
  };
  const char* const counts = "已完成。总检测文件数：";
  const Row rows[] = {
      {"run mode A", true, false, false, "修改完成，请点击 刷新根目录 按钮进行查看结果。", false},
      {"run mode B", false, false, false, counts, false},
      {"run mode C", false, true, false, counts, false},
      {"run mode B about to loop", false, false, true, counts, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    ControlStore& store = GetControlStore();
    // The window first: it binds its controls to the store.
    MainWindow window{store};
    window.SetProcessEnder([] { ADD_FAILURE() << "the program ended"; });
    const TreeItems items = Arrange(row.tickedItems, row.prefetch);
    GetFolderTree().SetChecked(row.tickedItems ? items.file : items.docs, true);

    std::vector<std::string> askedAtTheEnd;
    bool buttonEnabledAtTheEnd = false;
    bool stopRequestedAtTheEnd = false;
    bool atTheEnd = false;
    m_ui.desktop.SetBoxHook([&](const RecordedBox& box) {
      if (atTheEnd) {
        askedAtTheEnd.push_back(box.text);
        return;
      }
      if (box.text.rfind(row.lastBox, 0) != 0) {
        return;
      }
      // The user presses 停止 and then closes the window while the box is open.
      atTheEnd = true;
      buttonEnabledAtTheEnd = store.Enabled(kStartRenameButton);
      StopRenameJob();
      stopRequestedAtTheEnd = g_renameStopRequested;
      EXPECT_FALSE(window.OnCloseQuery());
      atTheEnd = false;
    });
    m_ui.desktop.AnswerNext(kBoxResultYes);  // the confirmation
    if (row.stillRuns) {
      m_ui.desktop.AnswerNext(kBoxResultYes);  // the stop question
    }
    m_ui.desktop.AnswerNext(kBoxResultNo);  // the first close question
    m_ui.desktop.AnswerNext(kBoxResultOk);  // the last box
    store.SetEnabled(kStartRenameButton, false);
    store.SetChecked(kLoopBox, row.loop);
    RunRenameTask(kRenameFirstRun);
    m_ui.desktop.SetBoxHook({});

    if (row.stillRuns) {
      EXPECT_FALSE(buttonEnabledAtTheEnd);
      EXPECT_EQ(askedAtTheEnd, (std::vector<std::string>{kStopQuestion, kRenameClose}));
      EXPECT_TRUE(stopRequestedAtTheEnd);
    } else {
      EXPECT_TRUE(buttonEnabledAtTheEnd);
      EXPECT_EQ(askedAtTheEnd, std::vector<std::string>{kPlainClose});
      EXPECT_FALSE(stopRequestedAtTheEnd);
    }
    // Only a task that was still running was stopped, and ends on the stop's line.
    EXPECT_EQ(m_ui.desktop.StatusText(1) == kRenameStoppedText, row.stillRuns);
    EXPECT_TRUE(store.Enabled(kStartRenameButton));
    EXPECT_TRUE(RenameTasksEnded());
    EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
  }
}

TEST_F(RenameTaskEndTest, AStopWhileTheTaskAsksToStartCallsItOffAndAsksNothing) {
  struct Row {
    const char* name;
    bool tickedItems;  // run mode A, else a ticked folder
    bool prefetch;     // run mode C
    bool rootTicked;   // the root question comes first
    const char* question;
  };
  const char* const folderQuestion = "确定针对勾选的\r\n\r\n目录：docs";
  const Row rows[] = {
      {"run mode A, its confirmation", true, false, false, "确定针对勾选的：\r\n\r\n文件：old.txt"},
      {"run mode B, its confirmation", false, false, false, folderQuestion},
      {"run mode C, its confirmation", false, true, false, folderQuestion},
      {"run mode B, the root question", false, false, true, "你勾选了根目录"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    const TreeItems items = Arrange(row.tickedItems, row.prefetch);
    const RemoteTree tree = Tree();
    ControlStore& store = GetControlStore();
    store.SetChecked(kLoopBox, true);
    FolderTreeModel& folders = GetFolderTree();
    const int picked = row.tickedItems ? items.file : items.docs;
    folders.SetChecked(row.rootTicked ? items.root : picked, true);

    // The user presses 停止 while the question is open.
    const size_t mark = m_ui.desktop.Boxes().size();
    int stops = 0;
    m_ui.desktop.SetBoxHook([&](const RecordedBox& box) {
      if (box.text.rfind(row.question, 0) == 0 && stops++ == 0) {
        StopRenameJob();
      }
    });
    store.SetEnabled(kStartRenameButton, false);
    RunRenameTask(kRenameFirstLoopRun);
    m_ui.desktop.SetBoxHook({});

    const std::vector<RecordedBox> boxes = BoxesSince(mark);
    ASSERT_EQ(boxes.size(), 1u) << "a question beside the one asked, or a box after it";
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(boxes[0].withdrawn);
    EXPECT_EQ(boxes[0].answer, kBoxResultNo);
    EXPECT_EQ(Tree(), tree) << "the task went on";
    EXPECT_EQ(m_ui.desktop.StatusText(1), kStartCalledOffText) << "the start called off silently";
    EXPECT_TRUE(store.Enabled(kStartRenameButton));
    EXPECT_TRUE(RenameTasksEnded());
    EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
    // The next task asks again and, answered Yes, renames.
    folders.SetChecked(items.root, false);
    folders.SetChecked(picked, true);
    store.SetChecked(kLoopBox, false);
    m_ui.desktop.AnswerNext(kBoxResultYes);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    store.SetEnabled(kStartRenameButton, false);
    RunRenameTask(kRenameFirstRun);
    EXPECT_NE(Tree(), tree);
    EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
  }
}

TEST_F(RenameTaskEndTest, AStopQuestionClosesWhenItsJobEndsWhileItIsOpen) {
  struct Row {
    const char* name;
    const char* startButton;
    std::function<void()> press;
    const char* question;
    std::atomic<bool>* stop;
  };
  const Row rows[] = {
      {"rename task", kStartRenameButton, [] { StopRenameJob(); }, kStopQuestion,
       &g_renameStopRequested},
      {"copy job", kStartCopyButton, [] { StopCopyJob(); }, "确定停止复制广告文件任务？",
       &g_copyStopRequested},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    ControlStore& store = GetControlStore();
    store.SetEnabled(row.startButton, false);  // the job runs
    const size_t mark = m_ui.desktop.Boxes().size();
    // The job ends while the question is open.
    m_ui.desktop.SetBoxHook([&](const RecordedBox& box) {
      if (box.text == row.question) {
        store.SetEnabled(row.startButton, true);
      }
    });
    row.press();
    m_ui.desktop.SetBoxHook({});
    const std::vector<RecordedBox> boxes = BoxesSince(mark);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, row.question);
    EXPECT_TRUE(boxes[0].withdrawn) << "the question outlived its job";
    EXPECT_EQ(boxes[0].answer, kBoxResultNo);
    EXPECT_FALSE(row.stop->load());
  }
}

// Sleeps a little in real time while waiting for another thread's event; no
// bound: a task that never gets there is ended by the test run's time-out.
void Yield() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TaskEnded() {
  return RenameTasksEnded() && GetControlStore().Enabled(kStartRenameButton);
}

TEST_F(RenameTaskEndTest, AStopHoldsItsNoticeUntilTheTaskEndsOnItsEndLine) {
  struct Row {
    const char* name;
    bool prefetch;  // run mode C, else B
    bool batch;     // the batch apply engine
    bool async;     // renames answered with a task
    // Where the stop comes: the first wait of this length while the status
    // line begins with this text (any line when empty).
    std::int64_t stopAtMs;
    const char* stopAtLine;
    std::string endLine;
  };
  const std::string summary =
      "修改完成。    修改成功数：1    修改失败/同名数：0    修改无变化数：0   频繁/等待数：0"
      "   跳过不修改数：0   删除成功：0   删除失败：0";
  const Row rows[] = {
      {"loop countdown, run mode B", false, false, false, kCountdownStepMs, kCountdownHead,
       kRenameStoppedText},
      {"loop countdown, run mode C", true, true, false, kCountdownStepMs, kCountdownHead,
       kRenameStoppedText},
      {"daily pause, run mode C in batches", true, true, false, kPauseStepMs, kPauseHead,
       kRenameStoppedText},
      {"daily pause, run mode C item by item", true, false, false, kPauseStepMs, kPauseHead,
       kRenameStoppedText},
      {"daily pause, run mode B", false, false, false, kPauseStepMs, kPauseHead, summary},
      {"the collection of a prefetch run", true, true, false, kEntryPauseMs, "",
       kRenameStoppedText},
      {"the polls of a batch's task", true, true, true, kTaskPollWaitMs, kBatchProgressHead,
       kRenameStoppedText},
  };
  const std::thread::id self = std::this_thread::get_id();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // Two files in "/docs", the folder ticked, loop mode with a wait of 5
    // seconds, the daily limit of one rename where the pause is to come.
    const TreeItems items = Arrange(false, row.prefetch);
    GetFolderTree().SetChecked(items.docs, true);
    ControlStore& store = GetControlStore();
    store.SetChecked(kFastModeBox, row.batch);
    store.SetChecked(kRenameSyncRadio, !row.async);
    store.SetChecked(kRenameAsyncRadio, row.async);
    store.SetChecked(kLoopBox, true);
    store.SetText(kLoopWaitEdit, "5");
    store.SetChecked(kDailyPauseCheckBox, row.stopAtMs == kPauseStepMs);
    store.SetText(kDailyLimitEdit, "1");
    ModelOptions options;
    options.taskRunningPolls = 2;  // a task is polled, and waited for, twice before it ends
    Service().Model().SetOptions(options);
    // The task's thread holds where the stop is to come until the stop flag
    // is up, so the stop lands there however the threads are scheduled.
    std::atomic<bool> arrived{false};
    m_ui.clock.SetSleepHook([&](std::int64_t ms) {
      if (std::this_thread::get_id() == self || ms != row.stopAtMs || arrived.load() ||
          m_ui.desktop.StatusText(1).rfind(row.stopAtLine, 0) != 0) {
        return;
      }
      arrived = true;
      while (!g_renameStopRequested.load()) {
        Yield();
      }
    });
    m_ui.desktop.AnswerNext(kBoxResultYes);  // the task's confirmation
    OnStartRenameClicked();
    while (!arrived.load() && !TaskEnded()) {
      Yield();
    }
    ASSERT_TRUE(arrived.load()) << "the task ended before the stop's moment";

    const size_t mark = m_ui.desktop.StatusHistory().size();
    m_ui.desktop.AnswerNext(kBoxResultYes);  // "确定停止？"
    if (row.prefetch) {
      m_ui.desktop.AnswerNext(kBoxResultOk);  // "停止成功"
    }
    StopRenameJob();
    while (!TaskEnded()) {
      Yield();
    }
    m_ui.clock.SetSleepHook({});

    const std::vector<std::string> lines = LinesSince(mark);
    EXPECT_GE(lines.size(), 2u) << "the stop ended on no line of its own";
    if (lines.empty()) {
      continue;
    }
    EXPECT_EQ(lines.front(), kStoppingText);
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], row.endLine) << "line " << i << " after the stop";
    }
    EXPECT_EQ(m_ui.desktop.StatusText(1), row.endLine);
    EXPECT_FALSE(store.Checked(kLoopBox));
    EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
  }
}

}  // namespace
