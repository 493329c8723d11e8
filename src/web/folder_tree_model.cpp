/*
 * Keeps the tree's items in pages of 1024 nodes addressed by index, and each node lists its live
 * children so that a subtree can be walked and released, with a page freed once all its items are
 * gone. Every public operation holds m_mutex while it reads or changes the nodes, then calls
 * Notify outside the lock after a change. Each listener keeps its own record of what it has not
 * looked at yet: the first index not handed out, the items emptied, and the handed-out items whose
 * tick or expansion changed. TakeChanges turns that record into a FolderTreeChanges, starts a new
 * one and stamps the look with m_changeSeq.
 */
#include "web/folder_tree_model.h"

#include <algorithm>
#include <atomic>

#include "web/remote_tree_paths.h"

namespace {

// Read atomically by FileIconIndexOf, so a routine installed on one thread is seen by the workers
// without any lock.
std::atomic<FileIconIndexRoutine> s_iconRoutine{&GetFileIconIndex};

}  // namespace

namespace {

// Items live in pages of this many indices; a page whose items are all gone
// (and whose indices were all given out) is released.
constexpr int kPageBits = 10;
// An index splits into a page number, index >> 10, and a slot, index & 1023: index 2050 is slot 2
// of page 2.
constexpr int kPageSize = 1 << kPageBits;

}  // namespace

struct FolderTreeModel::Node {
  FolderTreeItem item;
  std::vector<int> children;    // live children in the order added
  std::uint64_t changedAt = 0;  // m_changeSeq of the item's last tick or expansion change
  // False for a slot not given out yet and for a released item, whose Node is reset to its
  // defaults.
  bool live = false;
};

struct FolderTreeModel::Page {
  Node nodes[kPageSize];
  int live = 0;
};

struct FolderTreeModel::Listener {
  std::function<void()> callback;
  bool reset = true;          // show everything afresh at the next look
  int addedFrom = 0;          // the first index not handed out yet
  std::uint64_t takenAt = 0;  // m_changeSeq at the last look
  std::vector<int> emptied;   // since the last look
  std::vector<int> changed;   // items handed out before whose state changed since
};

FolderTreeModel::FolderTreeModel() = default;
FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeLocked(int index) {
  // Indices at or past m_nextIndex were never given out, and a null page had every item released,
  // so both read as missing.
  if (index < 0 || index >= m_nextIndex) {
    return nullptr;
  }
  Page* page = m_pages[static_cast<size_t>(index >> kPageBits)].get();
  if (page == nullptr) {
    return nullptr;
  }
  Node& node = page->nodes[index & (kPageSize - 1)];
  return node.live ? &node : nullptr;
}

const FolderTreeModel::Node* FolderTreeModel::NodeLocked(int index) const {
  return const_cast<FolderTreeModel*>(this)->NodeLocked(index);
}

bool FolderTreeModel::ExistsLocked(int index) const {
  return NodeLocked(index) != nullptr;
}

template <typename Visit>
void FolderTreeModel::ForEachDescendantLocked(int index, Visit visit) {
  // The item at `index` must exist, as it is dereferenced unchecked. An explicit stack replaces
  // recursion, so deep trees cost heap rather than call stack; the visit order is depth-first, not
  // index order.
  std::vector<int> pending = NodeLocked(index)->children;
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    Node* node = NodeLocked(at);
    if (node == nullptr) {
      continue;
    }
    pending.insert(pending.end(), node->children.begin(), node->children.end());
    visit(*node, at);
  }
}

template <typename Visit>
void FolderTreeModel::ForEachLiveLocked(int first, Visit visit) const {
  for (int index = std::max(first, 0); index < m_nextIndex;) {
    const Page* page = m_pages[static_cast<size_t>(index >> kPageBits)].get();
    // The end of the page holding `index`, capped at m_nextIndex: with first 1500 and m_nextIndex
    // 1800 the walk covers 1500 to 1799; a null page is skipped whole by jumping to this end.
    const int pageEnd = std::min(((index >> kPageBits) + 1) << kPageBits, m_nextIndex);
    if (page != nullptr) {
      for (; index < pageEnd; ++index) {
        const Node& node = page->nodes[index & (kPageSize - 1)];
        if (node.live) {
          visit(node, index);
        }
      }
    }
    index = pageEnd;
  }
}

void FolderTreeModel::NoteChangedLocked(Node& node, int index) {
  for (auto& [id, listener] : m_listeners) {
    // A listener hears of an item once between two looks, and of an item it
    // has not been handed yet with the item itself.
    if (!listener.reset && index < listener.addedFrom && node.changedAt <= listener.takenAt) {
      listener.changed.push_back(index);
      // Each index enters once per look, but released items keep their entries, so the list is
      // capped: with 100 live items the 1225th entry (above 2 × 100 + 1024) turns the listener to
      // reset.
      if (listener.changed.size() > 2 * static_cast<size_t>(m_count) + kPageSize) {
        listener.reset = true;  // items that came and went: show it all afresh instead
        listener.changed.clear();
        listener.emptied.clear();
      }
    }
  }
  // m_changeSeq is always above every listener's takenAt, so the check above skips this item until
  // each listener looks again.
  node.changedAt = m_changeSeq;
}

bool FolderTreeModel::SetCheckedLocked(Node& node, int index, bool checked) {
  // False when nothing changes, so SetChecked can skip the Notify.
  if (node.item.checked == checked) {
    return false;
  }
  node.item.checked = checked;
  NoteChangedLocked(node, index);
  return true;
}

void FolderTreeModel::ReleaseDescendantsLocked(int index) {
  std::vector<int> pending;
  // Swapping the list out leaves the item itself, which stays, with no children.
  pending.swap(NodeLocked(index)->children);
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    Page* page = m_pages[static_cast<size_t>(at >> kPageBits)].get();
    Node* node = NodeLocked(at);
    if (node == nullptr) {
      continue;
    }
    pending.insert(pending.end(), node->children.begin(), node->children.end());
    if (m_current == at) {
      m_current = -1;
    }
    *node = Node{};
    --m_count;
    // A page is freed only once every index in it has been given out, since Add creates a page
    // only when an index starts a new one: with m_nextIndex 1500, page 1 (1024 to 2047) stays even
    // when empty, for Add to fill.
    const bool allGivenOut = ((at >> kPageBits) + 1) << kPageBits <= m_nextIndex;
    if (--page->live == 0 && allGivenOut) {
      m_pages[static_cast<size_t>(at >> kPageBits)].reset();
    }
  }
}

void FolderTreeModel::Notify() {
  // Callbacks are copied under the lock and run after it is released, so a listener can call
  // TakeChanges without deadlocking on m_mutex; this is why a listener removed meanwhile can still
  // run once.
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(m_mutex);
    listeners.reserve(m_listeners.size());
    for (const auto& [id, listener] : m_listeners) {
      listeners.push_back(listener.callback);
    }
  }
  for (const std::function<void()>& listener : listeners) {
    listener();
  }
}

void FolderTreeModel::Clear() {
  std::vector<std::unique_ptr<Page>> pages;
  {
    std::lock_guard lock(m_mutex);
    // m_changeSeq and each listener's takenAt are kept; the reset flag makes TakeChanges start
    // again at index 0.
    pages.swap(m_pages);
    m_nextIndex = 0;
    m_count = 0;
    m_current = -1;
    ++m_generation;
    for (auto& [id, listener] : m_listeners) {
      listener.reset = true;
      listener.changed.clear();
      listener.emptied.clear();
    }
  }
  pages.clear();  // the names are released outside the lock
  Notify();
}

int FolderTreeModel::Add(int parent, const std::string& textUtf16, int image, int data) {
  int index = 0;
  {
    std::lock_guard lock(m_mutex);
    // The page is created when the index is the first of a new page, for example index 1024 while
    // m_pages holds one page.
    index = m_nextIndex++;
    const auto pageNumber = static_cast<size_t>(index >> kPageBits);
    if (pageNumber == m_pages.size()) {
      m_pages.push_back(std::make_unique<Page>());
    }
    Page& page = *m_pages[pageNumber];
    Node& node = page.nodes[index & (kPageSize - 1)];
    node.item.parent = parent;
    node.item.textUtf16 = textUtf16;
    node.item.image = image;
    node.item.data = data;
    node.live = true;
    ++page.live;
    ++m_count;
    // Only a live parent with a lower index is linked: -1, the item's own index or a released
    // parent leaves the new item in no child list, so the descendant walks never reach it.
    if (Node* above = parent == index ? nullptr : NodeLocked(parent)) {
      above->children.push_back(index);
    }
  }
  // A new item enters no listener's changed list: TakeChanges hands it out through addedFrom with
  // its present tick and expansion.
  Notify();
  return index;
}

void FolderTreeModel::Expand(int index) {
  SetExpanded(index, true);
}

bool FolderTreeModel::SetExpanded(int index, bool expanded) {
  {
    std::lock_guard lock(m_mutex);
    Node* node = NodeLocked(index);
    if (node == nullptr) {
      return false;
    }
    if (node->item.expanded == expanded) {
      return true;
    }
    node->item.expanded = expanded;
    NoteChangedLocked(*node, index);
  }
  Notify();
  return true;
}

std::vector<FolderTreeItem> FolderTreeModel::Items() const {
  std::lock_guard lock(m_mutex);
  std::vector<FolderTreeItem> items;
  items.reserve(static_cast<size_t>(m_nextIndex));
  FolderTreeItem gone;
  gone.removed = true;
  ForEachLiveLocked(0, [&items, &gone](const Node& node, int index) {
    // Pads each gap with removed items: live items 0 and 3 with m_nextIndex 5 give item 0, two
    // removed items, item 3, a removed item.
    items.resize(static_cast<size_t>(index), gone);
    items.push_back(node.item);
  });
  items.resize(static_cast<size_t>(m_nextIndex), gone);
  return items;
}

std::vector<std::pair<int, FolderTreeItem>> FolderTreeModel::LiveItems() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::pair<int, FolderTreeItem>> items;
  items.reserve(static_cast<size_t>(m_count));
  ForEachLiveLocked(
      0, [&items](const Node& node, int index) { items.emplace_back(index, node.item); });
  return items;
}

std::vector<FolderTreeItem> FolderTreeModel::Lineage(int index) const {
  std::lock_guard lock(m_mutex);
  std::vector<FolderTreeItem> lineage;
  // Parents are added before their children, so the walk up ends.
  for (const Node* node = NodeLocked(index); node != nullptr;) {
    lineage.push_back(node->item);
    const int parent = node->item.parent;
    // Only a lower-indexed parent is followed, so -1, a missing parent or a parent at or above the
    // item ends the walk, which therefore cannot loop.
    node = parent < index ? NodeLocked(parent) : nullptr;
    index = parent;
  }
  return lineage;
}

FolderTreeSnapshot FolderTreeModel::Snapshot() const {
  FolderTreeSnapshot snapshot;
  // Items() takes and releases m_mutex on its own, as std::mutex is not recursive; generation and
  // current are read under a second hold.
  snapshot.items = Items();
  std::lock_guard lock(m_mutex);
  snapshot.generation = m_generation;
  snapshot.current = m_current;
  return snapshot;
}

int FolderTreeModel::Count() const {
  std::lock_guard lock(m_mutex);
  return m_count;
}

int FolderTreeModel::HeldRoom() const {
  std::lock_guard lock(m_mutex);
  // Counts held pages with their free slots: three held pages give 3072 even with one live item.
  return static_cast<int>(std::count_if(m_pages.begin(), m_pages.end(),
                                        [](const auto& page) { return page != nullptr; })) *
         kPageSize;
}

bool FolderTreeModel::SetChecked(int index, bool checked) {
  {
    std::lock_guard lock(m_mutex);
    Node* node = NodeLocked(index);
    if (node == nullptr) {
      return false;
    }
    if (!SetCheckedLocked(*node, index, checked)) {
      return true;
    }
  }
  Notify();
  return true;
}

bool FolderTreeModel::IsChecked(int index) const {
  std::lock_guard lock(m_mutex);
  const Node* node = NodeLocked(index);
  return node != nullptr && node->item.checked;
}

bool FolderTreeModel::SetDescendantsChecked(int index, bool checked) {
  {
    std::lock_guard lock(m_mutex);
    if (!ExistsLocked(index)) {
      return false;
    }
    ForEachDescendantLocked(
        index, [this, checked](Node& node, int at) { SetCheckedLocked(node, at, checked); });
  }
  Notify();
  return true;
}

bool FolderTreeModel::SetChildrenCheckedByData(int index, int tickedData) {
  {
    std::lock_guard lock(m_mutex);
    const Node* folder = NodeLocked(index);
    if (folder == nullptr) {
      return false;
    }
    for (int child : folder->children) {
      if (Node* node = NodeLocked(child)) {
        // Only direct children are set: with tickedData 1 the folders are ticked and the files
        // unticked.
        SetCheckedLocked(*node, child, node->item.data == tickedData);
      }
    }
  }
  Notify();
  return true;
}

void FolderTreeModel::UncheckAll() {
  {
    std::lock_guard lock(m_mutex);
    ForEachLiveLocked(0, [this](const Node& node, int index) {
      if (node.item.checked) {
        // ForEachLiveLocked hands out const nodes; the node belongs to this non-const model and
        // the lock is held, so the cast lets it be changed.
        SetCheckedLocked(const_cast<Node&>(node), index, false);
      }
    });
  }
  Notify();
}

void FolderTreeModel::SetCurrent(int index) {
  {
    std::lock_guard lock(m_mutex);
    const int current = ExistsLocked(index) ? index : -1;
    if (current == m_current) {
      return;
    }
    m_current = current;
  }
  Notify();
}

int FolderTreeModel::Current() const {
  std::lock_guard lock(m_mutex);
  return m_current;
}

bool FolderTreeModel::RemoveChildren(int index) {
  {
    std::lock_guard lock(m_mutex);
    if (!ExistsLocked(index)) {
      return false;
    }
    ReleaseDescendantsLocked(index);
    // A listener not yet handed the item, or in reset, gets it fresh with its present children, so
    // only the others need the emptied note.
    for (auto& [id, listener] : m_listeners) {
      if (!listener.reset && index < listener.addedFrom) {
        listener.emptied.push_back(index);
      }
    }
  }
  Notify();
  return true;
}

bool FolderTreeModel::Exists(int index) const {
  std::lock_guard lock(m_mutex);
  return ExistsLocked(index);
}

FolderTreeItem FolderTreeModel::Item(int index) const {
  std::lock_guard lock(m_mutex);
  const Node* node = NodeLocked(index);
  return node != nullptr ? node->item : FolderTreeItem{};
}

std::vector<int> FolderTreeModel::Children(int index) const {
  std::lock_guard lock(m_mutex);
  const Node* node = NodeLocked(index);
  return node != nullptr ? node->children : std::vector<int>{};
}

int FolderTreeModel::AddChangeListener(std::function<void()> listener) {
  std::lock_guard lock(m_mutex);
  const int id = m_nextListenerId++;
  m_listeners[id].callback = std::move(listener);
  return id;
}

void FolderTreeModel::RemoveChangeListener(int id) {
  std::lock_guard lock(m_mutex);
  m_listeners.erase(id);
}

FolderTreeChanges FolderTreeModel::TakeChanges(int id) {
  std::lock_guard lock(m_mutex);
  FolderTreeChanges changes;
  changes.generation = m_generation;
  changes.current = m_current;
  const auto found = m_listeners.find(id);
  // An unknown id gets only the generation and current.
  if (found == m_listeners.end()) {
    return changes;
  }
  Listener& listener = found->second;
  changes.reset = listener.reset;
  if (listener.reset) {
    listener.addedFrom = 0;
  }
  for (int folder : listener.emptied) {
    // Items removed since the note are dropped; states are read now, so several changes to one
    // item come out once, as its final state.
    if (ExistsLocked(folder)) {
      changes.emptied.push_back(folder);
    }
  }
  for (int index : listener.changed) {
    if (const Node* node = NodeLocked(index)) {
      changes.states.push_back({index, node->item.checked, node->item.expanded});
    }
  }
  ForEachLiveLocked(listener.addedFrom, [&changes](const Node& node, int index) {
    changes.added.emplace_back(index, node.item);
  });
  listener.reset = false;
  listener.addedFrom = m_nextIndex;
  // Swapping with empty vectors frees the lists' storage, not only their contents.
  std::vector<int>().swap(listener.emptied);
  std::vector<int>().swap(listener.changed);
  // The next change of an item is stamped above this takenAt, so each item enters `changed` once
  // until the following look.
  listener.takenAt = m_changeSeq++;
  return changes;
}

FolderTreeModel& GetFolderTree() {
  // Built on first use; the language runs this initialization once even when threads race to it.
  static FolderTreeModel model;
  return model;
}

void InstallFileIconIndexRoutine(FileIconIndexRoutine routine) {
  // A null routine restores the default.
  s_iconRoutine.store(routine == nullptr ? &GetFileIconIndex : routine);
}

int FileIconIndexOf(const std::string& name) {
  return s_iconRoutine.load()(name);
}
