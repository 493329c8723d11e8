/*
 * Renames, deletes by keyword and numbers the items of a remote folder and, unless the
 * no-subfolders radio is selected, of every folder below it, depth first. A FolderTraversal reads
 * every listing page of its folder, then hands each entry to ProcessEntry, which either deletes it
 * by keyword or steps a number counter, builds the new name and renames it through
 * RenameListedItem. In recursive mode a sub-folder gets its own FolderTraversal before it is
 * renamed itself. A false result at any level, from the stop flag, unwinds every level above it.
 */
#include "jobs/folder_traversal.h"

#include <vector>

#include "data/json_document.h"
#include "data/json_node.h"
#include "foundation/message_box.h"
#include "foundation/shared_locks.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "jobs/keyword_entries.h"
#include "jobs/name_legalisation.h"
#include "jobs/number_prefix_counter.h"
#include "jobs/rename_rules.h"
#include "jobs/rename_status_lines.h"
#include "jobs/rename_task_controls.h"
#include "platform/control_store.h"
#include "web/delete_paths.h"
#include "web/folder_listing.h"
#include "web/remote_name_text.h"
#include "web/rename_counters.h"
#include "web/rename_item.h"
#include "web/rename_task_state.h"
#include "web/service_wait_line.h"

namespace {

struct ListedEntry {
  std::string name;  // server_filename as received
  std::string fsId;
  std::string path;  // path as received
  bool isFolder = false;
};

// The form a new name is built from: the raw (backslash-u) path with the
// escaped variant, or the decoded path with the plain one.
struct NameForm {
  std::string path;
  int variant = kPlainNameVariant;
};

bool Checked(const char* name) {
  return GetControlStore().Checked(name);
}

// Read from the control store at each call, so a radio changed during a run counts for the next
// item.
bool RenamesFolders() {
  return Checked(kModifyAllRadio) || Checked(kModifyFoldersOnlyRadio);
}

bool RenamesFiles() {
  return Checked(kModifyAllRadio) || Checked(kModifyFilesOnlyRadio);
}

// The part after the last "/" ("/" is never a trail byte of code page 936).
std::string LastLevel(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both deleted and renamed entries are counted; the lock keeps the increment and the progress line
// it shows together across threads.
void CountProcessed() {
  std::lock_guard lock(g_counterLock);
  ++g_processedCount;
  ShowStatusText(TraversalProgressLine());
}

// One folder level of a traversal. Its counters number this level's folders and files separately,
// and a sub-folder's traversal starts its own counters again from the prefix box.
class FolderTraversal {
 public:
  FolderTraversal(const AccountSession& session, std::string folderPath)
      : m_session(session), m_folderPath(std::move(folderPath)) {}

  // False when the stop flag ended it.
  bool Run();

 private:
  std::vector<ListedEntry> ListAllPages(bool& stopped) const;
  bool ProcessEntry(const ListedEntry& entry);
  bool DeletedByKeyword(const ListedEntry& entry, const std::string& decodedPath) const;
  static std::string NewName(const NameForm& form, const std::string& number, int folderFlag);

  const AccountSession& m_session;
  const std::string m_folderPath;
  std::string m_folderNumber;
  std::string m_fileNumber;
};

bool FolderTraversal::Run() {
  if (m_folderPath.empty()) {
    return true;
  }
  // An empty prefix box starts both counters at "000"; each counter is stepped before it is used,
  // so the first number is StepNumberPrefix of the start value.
  const std::string start = GetControlStore().Text(kNumberPrefixEdit);
  m_folderNumber = m_fileNumber = start.empty() ? "000" : start;
  bool stopped = false;
  const ServiceWaitLine waitLine;
  // Every page is read before the first entry is processed, so the listing is taken before this
  // level renames or deletes anything.
  const std::vector<ListedEntry> entries = ListAllPages(stopped);
  if (stopped) {
    return false;
  }
  for (const ListedEntry& entry : entries) {
    if (RenameStopRequested() || !ProcessEntry(entry)) {
      return false;
    }
    PumpMessages();
  }
  return true;
}

std::vector<ListedEntry> FolderTraversal::ListAllPages(bool& stopped) const {
  std::vector<ListedEntry> entries;
  const std::string listedPath = RestoreEncodedPunctuation(m_folderPath);
  for (int page = 1;; ++page) {
    if (RenameStopRequested()) {
      stopped = true;
      return entries;
    }
    const std::string reply = FetchFolderListPage(m_session, listedPath, 0, page);
    if (reply.empty()) {
      return entries;  // given up on (and reported): the pages read so far stand
    }
    JsonDocument document;
    ParseListingReply(document, reply);
    const int count = document.GetCount("list");
    for (int i = 0; i < count; ++i) {
      const JsonNode listed = document.GetElement("list", i);
      entries.push_back({listed.GetText("server_filename"), listed.GetText("fs_id"),
                         listed.GetText("path"), listed.GetText("isdir") == "1"});
    }
    PumpMessages();
    // A page shorter than kTraversalPageSize is the last. When the entry count is an exact
    // multiple of it, one more page is requested, and its shorter count ends the loop.
    if (count < kTraversalPageSize) {
      return entries;
    }
  }
}

// The keyword is searched in the name as the service holds it, so only a
// name that holds every character of the keyword is deleted.
bool FolderTraversal::DeletedByKeyword(const ListedEntry& entry,
                                       const std::string& decodedPath) const {
  const char* box = entry.isFolder ? kDeleteFoldersBox : kDeleteFilesBox;
  const char* edit = entry.isFolder ? kDeleteFoldersKeywordsEdit : kDeleteFilesKeywordsEdit;
  // With the box unticked nothing of this kind is deleted.
  if (!Checked(box)) {
    return false;
  }
  // An empty box or no keyword match leaves the entry to be renamed.
  if (!HoldsAnyKeyword(RemoteNameUnits(entry.name),
                       KeywordUnitEntries(GetControlStore().Text(edit)))) {
    PumpMessages();
    return false;
  }
  // A deleted entry uses no number, because ProcessEntry steps its counter only after this returns
  // false.
  CountProcessed();
  // When the decoded path holds "?", the encoding is built from the raw listed path instead: its
  // backslash-u escapes are turned into UTF-8 with surrogates kept.
  const std::string encoded =
      FindText(decodedPath, "?") != -1
          ? UrlEncodeUnreserved(Utf16ToUtf8KeepingSurrogates(DecodeUnicodeEscapes(entry.path)))
          : UrlEncodeText(decodedPath);
  DeleteRemotePaths(m_session, {JsonEscapeEncodedText(encoded)});
  return true;
}

std::string FolderTraversal::NewName(const NameForm& form, const std::string& number,
                                     int folderFlag) {
  // The new name is built from the last level only, and LegalNewName gets the old name alongside
  // the rule result.
  const std::string listed = LastLevel(form.path);
  return RestoreEncodedPunctuation(
      LegalNewName(listed, BuildNewName(listed, 1, 0, folderFlag, number, form.variant)));
}

bool FolderTraversal::ProcessEntry(const ListedEntry& entry) {
  const std::string decodedPath = DecodeListedText(entry.path);
  if (DeletedByKeyword(entry, decodedPath)) {
    return true;
  }
  std::string& counter = entry.isFolder ? m_folderNumber : m_fileNumber;
  counter = StepNumberPrefix(counter);
  const std::string number = counter;
  // A folder's number is stepped before this stop check, so it is taken even when the stop then
  // ends the traversal.
  if (entry.isFolder && RenameStopRequested()) {
    return false;
  }
  // For example, "/a/b-c" holds "-", so it is renamed through the raw listed path with the escaped
  // variant, while "/a/bc" uses the decoded path and the plain variant.
  const bool escaped = NeedsEscapedForm(decodedPath);
  const NameForm form = escaped ? NameForm{entry.path, kEscapedNameVariant}
                                : NameForm{decodedPath, kPlainNameVariant};
  const int folderFlag = entry.isFolder ? 1 : 0;
  const std::string newName = NewName(form, number, folderFlag);
  CountProcessed();
  if (!entry.isFolder) {
    if (RenamesFiles()) {
      RenameListedItem(m_session, form.path, newName, 0, entry.fsId);
    }
    return true;
  }
  // With this radio a folder is renamed like a file and never entered.
  if (Checked(kNoSubfoldersRadio)) {
    if (RenamesFolders()) {
      RenameListedItem(m_session, form.path, newName, 1, entry.fsId);
    }
    return true;
  }
  // The contents are processed under the folder's old path before the folder itself is renamed, so
  // the paths the sub-traversal lists and renames still exist.
  if (!FolderTraversal(m_session, form.path).Run()) {
    return false;
  }
  // In this mode, folders directly under "/" are descended into but not renamed.
  if (m_folderPath != "/" && RenamesFolders()) {
    RenameListedItem(m_session, form.path, NewName(form, number, 1), 1, entry.fsId);
  }
  return true;
}

}  // namespace

// Any of these marks in the decoded path selects the raw, escaped form for building and sending
// the name.
bool NeedsEscapedForm(const std::string& decodedPath) {
  for (const char* mark : {"?", "'", "+", "-", "\\u"}) {
    if (FindText(decodedPath, mark) != -1) {
      return true;
    }
  }
  return false;
}

// Plain ASCII is returned as listed. Anything else has its backslash-u escapes decoded and is
// converted from UTF-16 to text.
std::string DecodeListedText(const std::string& listed) {
  return IsPlainAsciiText(listed) ? listed : Utf16ToText(DecodeUnicodeEscapes(listed));
}

void ProcessRemoteFolder(const AccountSession& session, const std::string& folderPath) {
  FolderTraversal(session, folderPath).Run();
}

void RenameListedItem(const AccountSession& session, const std::string& oldPath,
                      const std::string& newName, int folderFlag, const std::string& fsId) {
  const std::string oldName = LastLevel(oldPath);
  // For a raw path the names are compared as listed: an equal length and a match at the first
  // position mean the name is unchanged, so nothing is sent.
  if (FindText(oldPath, "\\u") != -1) {
    if (oldName.size() == newName.size() && FindText(oldName, newName, 1, true) == 1) {
      return;
    }
  } else if (DecodeListedText(oldName) == newName) {
    return;
  }
  // Only folder flags 1 and 0 can send, each gated by its own radio; any other value sends
  // nothing.
  const bool send = folderFlag == 1 ? RenamesFolders() : folderFlag == 0 && RenamesFiles();
  if (!send) {
    return;
  }
  std::string path = oldPath;
  std::string name = newName;
  RenameRemoteItem(session, path, name, folderFlag == 1, fsId);
}
