// A rename task that has ended while its last box is still open: the stop
// button has nothing to stop and the close asks the plain question, in each run
// mode. A task that will count down to a restart after its box still runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_encodings.h"
#include "foundation/thread_pool.h"
#include "jobs/prefetch_run.h"
#include "jobs/prefetch_run_hooks.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "support/service_test_fixture.h"
#include "ui/main_window.h"
#include "ui/option_guards.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"

namespace {

constexpr const char* kStopQuestion = "确定停止？";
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
    UseTree(RemoteTree::FromPaths({"/docs/old.txt", "/docs/keep.txt"}));
    ControlStore& store = GetControlStore();
    // The window first: it binds its controls to the store.
    MainWindow window{store};
    window.SetProcessEnder([] { ADD_FAILURE() << "the program ended"; });
    store.SetChecked(kModifyAllRadio, true);
    store.SetChecked(kRenameSyncRadio, true);
    store.SetChecked(kSortNameAscRadio, true);
    store.SetChecked(kIncludeSubfoldersRadio, true);
    store.SetChecked(kPrefixRuleBox, true);
    store.SetText(kPrefixEdit, "P_");
    store.SetChecked(kTickedItemsOnlyRadio, row.tickedItems);
    store.SetChecked(kPrefetchBox, row.prefetch);
    store.SetChecked(kFastModeBox, false);
    FolderTreeModel& tree = GetFolderTree();
    tree.Clear();
    tree.Add(-1, TextToUtf16("demo的网盘", true), kRootImage, kRootItemData);
    const int docs = tree.Add(0, TextToUtf16("docs", true), kFolderImage, kFolderItemData);
    const int file = tree.Add(docs, TextToUtf16("old.txt", true), 13, kFileItemData);
    tree.SetChecked(row.tickedItems ? file : docs, true);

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
    EXPECT_NE(m_ui.desktop.StatusText(1), "已手动停止。");
    EXPECT_TRUE(store.Enabled(kStartRenameButton));
    EXPECT_TRUE(RenameTasksEnded());
    EXPECT_EQ(m_ui.desktop.PendingAnswers(), 0);
  }
}

}  // namespace
