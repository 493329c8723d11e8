/*
 * Builds a rename task's selection from the folder tree's item list. Each ticked item that is not
 * removed gets an escaped remote path, found by climbing parent links up to the root. The first
 * items also get a UTF-16 confirmation line. Items are found by index with a binary search, so the
 * list must be in ascending index order.
 */
#include "jobs/rename_selection.h"

#include <algorithm>

#include "foundation/text_encodings.h"
#include "foundation/unicode_notation.h"
#include "foundation/waits.h"
#include "platform/code_page_codec.h"

namespace {

// The item of `index`, or null when it does not exist.
const FolderTreeItem* Find(const FolderTreeItemList& items, int index) {
  // The search relies on ascending index order. If indices repeat, the first item with that index
  // is returned.
  const auto found = std::lower_bound(
      items.begin(), items.end(), index,
      [](const std::pair<int, FolderTreeItem>& entry, int wanted) { return entry.first < wanted; });
  return found != items.end() && found->first == index ? &found->second : nullptr;
}

}  // namespace

std::string EscapedTreeName(const FolderTreeItem& item) {
  return EscapeToUnicodeNotation(item.textUtf16, true, true);
}

std::string EscapedTreePath(const FolderTreeItemList& items, int index) {
  std::vector<const FolderTreeItem*> levels;
  // A parent chain never holds more levels than the tree has items; the bound
  // also ends a chain that loops.
  for (const FolderTreeItem* at = Find(items, index); at != nullptr && levels.size() < items.size();
       at = Find(items, at->parent)) {
    // The root ends the climb without adding its own name, so a child of the root gets "/name" and
    // the root itself gives "".
    if (at->data == kRootItemData) {
      break;
    }
    levels.push_back(at);
  }
  std::string path;
  // The levels were gathered from the item upward, so they are read in reverse. For C under B
  // under A (A being the root's child), the path is "/A/B/C".
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    path += "/" + EscapedTreeName(**level);
  }
  return path;
}

RenameSelection CollectRenameSelection(const FolderTreeItemList& items, bool tickedItemsMode) {
  RenameSelection selection;
  int confirmationLines = 0;
  for (const auto& [index, item] : items) {
    if (item.removed || !item.checked) {
      continue;
    }
    if (item.data == kRootItemData) {
      selection.rootTicked = true;
      continue;
    }
    const char* kind = item.data == kFolderItemData ? kFolderKindWord
                       : item.data == kFileItemData ? kFileKindWord
                                                    : nullptr;
    // Outside ticked-items mode only folders become entries. Items that are neither a folder nor a
    // file are skipped in both modes.
    if (kind == nullptr || (!tickedItemsMode && item.data != kFolderItemData)) {
      continue;
    }
    const std::string path = EscapedTreePath(items, index);
    selection.entries.push_back(tickedItemsMode ? kind + path : path);
    // Entries keep being added after the twentieth line. The lines count ticked items before
    // duplicates are removed.
    if (confirmationLines < kConfirmationLineLimit) {
      ++confirmationLines;
      selection.confirmation +=
          DecodeToUtf16(std::string(tickedItemsMode ? kind : kFolderKindWord) + "：",
                        kCodePageLocal) +
          LeBytesToUtf16(CutUtf16AtNul(item.textUtf16)) + u"\r\n";
    }
    PumpMessages();
  }
  RemoveDuplicates(selection.entries);
  return selection;
}
