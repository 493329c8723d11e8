/*
 * Builds and inspects the global state that rename task tests share. Helpers grow the folder tree
 * from paths or names and tick items, and ControlWindows maps control names to handles so flashed
 * outlines can be read back by name. WaitForStartButton blocks until the task has given the start
 * button back and every started thread has ended. RenameTaskFixture puts the control store, tree,
 * session, counters, stop flag and prefetch hooks into known values on construction and on each
 * Reset, and empties them again on destruction.
 */
#include "rename_task_harness.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "foundation/screen_scaling.h"
#include "foundation/shared_locks.h"
#include "foundation/text_encodings.h"
#include "foundation/thread_start.h"
#include "foundation/wait_until.h"
#include "jobs/number_prefix_counter.h"
#include "jobs/prefetch_run_hooks.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "platform/control_store.h"
#include "web/account_session.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"
#include "web/rename_counters.h"
#include "web/rename_task_state.h"

// Packs each UTF-16 unit as two bytes, low byte first, which is the text form the tree items are
// given here; u"A" (0x0041) becomes "A" followed by a zero byte.
std::string U16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Clears the tree before adding the root, because AddTreePath starts its walk at item 0 and
// expects the root there.
int AddTreeRoot() {
  GetFolderTree().Clear();
  return GetFolderTree().Add(-1, U16Bytes(u"demo的网盘"), kRootImage, kRootItemData);
}

// The data value sets the item's kind; in the tests, 1 lists as a folder and 0 as a file.
int AddTreeItem(int parent, std::u16string_view name, int data) {
  return GetFolderTree().Add(parent, U16Bytes(name), 0, data);
}

// Walks the path one segment at a time from the root, reusing a child with the same text and
// adding any segment that is missing. A trailing slash makes the last segment a folder. Tracing
// "/a/x.txt": the slash at 2 gives folder "a", then no slash is found, so "x.txt" becomes a file
// and its index is returned.
int AddTreePath(const std::string& path) {
  int parent = 0;
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    const bool last = slash == std::string::npos || slash + 1 == path.size();
    const std::string name =
        path.substr(start, (slash == std::string::npos ? path.size() : slash) - start);
    const int data = last && slash == std::string::npos ? kFileItemData : kFolderItemData;
    // The name is converted so that it compares directly with the stored textUtf16 of each item.
    const std::string text = TextToUtf16(name, true);
    int found = -1;
    const std::vector<FolderTreeItem> now = GetFolderTree().Items();
    // When several children match, the last one wins, because found is overwritten on each match.
    for (int i = 0; i < static_cast<int>(now.size()); ++i) {
      if (now[i].parent == parent && now[i].textUtf16 == text) {
        found = i;
      }
    }
    parent = found != -1 ? found : GetFolderTree().Add(parent, text, 0, data);
    if (last) {
      break;
    }
    start = slash + 1;
  }
  return parent;
}

void Tick(int index) {
  GetFolderTree().SetChecked(index, true);
}

// Gives the i-th name the handle i+1, keeping 0 for names that are not found. The lookup holds its
// own copy of the map. std::less<> lets find take a string_view without building a string.
ControlWindows::ControlWindows(FakeWindowSystem& windows, std::vector<std::string> names)
    : m_windows(windows), m_names(std::move(names)) {
  std::map<std::string, WindowHandle, std::less<>> handles;
  for (size_t i = 0; i < m_names.size(); ++i) {
    handles[m_names[i]] = static_cast<WindowHandle>(i + 1);
  }
  InstallControlWindowLookup([handles](std::string_view name) -> WindowHandle {
    const auto found = handles.find(name);
    return found == handles.end() ? 0 : found->second;
  });
}

// An empty function removes the lookup, so no later test resolves names through handles that
// belong to this object.
ControlWindows::~ControlWindows() {
  InstallControlWindowLookup({});
}

// Turns each recorded toggle's handle back into its name through handle minus 1, keeping order and
// repeats. at() throws for a handle that no name was given.
std::vector<std::string> ControlWindows::Flashed() const {
  std::vector<std::string> flashed;
  for (const OutlineToggle& toggle : m_windows.toggles) {
    flashed.push_back(m_names.at(static_cast<size_t>(toggle.window - 1)));
  }
  return flashed;
}

// Returns true only if the start button becomes enabled within 120 s and all started threads then
// end within 120 s. wait_for checks the predicate first, so a button that is already enabled
// returns at once.
bool WaitForStartButton() {
  std::mutex mutex;
  std::condition_variable changed;
  ControlStore& store = GetControlStore();
  // The listener takes the mutex before notifying, so a change cannot slip in between the
  // predicate check and the wait. It captures locals by reference, which is why it is removed
  // before they go out of scope.
  const int id = store.AddListener([&](const std::string& name, ControlProperty, ChangeOrigin) {
    if (name == kStartRenameButton) {
      std::lock_guard lock(mutex);
      changed.notify_all();
    }
  });
  bool enabled = false;
  {
    std::unique_lock lock(mutex);
    enabled = changed.wait_for(lock, std::chrono::seconds(120),
                               [&] { return store.Enabled(kStartRenameButton); });
  }
  store.RemoveListener(id);
  // The button comes back just before the task's last box; wait for every
  // thread the test started too, so none runs on into the next test.
  return enabled && WaitUntil([] { return RunningStartedThreads() == 0; }, 120000);
}

std::vector<std::string> FlashableControls() {
  return {kChineseDeletionCountEdit,
          kNewExtensionEdit,
          kPrefixEdit,
          kSuffixEdit,
          kRegexDeletionEdit,
          kDeleteFilesKeywordsEdit,
          kDeleteFoldersKeywordsEdit};
}

RenameTaskFixture::RenameTaskFixture() {
  Reset();
}

RenameTaskFixture::~RenameTaskFixture() {
  InstallPrefetchRun({}, {});
  GetControlStore().Clear();
  GetFolderTree().Clear();
  SetAccountSession({});
  g_renameStopRequested = false;
}

// Tests may call this again between table rows. It does not clear the fixture's desktop records or
// clock, so those tests mark where their own records begin.
void RenameTaskFixture::Reset() {
  GetControlStore().Clear();
  AddTreeRoot();
  SetAccountSession({"demo", "BDUSS=b; STOKEN=s", "token"});
  ZeroRenameCounters();
  g_runCollectedCount = 0;
  g_renameStopRequested = false;
  g_numberPrefixCounter.Reset();
  // The installed prefetch run does nothing and has no cache-end hook, so a task run without
  // Arrange touches nothing.
  InstallPrefetchRun([](const AccountSession&, const std::string&) {}, {});
  m_windows.toggles.clear();
}

// Marks the start button disabled before calling the task directly, so tests can check that it
// stays off during runs and is enabled once at the end.
void RenameTaskFixture::RunTask(int argument) {
  GetControlStore().SetEnabled(kStartRenameButton, false);
  RunRenameTask(argument);
}

std::vector<std::string> BoxTexts(const ScriptedDesktop& desktop) {
  std::vector<std::string> texts;
  for (const RecordedBox& box : desktop.Boxes()) {
    texts.push_back(box.text);
  }
  return texts;
}

// ::BoxTexts is needed because the member's own name hides the free function.
std::vector<std::string> RenameTaskFixture::BoxTexts() const {
  return ::BoxTexts(m_ui.desktop);
}
