/*
 * Applies the delete and rename rules to each collected row one at a time, walking a single cache
 * query deepest level first. For every row, Run asks DeletedByKeyword first, and only a row it did
 * not delete goes on to Rename, which builds the new name and sends it when the modify radio
 * covers that kind. m_numbers is shared by all rows, so level numbering continues through the
 * whole walk. A stop skips the summary line, the cleared batch panel and EndPrefetchCache.
 */
#include "jobs/apply_changes_per_item.h"

#include <mutex>

#include "foundation/message_box.h"
#include "foundation/shared_locks.h"
#include "foundation/text_search.h"
#include "foundation/waits.h"
#include "jobs/cache_item_rows.h"
#include "jobs/folder_traversal.h"
#include "jobs/keyword_entries.h"
#include "jobs/name_legalisation.h"
#include "jobs/prefetch_run.h"
#include "jobs/rename_rules.h"
#include "jobs/rename_status_lines.h"
#include "jobs/rename_task_controls.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "web/delete_paths.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_counters.h"
#include "web/rename_task_state.h"

namespace {

// Every row, deepest level first, so that a folder's entries come before it.
constexpr const char* kAllRowsSql = "select * from list where id>0  order by lowernum desc";

bool Checked(const char* name) {
  return GetControlStore().Checked(name);
}

class PerItemApply {
 public:
  explicit PerItemApply(const AccountSession& session) : m_session(session) {}

  void Run();

 private:
  bool DeletedByKeyword(const CachedItem& item) const;
  void Rename(const CachedItem& item);

  const AccountSession& m_session;
  LevelNumberPrefix m_numbers;
};

// The item is deleted when its name, as the service holds it, holds a delete
// keyword of its kind.
bool PerItemApply::DeletedByKeyword(const CachedItem& item) const {
  // Only kind "0" counts as a file here; any other kind is checked against the folder box and
  // keywords.
  const bool file = item.kind == "0";
  if (!Checked(file ? kDeleteFilesBox : kDeleteFoldersBox)) {
    return false;
  }
  const std::string box =
      GetControlStore().Text(file ? kDeleteFilesKeywordsEdit : kDeleteFoldersKeywordsEdit);
  // With no matching keyword, events are pumped and false is returned, so the caller renames the
  // row instead.
  if (!HoldsAnyKeyword(RemoteNameUnits(item.escapedName), KeywordUnitEntries(box))) {
    PumpMessages();
    return false;
  }
  {
    // The count and the progress line are updated under g_counterLock, so the line shows one
    // consistent state.
    std::lock_guard lock(g_counterLock);
    ++g_processedCount;
    ShowStatusText(TraversalProgressLine());
  }
  // Each match sends its own one-path delete, and the row counts as deleted whatever the outcome,
  // so it is never renamed.
  DeleteRemotePaths(m_session, {EncodeRemoteJsonText(item.path, false)});
  return true;
}

void PerItemApply::Rename(const CachedItem& item) {
  // A number is taken for every row reaching Rename, even one the modify radio later keeps from
  // being sent.
  const std::string number = m_numbers.Take(item.level);
  const int folderFlag = item.kind == "1" ? 1 : 0;
  // Only the escaped route passes the name through LegalNewName and RestoreEncodedPunctuation; the
  // plain route sends the built name as it is.
  const std::string newName =
      item.escaped ? RestoreEncodedPunctuation(LegalNewName(
                         item.escapedName, BuildNewName(item.escapedName, 1, 0, folderFlag, number,
                                                        kEscapedNameVariant)))
                   : BuildNewName(item.plainName, 1, 0, folderFlag, number, kPlainNameVariant);
  {
    std::lock_guard lock(g_counterLock);
    ++g_processedCount;
    ShowStatusText(CollectedProgressLine());
  }
  const bool all = Checked(kModifyAllRadio);
  const bool wanted = folderFlag == 1 ? all || Checked(kModifyFoldersOnlyRadio)
                                      : all || Checked(kModifyFilesOnlyRadio);
  if (wanted) {
    // The plain route names the item by its decoded path, so that the
    // unchanged test compares the plain name exactly, as the new name was
    // built from it.
    const std::string path = item.escaped ? item.path : DecodeListedText(item.path);
    RenameListedItem(m_session, path, newName, folderFlag, item.fsId);
  }
}

void PerItemApply::Run() {
  // The stop is tested before preparation, so a stop returns quietly, and only a failed
  // preparation shows the box.
  CacheQuery query = OpenCacheQuery(kAllRowsSql);
  if (query.stopped) {
    return;
  }
  if (!query.prepared) {
    ShowPlainMessageBox("查询采集结果数据库失败。");
    return;
  }
  // kEnd leaves the loop early and still reaches the summary; kStopped returns without it.
  for (int i = 1; i <= query.rowCount; ++i) {
    CachedItem item;
    const RowStep step = NextCachedItem(query, item);
    if (step == RowStep::kStopped) {
      return;
    }
    if (step == RowStep::kEnd) {
      break;
    }
    if (!DeletedByKeyword(item)) {
      Rename(item);
      PumpMessages();
    }
  }
  FinishCacheQuery(query);
  ShowStatusText(PerItemSummaryLine());
  GetDesktop().SetStatusPanel(kBatchStatusPanel, "");
  EndPrefetchCache();
}

}  // namespace

void ApplyChangesPerItem(const AccountSession& session, int runNumber) {
  const RunThreadScope scope(runNumber);
  if (!scope.Live()) {
    return;
  }
  PerItemApply(session).Run();
}
