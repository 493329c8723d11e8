#include "web/rename_item.h"

#include <optional>
#include <utility>

#include "data/program_wide_objects.h"
#include "foundation/blank_lines.h"
#include "foundation/message_box.h"
#include "foundation/random_values.h"
#include "foundation/shared_locks.h"
#include "foundation/text_search.h"
#include "foundation/waits.h"
#include "platform/control_store.h"
#include "web/account_session.h"
#include "web/daily_pause.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_counters.h"
#include "web/rename_task_state.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_text.h"
#include "web/task_list_entries.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kRenameAttempts = 30;
constexpr int kSendsPerAttempt = 5;
constexpr int kRenameTimeoutSeconds = 60;
constexpr int kTaskPolls = 200;
constexpr int kPollWaitMs = 300;
constexpr int kBusyWaitMs = 5000;
constexpr int kItemBusyWaitMs = 2000;

constexpr const char* kUnchangedMarker = "{\"errno\":12,\"info\":[],\"request_id\"";

enum class Verdict { kSuccess, kFailure, kUnchanged, kRetry };

// The reply's entry for the item (`key`): the first of its list (a task's
// `list` or a synchronous `info`) that names the item's path. An entry for
// any other path says nothing of the item, wherever it stands. None when no
// entry names the item.
std::optional<NamedOutcome> OwnEntry(const std::string& reply, const std::string& key) {
  for (NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (outcome.key == key) {
      return std::move(outcome);
    }
  }
  return std::nullopt;
}

// The error code the reply gives the item: its own entry's errno (a
// synchronous reply) or error_code (a failed task); empty when it names the
// item done or not at all.
std::string ItemErrorCode(const std::optional<NamedOutcome>& own) {
  return own ? own->error : std::string();
}

// The synchronous reply names the item busy: another task runs on it.
bool Busy(const std::optional<NamedOutcome>& own) {
  return own && own->synchronous && (own->error == "31034" || own->error == "111");
}

// A task that failed with a list of its items' errors.
bool FailedTaskWithList(const std::string& reply) {
  return ReplyHolds(reply, "\"status\":\"failed\",\"list\":[", true);
}

struct RenameRequest {
  AccountSession session;
  std::string async;
  std::string body;
  // The job's ledger and the item's key in it (the old path as the service
  // names it): every send is noted there, every ending booked through it.
  SendLedger& ledger;
  std::string key;
  // Whether a send may have done the rename without an answer saying so.
  ItemSends& Sends() { return ledger.Sends(key); }
};

// How one attempt ended: with a reply to judge, stopped before anything was
// sent, or stopped with a send the service never answered (its transfer or
// its task's polls ended by the stop's bound).
enum class Attempt { kAnswered, kStopped, kUnanswered };

// Sends the body up to five times until a reply comes, then follows its task;
// `reply` is the reply to judge. Only sends that reached the service count: a
// connection that failed before its request went out did nothing, and after
// a short pause the body is sent again, so an outage is waited out (its wait
// shows on the status line). Once the stop flag is set nothing more is sent,
// but a task already started is followed until it ends or the stop's bound
// passes.
Attempt SendAndFollow(RenameRequest& request, std::string& reply) {
  reply.clear();
  const std::string url =
      ServiceUrl("/api/filemanager?async=" + request.async +
                 "&onnest=fail&opera=rename&bdstoken=" + request.session.bdstoken +
                 "&clienttype=0&app_id=250528&web=1&dp-logid=" + MakeRandomLogId());
  bool unanswered = false;  // a send of this attempt went out without an answer
  for (int send = 1; send <= kSendsPerAttempt && reply.empty();) {
    if (RenameStopRequested()) {
      // An earlier send of this attempt may have reached the service.
      return unanswered ? Attempt::kUnanswered : Attempt::kStopped;
    }
    std::string cookies = request.session.cookies;
    std::string headers = FillRequestHeaderTemplate(request.body.size());
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(url, {.method = kHttpPost,
                                  .body = request.body,
                                  .cookies = &cookies,
                                  .headers = &headers,
                                  .status = &status,
                                  .timeoutSeconds = kRenameTimeoutSeconds,
                                  .stopFlag = &g_renameStopBoundPassed,
                                  .requestSent = &sent});
    unanswered = request.ledger.NoteSend(request.key, reply, sent) || unanswered;
    if (sent) {
      ++send;
    }
    if (reply.empty()) {
      PauseAfterConnectionFailure(status, RenameStopRequested);
      PumpMessages();
    }
  }
  if (reply.empty() && RenameStopRequested()) {
    return unanswered ? Attempt::kUnanswered : Attempt::kStopped;
  }
  const std::string taskId = CutTaskId(reply);
  if (taskId.empty()) {
    return Attempt::kAnswered;
  }
  // Only polls that reached the service count: a refused one is polled again.
  for (int poll = 1; MayPollTask(poll, kTaskPolls, g_renameStopRequested);) {
    if (g_renameStopBoundPassed.load()) {
      return Attempt::kUnanswered;
    }
    std::string cookies = request.session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(RenameTaskQueryUrl(taskId), {.cookies = &cookies,
                                                         .status = &status,
                                                         .timeoutSeconds = kRenameTimeoutSeconds,
                                                         .stopFlag = &g_renameStopBoundPassed,
                                                         .requestSent = &sent});
    if (!TaskPollReachedService(status, sent, g_renameStopBoundPassed)) {
      continue;
    }
    ++poll;
    if (!reply.empty() && !IsTaskReply(reply)) {
      // Not the task's state (a page, a cookie error): the task was taken on
      // and is left running; the reply is judged as the send's.
      request.Sends().NoteTaskLeft();
      return Attempt::kAnswered;
    }
    if ((!reply.empty() && !ReplyHolds(reply, "task_errno\":0,\"")) ||
        ReplyHolds(reply, kRenameTaskSuccessMarker)) {
      request.Sends().NoteTaskEnd(reply, request.key);
      return Attempt::kAnswered;
    }
    if (!WaitBeforeNextPoll(kPollWaitMs, g_renameStopRequested, g_renameStopBoundPassed)) {
      return Attempt::kUnanswered;
    }
    PumpMessages();
  }
  // The task had not ended when its polls ran out: it may still rename.
  request.Sends().NoteTaskGivenUp();
  return Attempt::kAnswered;
}

// Whether a failed task's list names the item (`key`) without an error: the
// service lists what failed, so such an entry was done.
bool FailedTaskNamesItemDone(const std::string& reply, const std::string& key) {
  if (!FailedTaskWithList(reply)) {
    return false;
  }
  bool done = false;
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (outcome.key == key) {
      if (!outcome.error.empty()) {
        return false;
      }
      done = true;
    }
  }
  return done;
}

// Reads the reply by the item's own entry (OwnEntry): a synchronous entry
// without an error is the rename done, one with -7, -8 or -9 its failure, one
// naming it busy a wait. A failed task with a list is a failure (the ledger
// makes it of unknown outcome when the list does not name the item).
Verdict Judge(const std::string& reply, const std::string& key) {
  // A task that ended in success renamed the item, whatever its entries say.
  if (ReplyHolds(reply, kRenameTaskSuccessMarker)) {
    return Verdict::kSuccess;
  }
  const std::optional<NamedOutcome> own = OwnEntry(reply, key);
  const bool synchronous = own && own->synchronous;
  if ((synchronous && own->error.empty()) || FailedTaskNamesItemDone(reply, key)) {
    return Verdict::kSuccess;
  }
  if (FailedTaskWithList(reply) ||
      (synchronous && (own->error == "-7" || own->error == "-8" || own->error == "-9"))) {
    return Verdict::kFailure;
  }
  if (Busy(own)) {
    WaitPumpingMessages(kBusyWaitMs, kWaitMilliseconds, RenameStopRequested);
    PumpMessages();
    return Verdict::kRetry;
  }
  if (ReplyHolds(reply, "{\"errno\":12,\"info\":[{\"errno\":")) {
    WaitPumpingMessages(kItemBusyWaitMs, kWaitMilliseconds, RenameStopRequested);
    PumpMessages();
  }
  if (ReplyHolds(reply, kUnchangedMarker)) {
    return Verdict::kUnchanged;
  }
  PumpMessages();
  return Verdict::kRetry;
}

// How the attempts ended when none was decided.
ItemEnding RenameEnding(const std::string& reply, const std::optional<NamedOutcome>& own) {
  if (Busy(own)) {
    return ItemEnding::kBusy;
  }
  return TaskFailedNamingNoItems(reply) ? ItemEnding::kFailedTask : ItemEnding::kAttemptsRanOut;
}

// An item without an id never takes part in the skip rule: every such item
// would share the one empty key.
bool AlreadyRenamed(const std::string& fsId) {
  if (fsId.empty()) {
    return false;
  }
  std::lock_guard lock(g_counterLock);
  const auto found = g_renamedPaths.find(fsId);
  return found != g_renamedPaths.end() && found->second == kRenamedMark;
}

void BookSuccess(const AccountSession& session, const std::string& fsId,
                 const std::string& decodedOld, const std::string& decodedNew) {
  {
    std::lock_guard lock(g_counterLock);
    ++g_renamedCount;
    AppendResultLogEntry(session.user, kLogRenamed, decodedOld + "---->" + decodedNew);
    if (!fsId.empty()) {
      g_renamedPaths[fsId] = kRenamedMark;
    }
    ++g_dailyRenamedCount;
  }
  RunDailyPauseCheck();
}

// A rename that may or may not have been done: sent before a stop and not
// answered in time, or found gone after a send without an answer.
void BookUnknownState(const AccountSession& session, const std::string& decodedOld,
                      const std::string& decodedNew, const std::string& reason) {
  std::lock_guard lock(g_counterLock);
  ++g_unknownStateCount;
  AppendResultLogEntry(session.user, kLogUnknownState,
                       decodedOld + "---->" + decodedNew + " 原因：" + reason + "\r\n");
}

}  // namespace

namespace {

void AppendRenameListEntry(std::string& out, const std::string& fsId, const std::string& path,
                           const std::string& newName) {
  out += "%7B";
  if (!fsId.empty()) {
    out.append("%22id%22%3A").append(fsId).append("%2C");
  }
  out.append("%22path%22%3A%22").append(EncodeRemoteJsonText(path, false));
  out.append("%22%2C%22newname%22%3A%22")
      .append(EncodeRemoteJsonText(newName, !IsUnicodeNotation(newName)));
  out += "%22%7D";
}

}  // namespace

std::string RenameListEntry(const std::string& fsId, const std::string& path,
                            const std::string& newName) {
  std::string entry;
  AppendRenameListEntry(entry, fsId, path, newName);
  return entry;
}

std::string BuildRenameBody(const std::string& path, const std::string& newName,
                            const std::string& fsId) {
  std::string body;
  // Room for the names, most of whose bytes take up to three characters, and the markup.
  body.reserve(3 * (path.size() + newName.size()) + fsId.size() + 96);
  body += "filelist=%5B";
  AppendRenameListEntry(body, fsId, path, newName);
  body += "%5D";
  return body;
}

std::string RenameFailureReason(const std::string& reply, const std::string& key) {
  const std::string code = ItemErrorCode(OwnEntry(reply, key));
  if (code == "-7") {
    return "文件或目录名错误或无权访问";
  }
  if (code == "-8") {
    return "该目录下已存在此文件";
  }
  if (code == "-9") {
    return "文件被所有者删除，操作失败";
  }
  if (code == "-30") {
    return "文件已存在。" + ReplyInLog(reply);
  }
  return code.empty() ? "ret：" + ReplyInLog(reply) : code;
}

bool RenameRemoteItem(std::string& path, std::string& newName, bool isFolder,
                      const std::string& fsId) {
  return RenameRemoteItem(GetAccountSession(), path, newName, isFolder, fsId);
}

bool RenameRemoteItem(const AccountSession& session, std::string& path, std::string& newName,
                      bool isFolder, const std::string& fsId) {
  const ItemRequestScope underWay(ItemRequestJob::kRenameTask);
  (void)isFolder;
  LedgerScope ledger;
  const std::string key = RemoteJsonTextUnits(path);
  if (GetControlStore().Checked(kSkipRenamedCheckBox) && AlreadyRenamed(fsId)) {
    if (ledger.Ledger().Book(key, Booking::kOther) == Booking::kOther) {
      ++g_skippedCount;
    }
    return false;
  }
  const std::string decodedOld = RemoteNameForDisplay(path);
  const std::string decodedNew = RemoteNameForDisplay(newName);
  const std::string lastPart = TextRightOfMarker(path, "/");
  if (lastPart == newName ||
      (!newName.empty() && RemoteNameUtf8(lastPart) == RemoteNameUtf8(newName))) {
    return false;
  }
  RenameRequest request{session, ReadRenameAsyncMode(), {}, ledger.Ledger(), key};
  if (newName.empty()) {
    if (request.ledger.Book(key, Booking::kFailed) != Booking::kFailed) {
      return false;
    }
    std::lock_guard lock(g_counterLock);
    ++g_renameFailedCount;
    AppendResultLogEntry(
        request.session.user, kLogRenameFailed,
        decodedOld + "---->" + newName + "   失败原因：新文件名替换后为空或无变化，跳过修改。\r\n");
    return false;
  }
  request.body = BuildRenameBody(path, newName, fsId);
  const std::string shownNew = decodedNew.empty() ? newName : decodedNew;
  // Books the rename of unknown outcome, once.
  const auto bookUnknown = [&](const std::string& reason) {
    if (request.ledger.Book(key, Booking::kUnknown) == Booking::kUnknown) {
      BookUnknownState(request.session, decodedOld, shownNew, reason);
    }
  };
  // An ending without a decided answer: after a send that may have acted the
  // rename is of unknown outcome, never failed and never left unbooked.
  const auto settleUnknown = [&](ItemEnding ending) {
    if (request.ledger.MayHaveActed(key)) {
      bookUnknown(request.Sends().UnknownReason(ending));
      return true;
    }
    return false;
  };
  std::string reply;
  Verdict verdict = Verdict::kRetry;
  for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
    if (RenameStopRequested()) {
      settleUnknown(ItemEnding::kStopped);
      return false;
    }
    const Attempt sent = SendAndFollow(request, reply);
    if (sent == Attempt::kStopped) {
      settleUnknown(ItemEnding::kStopped);
      return false;
    }
    if (sent == Attempt::kUnanswered) {
      bookUnknown(kUnansweredAtStopReason);
      return false;
    }
    verdict = Judge(reply, key);
    if (verdict == Verdict::kSuccess) {
      if (request.ledger.Book(key, Booking::kDone) != Booking::kDone) {
        return false;
      }
      BookSuccess(request.session, fsId, decodedOld, decodedNew);
      return true;
    }
    if (verdict == Verdict::kUnchanged) {
      const Booking booked = request.ledger.Book(key, Booking::kOther);
      if (booked == Booking::kUnknown) {
        BookUnknownState(request.session, decodedOld, shownNew,
                         request.Sends().UnknownReason(ItemEnding::kAnsweredError));
      } else if (booked == Booking::kOther) {
        std::lock_guard lock(g_counterLock);
        ++g_unchangedCount;
        AppendResultLogEntry(request.session.user, kLogUnchanged,
                             decodedOld + "---->" + decodedNew + "\r\n\r\n");
      }
      return false;
    }
    if (verdict == Verdict::kFailure) {
      break;
    }
  }
  // A stop that cut the last wait short books nothing; a failure the service
  // answered is booked regardless.
  if (verdict != Verdict::kFailure && RenameStopRequested()) {
    settleUnknown(ItemEnding::kStopped);
    return false;
  }
  // The ledger decides: after a send that may have acted, an error named for
  // the item may be that send's own work.
  const std::optional<NamedOutcome> own = OwnEntry(reply, key);
  const bool busy = Busy(own);
  const Booking booked = request.ledger.Book(key, busy ? Booking::kOther : Booking::kFailed);
  if (booked == Booking::kUnknown) {
    const ItemEnding ending =
        verdict != Verdict::kFailure                 ? RenameEnding(reply, own)
        : ItemErrorCode(own) == kItemMissingErrno    ? ItemEnding::kAnsweredMissing
        : ReplyHolds(reply, "\"status\":\"failed\"") ? ItemEnding::kFailedTask
                                                     : ItemEnding::kAnsweredError;
    BookUnknownState(request.session, decodedOld, shownNew, request.Sends().UnknownReason(ending));
    return false;
  }
  if (booked == Booking::kOpen) {
    return false;
  }
  std::lock_guard lock(g_counterLock);
  // A rename given up while the service kept answering busy is counted as
  // waiting, so the task can warn that nothing was renamed.
  ++(busy ? g_waitCount : g_renameFailedCount);
  AppendResultLogEntry(request.session.user, kLogRenameFailed,
                       decodedOld + "---->" + (decodedNew.empty() ? newName : decodedNew) +
                           "   失败原因：" + RemoveBlankLines(RenameFailureReason(reply, key)) +
                           "\r\n\r\n");
  return false;
}
