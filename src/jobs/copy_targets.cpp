/*
 * Gathers the folders of a copy's destination as copy targets by walking the drive's folder tree
 * breadth first, one listed level at a time, through the service's paged folder listing.
 * CollectCopyTargets lists the destination, turns each listed folder into a CopyTarget unless it
 * lies within a copy source, and queues the non-empty ones for the next level. A folder that
 * cannot be listed is booked as a copy failure, and every loop ends early on the stop flag and
 * waits while the job is paused. PassesCopyKeywordFilter and CopyTargetName then let the job judge
 * each target by its last name part.
 */
#include "jobs/copy_targets.h"

#include "data/json_document.h"
#include "foundation/blank_lines.h"
#include "foundation/message_box.h"
#include "foundation/random_values.h"
#include "foundation/shared_locks.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "jobs/copy_job_state.h"
#include "jobs/copy_request.h"
#include "jobs/keyword_entries.h"
#include "jobs/name_legalisation.h"
#include "jobs/rename_rule_options.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "web/folder_listing.h"
#include "web/http_request.h"
#include "web/remote_name_text.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_wait_line.h"
#include "web/unanswered_sends.h"

namespace {

// Page size matches the listing's num=100; a page shorter than it is the last.
constexpr int kListingAttempts = 10;
constexpr int kListingRetryWaitMs = 300;
constexpr int kListingTimeoutSeconds = 5;
constexpr int kPageSize = 100;
constexpr int kTargetWaitMs = 10;
constexpr int kFolderWaitMs = 50;

std::string ListingUrl(const std::string& encodedFolder, int page, const std::string& logId) {
  return ServiceUrl(
      "/api/list?channel=chunlei&clienttype=0&web=1&app_id=250528&showempty=0&dp-logid=" +
      MakeRandomLogId() + "&logId=" + logId + "&order=time&desc=1&dir=" + encodedFolder +
      "&num=100&page=" + std::to_string(page) + "&folder=1");
}

void Wait(int ms) {
  WaitPumpingMessages(ms, kWaitMilliseconds, CopyStopRequested);
}

// A listed path as UTF-8 bytes: escapes of the reply decoded.
std::string Utf8PathOf(const std::string& listedPath) {
  return Utf16ToUtf8(DecodeUnicodeEscapes(RestoreEncodedPunctuation(listedPath)));
}

// A source as a UTF-8 path without trailing slashes ("" for the root).
std::vector<std::string> Utf8Sources(const TextArray& sources) {
  std::vector<std::string> paths;
  for (const std::string& source : sources) {
    std::string path = RemoteNameUtf8(source);
    // Trailing slashes are cut so "/a/b/" and "/a/b" compare alike; a source of "/" becomes "",
    // the root.
    while (!path.empty() && path.back() == '/') {
      path.pop_back();
    }
    paths.push_back(path);
  }
  return paths;
}

bool IsWithinASource(const std::string& utf8Path, const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    // A path is within a source when it equals it or continues it after a slash: for source
    // "/a/b", "/a/b/c" is within but "/a/bc" is not. The root source "" holds every listed path,
    // since each starts with "/".
    if (utf8Path == source ||
        (utf8Path.size() > source.size() && utf8Path.compare(0, source.size(), source) == 0 &&
         utf8Path[source.size()] == '/')) {
      return true;
    }
  }
  return false;
}

void ShowCollectedCount(size_t count) {
  ShowStatusText("正在初始化子目录数据，已获取待复制目录数量：" + std::to_string(count));
}

// Lists one folder; a folder that cannot be listed is booked as a failure.
std::vector<SubfolderEntry> ListOrBook(const AccountSession& session,
                                       const std::string& encodedFolder, const std::string& stamp) {
  std::vector<SubfolderEntry> entries;
  std::string reply;
  // Entries of pages listed before the failing one stay in `entries` and are still returned and
  // used.
  if (!ListSubfolders(session, encodedFolder, entries, &reply)) {
    BookCopyFailure(session, stamp,
                    "获取子目录失败：" + RemoteNameFromEncoded(encodedFolder) + "----->ret：" +
                        ReplyInLog(RemoveBlankLines(reply)) + "\r\n\r\n");
  }
  return entries;
}

// Turns the entries of one folder into targets; the ones to descend into go
// to `next`.
void AddTargets(const std::vector<SubfolderEntry>& entries, const std::vector<std::string>& sources,
                std::vector<CopyTarget>& targets, std::vector<std::string>* next) {
  for (const SubfolderEntry& entry : entries) {
    if (CopyStopRequested()) {
      return;
    }
    WaitWhileCopyPaused();
    const std::string utf8Path = Utf8PathOf(entry.path);
    // Skipping folders inside a source keeps the copy from landing in its own source or in a
    // folder it creates.
    if (IsWithinASource(utf8Path, sources)) {
      continue;
    }
    const std::string path = UrlEncodeBytes(utf8Path);
    // Any dir_empty other than "0", a missing one too, counts as empty, so the folder is not
    // listed further.
    const bool empty = entry.dirEmpty != "0";
    targets.push_back({path, empty ? "1" : "0"});
    if (!empty && next != nullptr) {
      next->push_back(path);
    }
    Wait(kTargetWaitMs);
  }
}

}  // namespace

bool ListSubfolders(const AccountSession& session, const std::string& encodedFolder,
                    std::vector<SubfolderEntry>& entries, std::string* lastReply) {
  entries.clear();
  const ServiceWaitLine waitLine;
  const std::string logId = MakeLogIdFromCookies(session.cookies);
  // Pages are read until one holds fewer than kPageSize entries; with exactly 100 folders a
  // further, empty page is asked for.
  for (int page = 1;; ++page) {
    std::string reply;
    // Only listings that reached the service count: a connection refused or
    // not resolved is waited out, so an outage leaves no folder unlisted.
    for (int attempts = 0; attempts < kListingAttempts;) {
      // A stop counts as success, so the caller books no failure for a listing cut short.
      if (CopyStopRequested()) {
        return true;
      }
      std::string cookies = session.cookies;
      std::string headers = FillRequestHeaderTemplate(0);
      int status = 0;
      bool sent = false;
      reply = SendHttpRequest(ListingUrl(encodedFolder, page, logId),
                              {.cookies = &cookies,
                               .headers = &headers,
                               .status = &status,
                               .timeoutSeconds = kListingTimeoutSeconds,
                               .stopFlag = &g_copyStopRequested,
                               .requestSent = &sent});
      // Any reply naming errno ends the retries, an error one too; only an error-free answer is
      // parsed below.
      if (ReplyHolds(reply, "errno")) {
        break;
      }
      // Tries that never reached the service are repeated without using up one of the
      // kListingAttempts.
      if (!RequestReachedService(status, sent, CopyStopRequested)) {
        continue;
      }
      ++attempts;
      Wait(kListingRetryWaitMs);
    }
    if (!ReplyHolds(reply, "{\"errno\":0,")) {
      if (lastReply != nullptr) {
        *lastReply = reply;
      }
      // Returns false, with the last reply for the log, unless the failure came from a stop.
      return CopyStopRequested();
    }
    JsonDocument listing;
    ParseListingReply(listing, reply);
    const int count = listing.GetCount("list");
    for (int k = 0; k < count; ++k) {
      const std::string at = "list[" + std::to_string(k) + "].";
      entries.push_back({listing.GetText(at + "path"), listing.GetText(at + "dir_empty")});
    }
    if (count < kPageSize) {
      return true;
    }
  }
}

void CollectCopyTargets(const AccountSession& session, const TextArray& sources,
                        const std::string& encodedDestination, const std::string& stamp,
                        std::vector<CopyTarget>& targets) {
  const std::vector<std::string> sourcePaths = Utf8Sources(sources);
  std::vector<std::string> level;
  AddTargets(ListOrBook(session, encodedDestination, stamp), sourcePaths, targets, &level);
  ShowCollectedCount(targets.size());
  // With the first-level option only the destination's direct subfolders become targets.
  if (GetControlStore().Checked(kCopyFirstLevelRadio)) {
    return;
  }
  // Each pass lists every folder of one depth; their non-empty subfolders form the next pass,
  // until a level has none.
  while (!level.empty()) {
    if (CopyStopRequested()) {
      return;
    }
    WaitWhileCopyPaused();
    std::vector<std::string> next;
    for (const std::string& folder : level) {
      if (CopyStopRequested()) {
        return;
      }
      AddTargets(ListOrBook(session, folder, stamp), sourcePaths, targets, &next);
      ShowCollectedCount(targets.size());
      Wait(kFolderWaitMs);
    }
    level = std::move(next);
  }
}

bool PassesCopyKeywordFilter(const std::u16string& name) {
  const ControlStore& store = GetControlStore();
  // The exclude rule is checked first and, when ticked, decides alone; the include rule is read
  // only when exclude is off.
  if (store.Checked(kExcludeRuleBox)) {
    return !HoldsAnyKeyword(name, KeywordUnitEntries(store.Text(kExcludeKeywordsEdit)));
  }
  if (store.Checked(kIncludeRuleBox)) {
    const std::vector<std::u16string> keywords =
        KeywordUnitEntries(store.Text(kIncludeKeywordsEdit));
    // An include rule with no keywords lets every name pass.
    return keywords.empty() || HoldsAnyKeyword(name, keywords);
  }
  return true;
}

std::u16string CopyTargetName(const CopyTarget& target) {
  // The target path is percent-decoded as UTF-8 and its part after the last slash returned:
  // "%2Fa%2Fb" gives "b"; a path without a slash is returned whole.
  const std::u16string path = DecodeToUtf16(UrlDecodeText(target.path, false), kCodePageUtf8);
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
