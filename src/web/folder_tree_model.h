#pragma once
// The items of the main window's remote folder tree `树型框1` as the workers
// fill it: each item has a parent, a text (UTF-16LE bytes, so names that code
// page 936 cannot hold stay whole), an image index, an item data value (-1 the
// root item, 1 a folder, 0 a file), its expansion and its check state. The
// window mirrors this model through the change listeners; the model is the
// tree, the widget only shows it.
//
// Indices: the first item added after Clear has index 0 (the root item); each
// item added later has the next index, so index order is the order in which
// the items were added. An item's index never changes while the item exists
// and is not used again until the next Clear. Removing items releases them:
// the model holds only the items that exist.
//
// Any thread; every operation takes the model's own lock, which is held only
// inside the operation. Listeners run after each change, outside the lock, on
// the thread that made the change; a listener takes what changed since its
// last look with TakeChanges, so that showing a change costs what changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct FolderTreeItem {
  int parent = -1;        // index of the parent item, -1 for a top item
  std::string textUtf16;  // UTF-16LE bytes without terminator
  int image = 0;
  int data = 0;
  bool expanded = false;
  bool checked = false;
  bool removed = false;  // the item is gone (Items() fills the gaps with such items)
};

// Everything the window needs to redraw the tree, read at one instant.
struct FolderTreeSnapshot {
  int generation = 0;  // rises with every Clear
  int current = -1;
  std::vector<FolderTreeItem> items;
};

// An item's tick and expansion.
struct FolderTreeState {
  int index = -1;
  bool checked = false;
  bool expanded = false;
};

// What changed since a listener's last TakeChanges, to be shown in this order:
// the emptied items lose every descendant shown so far, the added items are
// shown (in index order, with their present tick and expansion), then the
// states are set.
struct FolderTreeChanges {
  // Everything is shown afresh: forget what was shown; `added` holds every
  // item. After Clear, at a listener's first look, and when a listener fell
  // far behind.
  bool reset = false;
  int generation = 0;
  int current = -1;
  std::vector<int> emptied;
  std::vector<std::pair<int, FolderTreeItem>> added;
  std::vector<FolderTreeState> states;
};

class FolderTreeModel {
 public:
  FolderTreeModel();
  ~FolderTreeModel();
  FolderTreeModel(const FolderTreeModel&) = delete;
  FolderTreeModel& operator=(const FolderTreeModel&) = delete;

  void Clear();
  // Adds an item under `parent` (-1: top level) and returns its index.
  int Add(int parent, const std::string& textUtf16, int image, int data);
  void Expand(int index);
  // Expands or collapses an item (the user's click on the widget's arrow).
  bool SetExpanded(int index, bool expanded);
  // Every index from 0 to the last one given out, in index order: the items
  // that exist, and a removed default item for each index that does not.
  std::vector<FolderTreeItem> Items() const;
  // The items that exist, in index order, each with its index.
  std::vector<std::pair<int, FolderTreeItem>> LiveItems() const;
  // The item and its ancestors, the item first; empty for a missing item.
  std::vector<FolderTreeItem> Lineage(int index) const;
  // Items() with the generation and the current item, at one instant.
  FolderTreeSnapshot Snapshot() const;
  // How many items exist.
  int Count() const;
  // How many items the model keeps room for: those that exist and the free
  // room of the blocks they share.
  int HeldRoom() const;

  // False for a missing or removed item.
  bool SetChecked(int index, bool checked);
  bool IsChecked(int index) const;
  // Ticks or unticks every live descendant of `index` (not the item itself).
  bool SetDescendantsChecked(int index, bool checked);
  // Ticks every child of `index` whose item data is `tickedData` and unticks
  // its other children, in one step; false for a missing item.
  bool SetChildrenCheckedByData(int index, int tickedData);
  // Unticks every item.
  void UncheckAll();

  // The tree's current (selected) item; -1 none. A missing or removed index
  // sets none.
  void SetCurrent(int index);
  int Current() const;

  // Removes every descendant of `index` (the item itself stays) and releases
  // them; the current item becomes none when it was among them. False for a
  // missing item.
  bool RemoveChildren(int index);
  // In range and not removed.
  bool Exists(int index) const;
  // A copy of the item; a default item when missing.
  FolderTreeItem Item(int index) const;
  // The live children of `index` in the order they were added.
  std::vector<int> Children(int index) const;

  // `listener` runs after each change, outside the lock, on the changing
  // thread. Returns an id for RemoveChangeListener and TakeChanges. A change
  // already under way when the listener is removed may still call it once.
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);
  // What changed since this listener's last look (everything at its first).
  FolderTreeChanges TakeChanges(int id);

 private:
  struct Node;
  struct Page;
  struct Listener;

  Node* NodeLocked(int index);
  const Node* NodeLocked(int index) const;
  bool ExistsLocked(int index) const;
  // Sets an existing item's tick or expansion and notes the change.
  bool SetCheckedLocked(Node& node, int index, bool checked);
  void NoteChangedLocked(Node& node, int index);
  // Releases every descendant of the existing item `index`.
  void ReleaseDescendantsLocked(int index);
  // Visits every live descendant of the existing item `index` with its index.
  template <typename Visit>
  void ForEachDescendantLocked(int index, Visit visit);
  // Visits every live item from index `first` on, in index order.
  template <typename Visit>
  void ForEachLiveLocked(int first, Visit visit) const;
  void Notify();

  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<Page>> m_pages;  // null: every item of the page is gone
  int m_nextIndex = 0;
  int m_count = 0;
  int m_current = -1;
  int m_generation = 0;
  std::uint64_t m_changeSeq = 1;
  std::map<int, Listener> m_listeners;
  int m_nextListenerId = 1;
};

// The program's one folder tree.
FolderTreeModel& GetFolderTree();

// The tree image of a folder and of the root item.
inline constexpr int kFolderImage = 0;
inline constexpr int kRootImage = 6;
// Item data values.
inline constexpr int kRootItemData = -1;
inline constexpr int kFolderItemData = 1;
inline constexpr int kFileItemData = 0;

// The tree image of a file name, from its extension: GetFileIconIndex
// (web/remote_tree_paths.h) unless another routine is installed (tests).
using FileIconIndexRoutine = int (*)(const std::string& name);
void InstallFileIconIndexRoutine(FileIconIndexRoutine routine);
int FileIconIndexOf(const std::string& name);
