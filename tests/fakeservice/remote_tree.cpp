/*
 * Keeps an in-memory tree of folders and files with ids, times and sizes, and carries out
 * file-service operations on it: adding, finding, renaming, removing, copying, moving, creating
 * folders and listing. Each folder holds its children in a std::list, whose nodes never move, plus
 * a name index of list iterators that Names rebuilds whenever it is missing or out of step. Paths
 * are split into parts, so repeated or trailing slashes make no difference. Each change raises
 * m_changes, which is how Sorted knows that its one cached listing is stale. Operations report an
 * errno-like result code.
 */
#include "fakeservice/remote_tree.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

// Maps each child's name to its node in the folder's list; the transparent hash and
// std::equal_to<> let find take a string_view without building a string.
struct ChildNames {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  std::unordered_map<std::string, std::list<RemoteItem>::iterator, Hash, std::equal_to<>> byName;
};

ChildIndex::ChildIndex() = default;
ChildIndex::~ChildIndex() = default;
// A copy starts with no index, because the source's iterators point into the source's list; Names
// then builds one for the copy's own children on first use.
ChildIndex::ChildIndex(const ChildIndex&) {}
// Assignment likewise drops this index, for the same reason.
ChildIndex& ChildIndex::operator=(const ChildIndex& other) {
  if (this != &other) {
    names.reset();
  }
  return *this;
}
ChildIndex::ChildIndex(ChildIndex&&) noexcept = default;
ChildIndex& ChildIndex::operator=(ChildIndex&&) noexcept = default;

namespace {

// Ids look like the service's: 15 digits. A step above one keeps neighbours
// from looking like counters in test output.
constexpr int64_t kFirstFsId = 412345678900001;
constexpr int64_t kFsIdStep = 7;
// Starting value of the item clock; each new or renumbered item takes the next tick as its times.
constexpr int64_t kFirstClock = 1700000000;

// Empty parts are dropped, so //a///b/ gives a and b, and / or an empty path gives no parts.
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) {
      parts.emplace_back(path.substr(at, slash - at));
    }
    at = slash + 1;
  }
  return parts;
}

// The index of `folder`'s children by name, made afresh when it does not hold
// them all (a copied item, or a name given twice, in which case the first
// child of that name is the one found).
ChildNames& Names(RemoteItem& folder) {
  std::unique_ptr<ChildNames>& names = folder.index.names;
  // With a repeated name the map holds fewer entries than there are children, so the index is
  // rebuilt on every later lookup in that folder.
  if (names == nullptr || names->byName.size() != folder.children.size()) {
    names = std::make_unique<ChildNames>();
    names->byName.reserve(folder.children.size());
    for (auto it = folder.children.begin(); it != folder.children.end(); ++it) {
      names->byName.emplace(it->name, it);
    }
  }
  return *names;
}

std::list<RemoteItem>::iterator ChildAt(RemoteItem& folder, std::string_view name) {
  ChildNames& names = Names(folder);
  const auto found = names.byName.find(name);
  return found != names.byName.end() ? found->second : folder.children.end();
}

RemoteItem* Child(RemoteItem& folder, std::string_view name) {
  const auto at = ChildAt(folder, name);
  return at != folder.children.end() ? &*at : nullptr;
}

// Puts `item` last among `folder`'s children; the folder's own address.
RemoteItem& AddChild(RemoteItem& folder, RemoteItem item) {
  // Returns a reference to the new child, which stays valid because list nodes do not move when
  // others are added or removed.
  ChildNames& names = Names(folder);
  folder.children.push_back(std::move(item));
  names.byName.emplace(folder.children.back().name, std::prev(folder.children.end()));
  return folder.children.back();
}

// Takes the child at `at` out of `folder`, its place closed.
RemoteItem TakeChild(RemoteItem& folder, std::list<RemoteItem>::iterator at) {
  ChildNames& names = Names(folder);
  const auto named = names.byName.find(at->name);
  // The entry is erased only when it names this very node; with a repeated name it may point at an
  // earlier child of that name, which must keep its entry.
  if (named != names.byName.end() && named->second == at) {
    names.byName.erase(named);
  }
  RemoteItem taken = std::move(*at);
  folder.children.erase(at);
  return taken;
}

std::string Join(std::string_view dir, std::string_view name) {
  // The root is written /, so joining avoids a double slash: /a under / but /a/b under /a.
  return dir == "/" ? "/" + std::string(name) : std::string(dir) + "/" + std::string(name);
}

bool ValidName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// True for the folder itself or anything under it, matching whole parts: /a/b is inside /a but /ab
// is not, and every path is inside /.
bool IsInside(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
          (folder == "/" || path[folder.size()] == '/'));
}

// "a.txt" -> "a(1).txt", "a" -> "a(1)"; the first number not yet taken.
std::string NumberedName(RemoteItem& folder, std::string_view name) {
  // A dot at the start is not an extension, so .profile becomes .profile(1); only the last dot
  // counts, so a.tar.gz becomes a.tar(1).gz.
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string stem(hasExtension ? name.substr(0, dot) : name);
  const std::string extension(hasExtension ? name.substr(dot) : "");
  for (int n = 1;; ++n) {
    std::string candidate = stem + "(" + std::to_string(n) + ")" + extension;
    if (Child(folder, candidate) == nullptr) {
      return candidate;
    }
  }
}

void CollectPaths(const RemoteItem& folder, const std::string& path,
                  std::vector<std::string>& out) {
  for (const RemoteItem& child : folder.children) {
    const std::string childPath = Join(path, child.name);
    // Lines use the form AddPathLine reads: a folder ends in a slash and a file carries :size.
    out.push_back(child.isDir ? childPath + "/" : childPath + ":" + std::to_string(child.size));
    if (child.isDir) {
      CollectPaths(child, childPath, out);
    }
  }
}

// Children are printed by name, two spaces of indent per level, folders with a trailing slash and
// files with their size in brackets.
void PrintItem(const RemoteItem& folder, int depth, std::string& out) {
  std::vector<const RemoteItem*> sorted;
  for (const RemoteItem& child : folder.children) {
    sorted.push_back(&child);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const RemoteItem* a, const RemoteItem* b) { return a->name < b->name; });
  for (const RemoteItem* child : sorted) {
    out += std::string(depth * 2, ' ') + child->name;
    out += child->isDir ? "/\n" : " (" + std::to_string(child->size) + ")\n";
    if (child->isDir) {
      PrintItem(*child, depth + 1, out);
    }
  }
}

const RemoteItem* FindIn(const RemoteItem& root, std::string_view path) {
  const RemoteItem* item = &root;
  for (const std::string& part : Split(path)) {
    // Child may rebuild the folder's index, hence the const_cast; a part under a file ends the
    // search with nullptr, and an empty path gives the root.
    item = item->isDir ? Child(const_cast<RemoteItem&>(*item), part) : nullptr;
    if (item == nullptr) {
      return nullptr;
    }
  }
  return item;
}

}  // namespace

// The root has no name and fsId 0, which FsId treats as having no id; ids and the clock start at
// the constants above.
RemoteTree::RemoteTree() : m_nextFsId(kFirstFsId), m_clock(kFirstClock) {
  m_root.name = "";
  m_root.isDir = true;
  m_root.fsId = 0;
}

RemoteTree RemoteTree::FromPaths(std::initializer_list<std::string> lines) {
  RemoteTree tree;
  for (const std::string& line : lines) {
    tree.AddPathLine(line);
  }
  return tree;
}

void RemoteTree::AddPathLine(std::string_view line) {
  // Strips one carriage return so that text with CRLF line ends reads the same.
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  if (line.empty()) {
    return;
  }
  if (line.back() == '/') {
    AddFolder(line);
    return;
  }
  // Only an all-digit suffix after the last colon is a size: a:12 is file a of 12 bytes, while a:b
  // and a: are files named as written, of size 0.
  const size_t colon = line.rfind(':');
  const std::string_view size = colon == std::string_view::npos ? "" : line.substr(colon + 1);
  const bool sized = !size.empty() && std::all_of(size.begin(), size.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
  if (sized) {
    AddFile(line.substr(0, colon), std::strtoll(std::string(size).c_str(), nullptr, 10));
  } else {
    AddFile(line, 0);
  }
}

// Gives one canonical form for comparing paths: a//b/ becomes /a/b and an empty path becomes /.
std::string RemoteTree::Normalise(std::string_view path) {
  std::string out = "/";
  for (const std::string& part : Split(path)) {
    out += part + "/";
  }
  if (out.size() > 1) {
    out.pop_back();
  }
  return out;
}

// Each item takes the next id, 7 above the last, and the next clock tick as both its times; a
// folder's size is set to 0.
RemoteItem RemoteTree::MakeItem(std::string name, bool isDir, int64_t size) {
  RemoteItem item;
  item.name = std::move(name);
  item.isDir = isDir;
  item.size = isDir ? 0 : size;
  item.fsId = m_nextFsId;
  m_nextFsId += kFsIdStep;
  item.mtime = item.ctime = ++m_clock;
  return item;
}

// Creates each missing folder along the path and counts a change only for those it makes; returns
// the id of the last folder, 0 for the root.
int64_t RemoteTree::AddFolder(std::string_view path) {
  RemoteItem* folder = &m_root;
  for (const std::string& part : Split(path)) {
    RemoteItem* child = Child(*folder, part);
    if (child == nullptr) {
      ++m_changes;
      child = &AddChild(*folder, MakeItem(part, true, 0));
    }
    folder = child;
  }
  return folder->fsId;
}

int64_t RemoteTree::AddFile(std::string_view path, int64_t size) {
  std::vector<std::string> parts = Split(path);
  if (parts.empty()) {
    return 0;
  }
  const std::string name = parts.back();
  parts.pop_back();
  std::string parent;
  for (const std::string& part : parts) {
    parent += "/" + part;
  }
  // The parent is looked up first and made, with its ancestors, when missing.
  RemoteItem* folder = FindItem(parent.empty() ? "/" : parent);
  if (folder == nullptr) {
    AddFolder(parent);
    folder = FindItem(parent);
  }
  // An existing item of that name is left as it is, even with another size, and its id returned.
  if (RemoteItem* existing = Child(*folder, name)) {
    return existing->fsId;
  }
  ++m_changes;
  return AddChild(*folder, MakeItem(name, false, size)).fsId;
}

const RemoteItem* RemoteTree::Find(std::string_view path) const {
  return FindIn(m_root, path);
}

RemoteItem* RemoteTree::FindItem(std::string_view path) {
  return const_cast<RemoteItem*>(FindIn(m_root, path));
}

std::optional<int64_t> RemoteTree::FsId(std::string_view path) const {
  const RemoteItem* item = Find(path);
  // The root gives no id.
  return item != nullptr && item != &m_root ? std::optional(item->fsId) : std::nullopt;
}

// Searches the whole tree depth first for the item with this id and returns its path, or nothing
// when none has it.
std::optional<std::string> RemoteTree::PathOf(int64_t fsId) const {
  std::optional<std::string> found;
  std::function<void(const RemoteItem&, const std::string&)> walk = [&](const RemoteItem& folder,
                                                                        const std::string& path) {
    for (const RemoteItem& child : folder.children) {
      const std::string childPath = Join(path, child.name);
      if (child.fsId == fsId) {
        found = childPath;
      } else if (child.isDir && !found) {
        walk(child, childPath);
      }
    }
  };
  walk(m_root, "/");
  return found;
}

// Splits off the last part into `name` and returns the folder that should hold it; nullptr for the
// root path or when that folder is missing or is a file. The child itself need not exist.
RemoteItem* RemoteTree::Parent(std::string_view path, std::string& name) {
  std::vector<std::string> parts = Split(path);
  if (parts.empty()) {
    return nullptr;
  }
  name = parts.back();
  parts.pop_back();
  std::string parent = "/";
  for (const std::string& part : parts) {
    parent = Join(parent, part);
  }
  RemoteItem* folder = FindItem(parent);
  return folder != nullptr && folder->isDir ? folder : nullptr;
}

// Checks in order: the item exists, the new name is valid, it differs (kResultUnchanged), and no
// sibling has it; only that last failure returns the caller's `conflictErrno`.
int RemoteTree::Rename(std::string_view path, std::string_view newName, int conflictErrno) {
  std::string name;
  RemoteItem* folder = Parent(path, name);
  RemoteItem* item = folder != nullptr ? Child(*folder, name) : nullptr;
  if (item == nullptr) {
    return kErrnoMissing;
  }
  if (!ValidName(newName)) {
    return kErrnoBadPath;
  }
  if (newName == item->name) {
    return kResultUnchanged;
  }
  if (Child(*folder, newName) != nullptr) {
    return conflictErrno;
  }
  ++m_changes;
  // Re-keys the index entry in place, so the item keeps its position among its siblings.
  ChildNames& names = Names(*folder);
  const auto named = names.byName.find(item->name);
  const auto at = named->second;
  names.byName.erase(named);
  item->name = std::string(newName);
  names.byName.emplace(item->name, at);
  return kErrnoOk;
}

// Removes the item together with everything below it.
int RemoteTree::Remove(std::string_view path) {
  std::string name;
  RemoteItem* folder = Parent(path, name);
  if (folder == nullptr || Child(*folder, name) == nullptr) {
    return kErrnoMissing;
  }
  ++m_changes;
  TakeChild(*folder, ChildAt(*folder, name));
  return kErrnoOk;
}

// Gives the item and its whole subtree new ids and times in pre-order, so a folder's id is lower
// than those of its children.
void RemoteTree::Renumber(RemoteItem& item) {
  item.fsId = m_nextFsId;
  m_nextFsId += kFsIdStep;
  item.mtime = item.ctime = ++m_clock;
  for (RemoteItem& child : item.children) {
    Renumber(child);
  }
}

// Returns the folder to put the item in, or nullptr when it is missing, is a file, the new name is
// invalid, or a folder would go into itself or below it, as /a into /a/b.
RemoteItem* RemoteTree::Destination(const RemoteItem& item, std::string_view source,
                                    std::string_view dest, std::string_view newName) {
  RemoteItem* target = FindItem(dest);
  if (target == nullptr || !target->isDir || !ValidName(newName) ||
      (item.isDir && IsInside(dest, source))) {
    return nullptr;
  }
  return target;
}

// The root cannot be copied. A taken name fails with kErrnoSameNameCopy unless `newCopy`, which
// takes the first free numbered name instead; the copy gets fresh ids and times throughout, and
// `madePath` receives its final path.
int RemoteTree::Copy(std::string_view path, std::string_view destDir, std::string_view newName,
                     bool newCopy, std::string* madePath) {
  const std::string source = Normalise(path);
  const std::string dest = Normalise(destDir);
  const RemoteItem* item = source == "/" ? nullptr : Find(source);
  if (item == nullptr) {
    return kErrnoMissing;
  }
  RemoteItem* target = Destination(*item, source, dest, newName);
  if (target == nullptr) {
    return kErrnoBadPath;
  }
  std::string name(newName);
  if (Child(*target, name) != nullptr) {
    if (!newCopy) {
      return kErrnoSameNameCopy;
    }
    name = NumberedName(*target, name);
  }
  ++m_changes;
  // The copy starts with empty indexes, built later against its own lists.
  RemoteItem copy = *item;
  copy.name = name;
  Renumber(copy);
  AddChild(*target, std::move(copy));
  if (madePath != nullptr) {
    *madePath = Join(dest, name);
  }
  return kErrnoOk;
}

// A move keeps the item's ids and times and puts it last among the target's children; moving onto
// its own place gives kResultOntoItself, and a taken name gives kErrnoNameTaken with no numbering.
int RemoteTree::Move(std::string_view path, std::string_view destDir, std::string_view newName) {
  const std::string source = Normalise(path);
  const std::string dest = Normalise(destDir);
  std::string name;
  RemoteItem* folder = Parent(source, name);
  RemoteItem* item = folder != nullptr ? Child(*folder, name) : nullptr;
  if (item == nullptr) {
    return kErrnoMissing;
  }
  RemoteItem* target = Destination(*item, source, dest, newName);
  if (target == nullptr) {
    return kErrnoBadPath;
  }
  if (target == folder && newName == name) {
    return kResultOntoItself;
  }
  if (Child(*target, newName) != nullptr) {
    return kErrnoNameTaken;
  }
  ++m_changes;
  // Items keep their addresses while others come and go: `target` stays.
  RemoteItem moved = TakeChild(*folder, ChildAt(*folder, name));
  moved.name = std::string(newName);
  AddChild(*target, std::move(moved));
  return kErrnoOk;
}

// Unlike AddFolder, the parent must already exist; an existing child of that name, file or folder,
// fails with kErrnoNameTaken.
int RemoteTree::CreateFolder(std::string_view path, int64_t* fsId) {
  std::string name;
  RemoteItem* folder = Parent(Normalise(path), name);
  if (folder == nullptr) {
    return kErrnoMissing;
  }
  if (Child(*folder, name) != nullptr) {
    return kErrnoNameTaken;
  }
  ++m_changes;
  const RemoteItem& made = AddChild(*folder, MakeItem(name, true, 0));
  if (fsId != nullptr) {
    *fsId = made.fsId;
  }
  return kErrnoOk;
}

// Keeps one sorted listing and reuses it while folder, order, direction, filter and change count
// all match; a call with another key replaces it, and with it the pointer handed out before.
const RemoteTree::SortedListing* RemoteTree::Sorted(const std::string& folderPath,
                                                    std::string_view order, bool desc,
                                                    bool foldersOnly) const {
  const std::optional<SortedListing>& last = m_listing.listing;
  if (last && last->changes == m_changes && last->folderPath == folderPath &&
      last->order == order && last->desc == desc && last->foldersOnly == foldersOnly) {
    return &*last;
  }
  const RemoteItem* folder = Find(folderPath);
  if (folder == nullptr || !folder->isDir) {
    return nullptr;
  }
  SortedListing sorted{folderPath, std::string(order), desc, foldersOnly, m_changes, {}};
  std::vector<const RemoteItem*>& items = sorted.items;
  for (const RemoteItem& child : folder->children) {
    if (child.isDir || !foldersOnly) {
      items.push_back(&child);
    }
  }
  const bool byTime = order == "time";
  // Folders come before files in both directions; within each group, time order compares mtime
  // with fsId breaking ties, and any order other than time sorts by name.
  std::sort(items.begin(), items.end(), [&](const RemoteItem* a, const RemoteItem* b) {
    if (a->isDir != b->isDir) {
      return a->isDir;
    }
    const bool less = byTime ? (a->mtime != b->mtime ? a->mtime < b->mtime : a->fsId < b->fsId)
                             : a->name < b->name;
    const bool greater = byTime ? (a->mtime != b->mtime ? a->mtime > b->mtime : a->fsId > b->fsId)
                                : a->name > b->name;
    return desc ? greater : less;
  });
  m_listing.listing = std::move(sorted);
  return &*m_listing.listing;
}

std::optional<std::vector<ListedItem>> RemoteTree::List(std::string_view dir,
                                                        std::string_view order, bool desc,
                                                        bool foldersOnly) const {
  // A count of the largest size_t takes every item from the first.
  return ListPage(dir, order, desc, foldersOnly, 0, static_cast<size_t>(-1));
}

std::optional<std::vector<ListedItem>> RemoteTree::ListPage(std::string_view dir,
                                                            std::string_view order, bool desc,
                                                            bool foldersOnly, size_t first,
                                                            size_t count) const {
  const std::string folderPath = Normalise(dir);
  const SortedListing* sorted = Sorted(folderPath, order, desc, foldersOnly);
  if (sorted == nullptr) {
    return std::nullopt;
  }
  std::vector<ListedItem> listed;
  // A `first` beyond the end gives an empty page, not nullopt; nullopt means the folder is missing
  // or is a file.
  for (size_t i = first; i < sorted->items.size() && i - first < count; ++i) {
    listed.push_back({Join(folderPath, sorted->items[i]->name), sorted->items[i]});
  }
  return listed;
}

// Sums sizes over the whole tree; folders made by MakeItem have size 0 and add nothing.
int64_t RemoteTree::UsedBytes() const {
  int64_t total = 0;
  std::function<void(const RemoteItem&)> walk = [&](const RemoteItem& item) {
    total += item.size;
    for (const RemoteItem& child : item.children) {
      walk(child);
    }
  };
  walk(m_root);
  return total;
}

std::vector<std::string> RemoteTree::Paths() const {
  std::vector<std::string> paths;
  CollectPaths(m_root, "/", paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string RemoteTree::Print() const {
  std::string out = "/\n";
  PrintItem(m_root, 1, out);
  return out;
}

// Trees are equal when their sorted path lines match, so names, kinds and file sizes count while
// ids, times and child order do not.
bool RemoteTree::operator==(const RemoteTree& other) const {
  return Paths() == other.Paths();
}

// The printer googletest uses for a tree in failure messages; the leading newline starts the tree
// on its own line.
void PrintTo(const RemoteTree& tree, std::ostream* out) {
  *out << "\n" << tree.Print();
}

std::ostream& operator<<(std::ostream& out, const RemoteTree& tree) {
  return out << tree.Print();
}
