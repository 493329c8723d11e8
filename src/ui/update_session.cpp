/*
 * Runs the update check and the hand-off behind the update window. FetchUpdateInfo reads the
 * manifest, picks the entry whose softname equals the product key, fills the session's
 * ControlStore and stores the download address. LaunchUpdater and OpenDownloadPage later read that
 * address. LaunchUpdater checks that address and whether the updater can run here, downloads or
 * replaces an updater that is missing or too old, writes the hand-off file and starts the updater.
 * It ends the program only when that start succeeded. Paths that stop early go through GiveUp,
 * which enables the start button again, or through CannotRunHere, which leaves it disabled.
 */
#include "ui/update_session.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

#include "foundation/date_time.h"
#include "foundation/file_system_path.h"
#include "foundation/files_and_paths.h"
#include "foundation/message_box.h"
#include "foundation/run_directory.h"
#include "foundation/shell_open.h"
#include "platform/desktop.h"
#include "platform/process_start.h"
#include "platform/staged_file.h"
#include "platform/windows_programs.h"
#include "ui/file_version.h"
#include "ui/start_up.h"
#include "ui/update_manifest.h"
#include "web/http_request.h"
#include "web/service_text.h"

namespace {

constexpr const char* kCaption = "提示：";
constexpr int kNoticeTimeoutMs = 10000;
constexpr long long kMinimumUpdaterVersion = 1100;
constexpr int kManifestTries = 3;
constexpr int kHttpOk = 200;

constexpr const char* kFetching = "正在获取更新内容中";
constexpr const char* kNothingFound = "未检测到到时更新内容。";
constexpr const char* kUpToDate = "已是最新版本，无需更新。";
constexpr const char* kNoManifest = "可能获取的升级信息不正确，请重试。";
constexpr const char* kAskDownloadMissing = "自动升级程序.exe 不存在，是否下载？";
constexpr const char* kAskDownloadOld = "自动升级程序.exe 不是最新的，是否下载？";
constexpr const char* kDeclined =
    "自动升级程序.exe "
    "不是最新的，不能进行自动升级，请手动下载最新的压缩包解压后替换，不会影响原设置。";
constexpr const char* kDeleteFailed = "删除 自动升级程序.exe 失败，请手动强制删除后再试。";
constexpr const char* kDownloadFailed = "下载 自动升级程序.exe 失败，请重试。";
constexpr const char* kSaveFailed = "保存文件 自动升级程序.exe 失败，请重试。";
constexpr const char* kDownloaded = "下载文件 自动升级程序.exe 成功，请重新点击  开始更新 按钮。";
constexpr const char* kStartFailed = "启动 自动升级程序.exe 失败，请重试。";
constexpr const char* kCannotRunHere =
    "自动升级程序.exe 是 Windows 程序，不能在本系统上运行，所以本软件不能在这里自动更新。\r\n"
    "请点击 手动下载 按钮，下载最新的压缩包解压后替换，不会影响原设置。";

// Every box here shares one caption and, unless a caller passes another timeout, closes by itself
// after ten seconds.
void Notice(const char* text, int timeoutMs = kNoticeTimeoutMs) {
  ShowTimedMessageBox(kCaption, text, timeoutMs, kBoxIconInformation);
}

// Any result other than kBoxResultYes counts as no.
bool AskYes(const char* question) {
  return ShowTimedMessageBox(kCaption, question, kNoticeTimeoutMs, kBoxYesNo | kBoxIconQuestion) ==
         kBoxResultYes;
}

// The start button comes back, then the box says why.
bool GiveUp(UpdateSession& session, const char* text, int timeoutMs = kNoticeTimeoutMs) {
  session.store->SetEnabled(kUpdateStartButton, true);
  Notice(text, timeoutMs);
  // Returns false so that every failure path of LaunchUpdater can end with return GiveUp(...).
  return false;
}

bool UpdaterRunsHere(const UpdaterServices& services) {
  // An unset check counts as yes, so services built without one never take the cannot-run path.
  return !services.updaterRunsHere || services.updaterRunsHere();
}

// Heads the change notes with the line that the updater cannot run here,
// once.
void SayCannotRunHereInNotes(ControlStore& store) {
  const std::string notes = store.Text(kUpdateNotesBox);
  // rfind at position 0 is a starts-with test: the line is added only when the notes do not
  // already begin with it, so repeated fetches or clicks do not stack it.
  if (notes.rfind(kCannotRunHere, 0) != 0) {
    store.SetText(kUpdateNotesBox, std::string(kCannotRunHere) + "\r\n\r\n" + notes);
  }
}

// The updater can never start on this system: starting again cannot help, so
// the start button stays disabled. The window says why above the change notes
// and offers the download page, and so does the box.
bool CannotRunHere(UpdateSession& session) {
  // The start button is left as StartUpdate or the forced path set it, disabled; only the download
  // button is enabled.
  SayCannotRunHereInNotes(*session.store);
  session.store->SetEnabled(kUpdateDownloadButton, true);
  Notice(kCannotRunHere);
  return false;
}

enum class Download { kFailed, kNotSaved, kSaved };

// A download counts only when the host answers 200 with a body; it goes to a
// temporary file that takes the updater's name only when complete.
Download DownloadUpdater(const std::string& path) {
  int status = 0;
  const std::string body = SendHttpRequest(UpdaterDownloadUrl(), {.status = &status});
  // An answer other than 200, or an empty body, writes nothing, so an existing file stays as it
  // was.
  if (status != kHttpOk || body.empty()) {
    return Download::kFailed;
  }
  // Mode 0755 makes the saved updater executable where file modes apply.
  return WriteFileReplacing(FileSystemPathFromText(path), body, 0755) ? Download::kSaved
                                                                      : Download::kNotSaved;
}

// Downloads the updater; false, with the button enabled and the box shown,
// when that failed.
bool DownloadOrGiveUp(UpdateSession& session, const std::string& updater) {
  switch (DownloadUpdater(updater)) {
    case Download::kFailed:
      return GiveUp(session, kDownloadFailed);
    case Download::kNotSaved:
      return GiveUp(session, kSaveFailed);
    case Download::kSaved:
      break;
  }
  return true;
}

std::string HandoffText() {
  return g_productKey + "|" + g_programVersion + "|" + ProgramFileName() + "|启动真";
}

bool IsWebAddress(const std::string& url) {
  const auto startsWith = [&url](std::string_view scheme) {
    if (url.size() < scheme.size()) {
      return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = url[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) {
        return false;
      }
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

UpdaterServices MakeUpdaterServices(std::function<void()> endProgram) {
  return {&StartDetachedProcess, &ReadFileVersionText, std::move(endProgram),
          [] { return WindowsProgramsRunHere(); }};
}

bool UpdaterVersionAccepted(const std::string& versionText) {
  // A text without a dot, the empty text included, is accepted without any check.
  if (versionText.find('.') == std::string::npos) {
    return true;
  }
  return VersionInteger(ReplaceAllText(versionText, ".", "")) >= kMinimumUpdaterVersion;
}

void FetchUpdateInfo(UpdateSession& session) {
  ControlStore& store = *session.store;
  store.SetText(kUpdateNotesBox, kFetching);
  std::string reply;
  // At most three requests, stopping at the first non-empty reply; three empty replies leave no
  // entries to match.
  for (int i = 0; i < kManifestTries && reply.empty(); ++i) {
    reply = SendHttpRequest(UpdateManifestUrl());
  }
  const std::vector<ManifestEntry> entries = ReadManifestEntries(reply);
  // Cleared before the match so that, when no entry fits, LaunchUpdater finds an empty address and
  // stops with kNoManifest.
  SetUpdateDownloadUrl({});
  const ManifestEntry* entry = nullptr;
  for (const ManifestEntry& candidate : entries) {
    // The first matching entry wins; later entries with the same softname are ignored.
    if (candidate.softname == g_productKey) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    store.SetText(kUpdateNotesBox, kNothingFound);
    session.fetchFinished = true;
    return;
  }
  SetUpdateDownloadUrl(ReplaceAllText(entry->downurl, "[rand]", MakeTimestamp()));
  std::string versionLine = "最新版本： " + entry->version;
  if (!entry->upTime.empty()) {
    versionLine += "     更新时间：" + entry->upTime;
  }
  store.SetText(kUpdateVersionLabel, versionLine);
  store.SetText(kUpdateNotesBox, NormalizeToCrLf(entry->explain));
  // Equal versions count as up to date; closeWindow posts the close to the UI thread.
  if (VersionInteger(g_programVersion) >= VersionInteger(entry->version)) {
    Notice(kUpToDate);
    session.closeWindow();
  } else if (entry->forceUpdate == "true") {
    store.SetEnabled(kUpdateStartButton, false);
    if (!LaunchUpdater(session)) {
      session.services.endProgram();
    }
  } else if (entry->explain.empty()) {
    store.SetText(kUpdateNotesBox, kNothingFound);
  } else {
    // Both buttons are enabled even where the updater cannot run; a click on start then reaches
    // CannotRunHere.
    if (!UpdaterRunsHere(session.services)) {
      SayCannotRunHereInNotes(store);
    }
    store.SetEnabled(kUpdateStartButton, true);
    store.SetEnabled(kUpdateDownloadButton, true);
  }
  session.fetchFinished = true;
}

void StartUpdate(const std::shared_ptr<UpdateSession>& session) {
  // Disabled before the worker starts, so a second click cannot start a second LaunchUpdater.
  session->store->SetEnabled(kUpdateStartButton, false);
  // The thread holds its own shared_ptr, keeping the session and its store alive after the window
  // is gone; nothing waits for it.
  std::thread([session] { LaunchUpdater(*session); }).detach();
}

bool LaunchUpdater(UpdateSession& session) {
  if (GetUpdateDownloadUrl().empty()) {
    // Timeout 0 here, instead of the ten-second default.
    return GiveUp(session, kNoManifest, 0);
  }
  // No updater, downloaded or not, could start here: nothing is fetched.
  if (!UpdaterRunsHere(session.services)) {
    return CannotRunHere(session);
  }
  const std::string updater = RunDirectoryPath(kUpdaterFileName);
  if (!FileExists(updater)) {
    // A newly downloaded updater is not started: the user clicks start again, which runs the
    // version check on the new file.
    if (!AskYes(kAskDownloadMissing)) {
      return GiveUp(session, kDeclined);
    }
    if (!DownloadOrGiveUp(session, updater)) {
      return false;
    }
    // The user starts the update again with the new updater.
    return GiveUp(session, kDownloaded);
  }
  std::string error;
  if (!UpdaterVersionAccepted(session.services.readVersion(updater, error))) {
    if (!AskYes(kAskDownloadOld)) {
      return GiveUp(session, kDeclined);
    }
    // A file already gone (ENOENT) counts as deleted; any other unlink failure stops before
    // downloading.
    if (::unlink(FileSystemPathFromText(updater).c_str()) != 0 && errno != ENOENT) {
      return GiveUp(session, kDeleteFailed);
    }
    if (!DownloadOrGiveUp(session, updater)) {
      return false;
    }
  }
  // The program ends only when the updater has really taken over.
  if (!WriteFileReplacing(FileSystemPathFromText(RunDirectoryPath(kUpdaterHandoffFileName)),
                          HandoffText())) {
    return GiveUp(session, kStartFailed);
  }
  // The updater runs in the run directory. kNotRunnableHere covers a start that finds the program
  // unrunnable although the earlier check said yes.
  switch (session.services.startProcess(FileSystemPathFromText(updater),
                                        FileSystemPathFromText(GetRunDirectory()))) {
    case ProcessStartResult::kStarted:
      break;
    case ProcessStartResult::kFailed:
      return GiveUp(session, kStartFailed);
    case ProcessStartResult::kNotRunnableHere:
      return CannotRunHere(session);
  }
  session.services.endProgram();
  return true;
}

void OpenDownloadPage(const UpdaterServices& services) {
  const std::string url = GetUpdateDownloadUrl();
  if (url.empty() || !IsWebAddress(url)) {
    return;
  }
  // Not opened: the box has shown the address, and the program stays so
  // that it can be copied from there.
  constexpr int kOpenedAbove = 32;
  // Results above 32 count as opened; anything else leaves the program running.
  if (ShellOpen(url) > kOpenedAbove) {
    services.endProgram();
  }
}
