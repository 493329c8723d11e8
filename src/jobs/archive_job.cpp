#include "jobs/archive_job.h"

#include <mutex>
#include <vector>

#include "data/json_document.h"
#include "foundation/date_time.h"
#include "foundation/error_log.h"
#include "foundation/message_box.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_job_state.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "web/folder_listing.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/remote_tree_paths.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_wait_line.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kListingTimeoutSeconds = 5;
constexpr int kPageSize = 100;
constexpr int kTargetTestAttempts = 10;
constexpr const char* kGoneText = "当前目录已不存在（已被删除或改名或有乱码），需要重新刷新。";

std::mutex s_reloadMutex;
ThreadHandle s_lastReload;

// One file of the folder as the listing names it (backslash-u escapes kept).
struct ListedFile {
  std::string rawName;
};

std::string ListingUrl(const ListingSortOrder& sort, int page, const std::string& encodedDir) {
  return ServiceUrl("/api/list?order=" + sort.order + "&desc=" + sort.desc +
                    "&showempty=0&web=1&page=" + std::to_string(page) +
                    "&num=100&dir=" + encodedDir +
                    "&t=0.9874196068828893&channel=chunlei&web=1&app_id=250528&bdstoken="
                    "&clienttype=0");
}

std::string Get(const AccountSession& session, const std::string& url) {
  std::string cookies = session.cookies;
  return SendHttpRequest(url, {.cookies = &cookies, .timeoutSeconds = kListingTimeoutSeconds});
}

void ReloadRootFolder() {
  ThreadHandle reload =
      StartThreadWithTexts([](int, const std::string&, const std::string&, const std::string&,
                              const std::string&) { LoadRootFolderTree(); });
  std::lock_guard lock(s_reloadMutex);
  s_lastReload = reload;
}

// Every file of the folder, page after page; false after a failed page
// (already reported).
bool ReadFolderFiles(const AccountSession& session, const std::string& folder,
                     const ListingSortOrder& sort, std::vector<ListedFile>& files) {
  for (int page = 1;; ++page) {
    const std::string reply = Get(session, ListingUrl(sort, page, EncodeRemoteQueryValue(folder)));
    if (!ReplyHolds(reply, "{\"errno\":0,")) {
      ShowStatusText("获取目录列表失败，请重试");
      if (ReplyHolds(reply, "{\"errno\":-9,\"request_id")) {
        ShowStatusText(kGoneText);
        ShowPlainMessageBox(kGoneText);
        ReloadRootFolder();
      }
      return false;
    }
    ShowStatusText("获取成功，开始归档处理。");
    JsonDocument listing;
    ParseListingReply(listing, reply);
    const int count = listing.GetCount("list");
    for (int k = 0; k < count; ++k) {
      const std::string at = "list[" + std::to_string(k) + "].";
      if (listing.GetText(at + "isdir") == "0") {
        files.push_back({listing.GetText(at + "server_filename")});
      }
    }
    PumpMessages();
    if (count < kPageSize) {
      return true;
    }
  }
}

struct ArchiveCounts {
  int archived = 0;
  int failed = 0;
  int unknown = 0;  // moves of unknown outcome, in the "_未知状态_" log
};

std::string CountsText(const ArchiveCounts& counts) {
  return "归档成功数量：" + std::to_string(counts.archived) + "   归档失败数量：" +
         std::to_string(counts.failed) + UnknownStateCountText("   ", counts.unknown);
}

// The status line naming the sub-folder a file goes into (`folderUnits`, its
// UTF-16 bytes): the name as the folder made for it holds it, every character
// shown.
void ShowArchivingInto(const ArchiveCounts& counts, const std::string& folderUnits) {
  ShowStatusText({}, TextToUtf16(CountsText(counts) + "     正在归档处理：", true) + folderUnits);
}

// The UTF-8 form of a text in backslash-u notation, percent-encoded byte by
// byte. A name that goes into the move's JSON body keeps an unpaired
// surrogate's unit (in its three-byte form); a folder name, which the folder
// creation's form value and the listing's query carry too, is sent as those
// read it (U+FFFD), so the move goes into the folder made for it.
std::string EncodeEscaped(const std::string& text, bool keepSurrogates) {
  const std::string units = DecodeUnicodeEscapes(text);
  return UrlEncodeBytes(keepSurrogates ? Utf16ToUtf8KeepingSurrogates(units) : Utf16ToUtf8(units));
}

// The first page of the file's sub-folder (missing: -9), decoded. A
// connection that never reached the service (refused, no name) is waited out,
// as the move waits, and is no attempt: the attempts are for the service's
// answers, so that an outage does not leave the folder unmade, until the
// outage's bound (ArchiveServiceLost). Empty after the attempts, a stop or
// the bound.
std::string TestTargetFolder(const AccountSession& session, const ListingSortOrder& sort,
                             const std::string& target) {
  const auto stopped = [] { return g_archiveStopRequested.load() || ArchiveServiceLost(); };
  std::string test;
  for (int attempts = 0; attempts < kTargetTestAttempts && test.empty() && !stopped();) {
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    const std::string reply =
        SendHttpRequest(ListingUrl(sort, 1, target), {.cookies = &cookies,
                                                      .status = &status,
                                                      .timeoutSeconds = kListingTimeoutSeconds,
                                                      .requestSent = &sent});
    if (!RequestReachedService(status, sent, stopped)) {
      continue;
    }
    ++attempts;
    test = UnescapeToText(reply);
  }
  return test;
}

// How a file's sub-folder is named: `escaped` when the name travels in
// backslash-u notation; empty when the name has no dot (the file stays).
struct FileRoute {
  std::string clearName;
  bool escaped = false;
  std::string subfolder;
};

FileRoute RouteOf(const ListedFile& file) {
  FileRoute route;
  // The name decoded from its notation only: "%" and "\" are characters of it.
  route.clearName = Utf16ToText(DecodeUnicodeEscapes(file.rawName));
  route.escaped = route.clearName.find_first_of("?'+-") != std::string::npos;
  route.subfolder = TextLeftOfMarker(route.escaped ? file.rawName : route.clearName, ".");
  return route;
}

// Names in "err.txt" a file the archive leaves where it is because the
// service could not be reached; a file the job leaves alone anyway (no dot)
// is not named. True when it was named.
bool BookFileLeft(const std::string& folder, const ListedFile& file) {
  if (RouteOf(file).subfolder.empty()) {
    return false;
  }
  AppendErrorLogLine("未归档（" + std::string(kArchiveServiceLostReason) + "）：" + folder + "/" +
                     file.rawName);
  return true;
}

// One file of the folder into its sub-folder; moves of unknown outcome go to
// the "_未知状态_" log of `logStamp`. False when the service could not be
// reached within the outage's bound: the job ends.
bool ArchiveFile(const AccountSession& session, const std::string& folder,
                 const ListingSortOrder& sort, const ListedFile& file, const std::string& logStamp,
                 ArchiveCounts& counts) {
  const ItemRequestScope underWay(ItemRequestJob::kArchiveJob);
  const FileRoute route = RouteOf(file);
  const std::string& clearName = route.clearName;
  const bool escaped = route.escaped;
  const std::string& subfolder = route.subfolder;
  if (subfolder.empty()) {
    return true;
  }
  // The folder's path is the program's text of the tree's path: every
  // character kept, decoded from its own notation.
  const std::string encodedFolder = EncodeRemoteQueryValue(folder + "/");
  const std::string target =
      encodedFolder + (escaped ? EncodeEscaped(subfolder, false) : UrlEncodeText(subfolder));
  ShowArchivingInto(counts, escaped ? CutUtf16AtNul(DecodeUnicodeEscapes(subfolder))
                                    : TextToUtf16(subfolder, true));
  const std::string test = TestTargetFolder(session, sort, target);
  if (ReplyHolds(test, "errno\":-9,\"request_id")) {
    CreateRemoteFolder(session, target);
  }
  if (ArchiveServiceLost()) {
    return false;
  }
  const std::string encodedName =
      escaped ? EncodeEscaped(file.rawName, true) : UrlEncodeText(clearName);
  switch (MoveRemoteFile(session, EncodeRemoteNameForJson(folder + "/") + encodedName, target,
                         encodedName, logStamp)) {
    case MoveOutcome::kMoved:
      ++counts.archived;
      break;
    case MoveOutcome::kFailed:
      ++counts.failed;
      break;
    case MoveOutcome::kUnknown:
      ++counts.unknown;
      break;
    case MoveOutcome::kNotReached:
      return false;
  }
  PumpMessages();
  return !ArchiveServiceLost();
}

// The job's end once the service could not be reached within the outage's
// bound: the files not archived are named in "err.txt" (`left`, the file in
// hand first unless its move was booked of unknown outcome) and the box says
// why the job stopped.
void EndForLostService(const std::string& folder, std::vector<ListedFile>::const_iterator left,
                       std::vector<ListedFile>::const_iterator end, const ArchiveCounts& counts) {
  int count = 0;
  for (; left != end; ++left) {
    count += BookFileLeft(folder, *left) ? 1 : 0;
  }
  ShowStatusText(CountsText(counts) + "         " + kArchiveServiceLostReason + "。");
  GetControlStore().SetEnabled(kArchiveButton, true);
  std::string text = std::string(kArchiveServiceLostReason) + "。\r\n\r\n" + CountsText(counts);
  if (count > 0) {
    text += "\r\n\r\n未归档的文件：" + std::to_string(count) + "个，已记入err.txt";
  }
  ShowTimedMessageBox("提示：", text, 0, kBoxIconWarning);
}

}  // namespace

void RunArchiveJob(const AccountSession& session, const std::string& folder) {
  ControlStore& store = GetControlStore();
  g_archiveStopRequested = false;
  g_archiveBoundPassed = false;
  if (folder.empty()) {
    store.SetEnabled(kArchiveButton, true);
    return;
  }
  // Every wait for the service shows on the status line, and the outage's
  // bound is counted on this thread.
  const ServiceWaitLine waitLine;
  ShowStatusText("正在获取归档目录文件列表");
  const ListingSortOrder sort = ReadListingSortOrder();
  std::vector<ListedFile> files;
  if (!ReadFolderFiles(session, folder, sort, files)) {
    store.SetEnabled(kArchiveButton, true);
    return;
  }
  ArchiveCounts counts;
  const std::string logStamp = MakeLocalStampText();
  for (auto file = files.cbegin(); file != files.cend(); ++file) {
    const int unknownBefore = counts.unknown;
    if (!ArchiveFile(session, folder, sort, *file, logStamp, counts)) {
      // The file in hand is left too unless its move is booked already.
      const bool booked = counts.unknown != unknownBefore;
      EndForLostService(folder, booked ? file + 1 : file, files.cend(), counts);
      return;
    }
  }
  ShowStatusText(CountsText(counts) + "         归档处理已完成。");
  store.SetEnabled(kArchiveButton, true);
  ShowTimedMessageBox("提示：", "归档处理已完成。\r\n\r\n" + CountsText(counts), 0,
                      kBoxIconInformation);
}

ThreadHandle OnArchiveClicked() {
  int isFolder = 0;
  const std::string folder = GetRemoteTreeNodePath(isFolder, 0);
  if (isFolder != 1) {
    ShowTimedMessageBox("提示：", "选中的目标位置不能是文件，必须是目录。", 0, kBoxIconWarning);
    return nullptr;
  }
  const AccountSession session = GetAccountSession();
  if (!session.cookies.empty() && !CanSendFileOperations(session)) {
    ShowFileOperationRefusal(session);
    return nullptr;
  }
  if (ShowTimedMessageBox("确认：", "确定对选中的目录中的文件进行归档操作？", 0,
                          kBoxYesNo | kBoxIconWarning) != kBoxResultYes) {
    return nullptr;
  }
  GetControlStore().SetEnabled(kArchiveButton, false);
  ThreadHandle job = StartThreadWithTexts(
      [session](int, const std::string& path, const std::string&, const std::string&,
                const std::string&) { RunArchiveJob(session, path); },
      0, folder);
  if (job == nullptr) {
    GetControlStore().SetEnabled(kArchiveButton, true);
  }
  return job;
}

ThreadHandle LastArchiveRootReload() {
  std::lock_guard lock(s_reloadMutex);
  return s_lastReload;
}
