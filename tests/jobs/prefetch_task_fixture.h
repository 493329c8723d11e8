#pragma once
// Fixture of the whole-task tests against the service emulator: a worker pool
// and the prefetch routines installed, the run modes of a rename task, and
// the sorted entries of a result log.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/thread_pool.h"
#include "jobs/prefetch_run.h"
#include "jobs/prefetch_run_hooks.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "rename_task_harness.h"
#include "support/service_test_fixture.h"
#include "web/main_window_controls.h"

class PrefetchTaskTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    g_threadPool = ThreadPool::Create(1, 10);
    ASSERT_NE(g_threadPool, nullptr);
    InstallPrefetchRoutines();
    g_runCollectedCount = 0;
  }
  void TearDown() override {
    EndPrefetchCache();
    ThreadPool::Shutdown(g_threadPool);
    g_threadPool = nullptr;
    InstallPrefetchRun({}, {});
    ServiceTest::TearDown();
    GetFolderTree().Clear();
  }
  static void Options(bool batch) {
    ControlStore& store = GetControlStore();
    store.SetChecked(kModifyAllRadio, true);
    store.SetChecked(kRenameSyncRadio, true);
    store.SetChecked(kSortNameAscRadio, true);
    store.SetChecked(kIncludeSubfoldersRadio, true);
    store.SetChecked(kPrefetchBox, true);
    store.SetChecked(kFastModeBox, batch);
    store.SetChecked(kPrefixRuleBox, true);
    store.SetText(kPrefixEdit, "P_");
    store.SetChecked(kDeleteFilesBox, true);
    store.SetText(kDeleteFilesKeywordsEdit, "junk");
    store.SetChecked(kDeleteFoldersBox, true);
    store.SetText(kDeleteFoldersKeywordsEdit, "trash");
  }
  // Runs a rename task on the ticked items, answering its confirmation and
  // its end box; the fs_ids each kind of file operation ("rename", "delete")
  // acted on.
  std::map<std::string, std::multiset<int64_t>> RunConfirmedTask() {
    Service().Model().ClearTouched();
    m_ui.desktop.AnswerNext(kBoxResultYes);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    GetControlStore().SetEnabled(kStartRenameButton, false);
    RunRenameTask(kRenameFirstRun);
    std::map<std::string, std::multiset<int64_t>> touched;
    for (const TouchedItems& request : Service().Model().Touched()) {
      touched[request.operation].insert(request.fsIds.begin(), request.fsIds.end());
    }
    return touched;
  }
  // The entries of a result log, sorted: the pool lists sibling folders in
  // no fixed order, so rows of one level reach the log in any order.
  // The entries of a log (UTF-8), sorted.
  static std::vector<std::string> SortedEntries(const char* kind) {
    const std::string text = LogUtf8(kind);
    std::vector<std::string> entries;
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find("\r\n", start), text.size());
      if (end > start) {
        entries.push_back(text.substr(start, end - start));
      }
      start = end + 2;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

// The run modes of a rename task: the ticked items, the traversal, and a
// prefetch run with each apply engine.
enum class Mode { kTicked, kTraversal, kPerItem, kBatch };
struct RunModeRow {
  const char* name;
  Mode mode;
};
inline constexpr RunModeRow kRunModes[] = {{"mode A", Mode::kTicked},
                                           {"mode B", Mode::kTraversal},
                                           {"mode C per item", Mode::kPerItem},
                                           {"mode C batch", Mode::kBatch}};

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

inline std::vector<std::string> Sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}
