#include "web/delete_paths.h"

#include <algorithm>

#include "data/json_document.h"
#include "foundation/message_box.h"
#include "foundation/shared_locks.h"
#include "foundation/text_encodings.h"
#include "foundation/text_search.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "web/account_session.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/rename_counters.h"
#include "web/rename_task_state.h"
#include "web/result_log.h"
#include "web/service_config.h"
#include "web/service_conventions.h"
#include "web/task_list_entries.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kDeleteAttempts = 50;
constexpr int kDeleteTimeoutSeconds = 5;
constexpr int kBusyWaitMs = 1000;
constexpr int kTaskPolls = 200;
constexpr int kPollWaitMs = 300;

// A delete task's reply once the task has ended well.
constexpr const char* kTaskSuccessMarker = "\"task_errno\":0,\"status\":\"success\"";

std::string DeleteUrl(const AccountSession& session) {
  return ServiceUrl(
      "/api/filemanager?opera=delete&async=2&onnest=fail&channel=chunlei&web=1&app_id=250528"
      "&bdstoken=" +
      session.bdstoken + "&logid=" + MakeLogIdFromCookies(session.cookies) + "&clienttype=0");
}

// How following a delete's task ended: with its end (or any reply that is
// not a running task's), given up while it ran, or cut by the stop's bound.
enum class TaskFollowed { kEnded, kGivenUp, kLeft, kStopBound };

// Follows the task of an asynchronous delete for at most kTaskPolls polls
// that reached the service unless stopped; `reply` becomes the last poll's
// reply. A refused poll is no poll: the outage is waited out. A stop makes
// the polls faster and lifts their count.
TaskFollowed FollowTask(const AccountSession& session, const std::string& taskId,
                        std::string& reply) {
  for (int poll = 1; MayPollTask(poll, kTaskPolls, g_renameStopRequested);) {
    if (g_renameStopBoundPassed.load()) {
      return TaskFollowed::kStopBound;
    }
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(RenameTaskQueryUrl(taskId), {.cookies = &cookies,
                                                         .status = &status,
                                                         .timeoutSeconds = kDeleteTimeoutSeconds,
                                                         .stopFlag = &g_renameStopBoundPassed,
                                                         .requestSent = &sent});
    if (!TaskPollReachedService(status, sent, g_renameStopBoundPassed)) {
      continue;
    }
    ++poll;
    if (!reply.empty() && !IsTaskReply(reply)) {
      // A page or a cookie error instead of the task's state: the task is
      // left while it may still delete.
      return TaskFollowed::kLeft;
    }
    if ((!reply.empty() && !ReplyHolds(reply, "task_errno\":0,\"")) ||
        ReplyHolds(reply, kTaskSuccessMarker)) {
      return TaskFollowed::kEnded;
    }
    if (MayPollTask(poll, kTaskPolls, g_renameStopRequested)) {
      if (!WaitBeforeNextPoll(kPollWaitMs, g_renameStopRequested, g_renameStopBoundPassed)) {
        return TaskFollowed::kStopBound;
      }
      PumpMessages();
    }
  }
  return TaskFollowed::kGivenUp;
}

// The whole request was refused as busy (another task of the account, too
// frequent): nothing was done.
bool WholeRequestBusy(const std::string& reply) {
  return reply.rfind("{\"errno\":111,", 0) == 0 || reply.rfind("{\"errno\":31034,", 0) == 0;
}

// Whether a named outcome leaves its path gone: done, or, after a send that
// may have acted (`mayHaveActed`), missing: the delete's goal is met either way.
bool LeavesPathGone(const NamedOutcome& outcome, bool mayHaveActed) {
  return outcome.error.empty() || (mayHaveActed && outcome.error == kItemMissingErrno);
}

// The synchronous reply's outcome of each path when its `info` list names
// every path of the request; empty otherwise.
std::vector<bool> SynchronousOutcomes(const std::vector<std::string>& pathUnits,
                                      const std::vector<NamedOutcome>& outcomes,
                                      bool mayHaveActed) {
  std::vector<bool> gone;
  std::vector<bool> named(outcomes.size(), false);
  for (const std::string& units : pathUnits) {
    size_t k = 0;
    while (k < outcomes.size() && (named[k] || outcomes[k].key != units)) {
      ++k;
    }
    if (k == outcomes.size() || !outcomes[k].synchronous) {
      return {};
    }
    named[k] = true;
    gone.push_back(LeavesPathGone(outcomes[k], mayHaveActed));
  }
  return gone;
}

// The paths a delete reply gives as deleted: every path on the success
// markers; on a task that ended with a list of entries, every path but those
// its entries name with an error (a failed task lists only the paths that
// failed, so a path no entry names was deleted; one whose list names none of
// the paths says nothing of them and is booked before this, of unknown
// outcome); entries for other paths count for none; on a synchronous reply whose
// `info` list names every path, each as its entry says; none otherwise. After
// a send that may have acted, a path named missing counts as deleted.
std::vector<bool> DeletedPaths(const std::vector<std::string>& pathUnits, const std::string& reply,
                               bool followedTask, bool mayHaveActed) {
  const bool allDeleted =
      followedTask ? ReplyHolds(reply, kTaskSuccessMarker) && !ReplyHolds(reply, "\"error_code\":")
                   : FindText(reply, "\"errno\":0,\"info\":[],\"request_id") != -1;
  std::vector<bool> deleted(pathUnits.size(), allDeleted);
  if (allDeleted) {
    return deleted;
  }
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  if (!followedTask) {
    std::vector<bool> each = SynchronousOutcomes(pathUnits, outcomes, mayHaveActed);
    return each.empty() ? deleted : each;
  }
  if (outcomes.empty()) {
    return deleted;
  }
  std::fill(deleted.begin(), deleted.end(), true);
  for (const NamedOutcome& outcome : outcomes) {
    if (LeavesPathGone(outcome, mayHaveActed)) {
      continue;
    }
    for (size_t i = 0; i < pathUnits.size(); ++i) {
      if (deleted[i] && pathUnits[i] == outcome.key) {
        deleted[i] = false;
        break;
      }
    }
  }
  return deleted;
}

// The key of a path in the job's ledger: its UTF-16 code units as the
// service's answers name it. A request asks for the key of the same path at
// each step (its send, its task, its booking): the last one is kept.
std::string PathKey(const std::string& path) {
  thread_local std::string t_path;
  thread_local std::string t_key;
  if (t_key.empty() || path != t_path) {
    t_key = JsonEncodedNameUnits(path);
    t_path = path;
  }
  return t_key;
}

void BookDeletion(const AccountSession& session, SendLedger& ledger,
                  const std::vector<std::string>& paths, const std::string& reply,
                  bool followedTask) {
  std::vector<std::string> pathUnits;
  for (const std::string& path : paths) {
    pathUnits.push_back(PathKey(path));
  }
  std::lock_guard lock(g_counterLock);
  const std::vector<bool> deleted =
      DeletedPaths(pathUnits, reply, followedTask, ledger.AnyMayHaveActed(pathUnits));
  std::string reason = "   失败原因：";
  if (FindText(reply, "{\"errno\":132,\"info") != -1) {
    reason = "   失败原因：删除文件需要验证您的身份。教程：" + IdentityCheckTutorialUrl() + "   ";
  }
  const ItemEnding ending = ReplyHolds(reply, "\"status\":\"failed\"") ? ItemEnding::kFailedTask
                                                                       : ItemEnding::kAnsweredError;
  // Each path is booked through the ledger: after a send that may have acted
  // a path the reply does not give as deleted is of unknown outcome. Each
  // entry goes to the thread's kept log of its kind: its path is looked up
  // once per entry, not made again for every kind at every reply.
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string name = RemoteNameFromUtf16(pathUnits[i]);
    switch (ledger.Book(pathUnits[i], deleted[i] ? Booking::kDone : Booking::kFailed)) {
      case Booking::kDone:
        ++g_deletedCount;
        AppendResultLogEntry(session.user, kLogDeleted, name);
        break;
      case Booking::kFailed:
        ++g_deleteFailedCount;
        AppendResultLogEntry(session.user, kLogDeleteFailed, name + reason + ReplyInLog(reply));
        break;
      case Booking::kUnknown:
        ++g_unknownStateCount;
        AppendResultLogEntry(session.user, kLogUnknownState,
                             name + " 原因：" + ledger.Sends(pathUnits[i]).UnknownReason(ending));
        break;
      case Booking::kOpen:
      case Booking::kOther:
        break;
    }
    PumpMessages();
  }
}

// Paths that may or may not be gone, with the reason why: a delete sent
// before a stop that the service did not answer in time, or one whose sends
// may have acted and that ended without a decided answer. `ending` (with
// `reason` empty): each path's own reason for that ending.
void BookUnknown(const AccountSession& session, SendLedger& ledger,
                 const std::vector<std::string>& paths, const std::string& reason,
                 ItemEnding ending = ItemEnding::kStopped) {
  std::lock_guard lock(g_counterLock);
  for (const std::string& path : paths) {
    const std::string key = PathKey(path);
    if (ledger.Book(key, Booking::kUnknown) != Booking::kUnknown) {
      continue;
    }
    ++g_unknownStateCount;
    AppendResultLogEntry(session.user, kLogUnknownState,
                         RemoteNameFromJsonEncoded(path) + " 原因：" +
                             (reason.empty() ? ledger.Sends(key).UnknownReason(ending) : reason));
    PumpMessages();
  }
}

// The paths that a synchronous answer naming a busy path gives as gone are
// booked deleted and taken out of `paths`: only the others are sent again.
void BookPathsGoneSoFar(const AccountSession& session, SendLedger& ledger,
                        std::vector<std::string>& paths, const std::string& reply) {
  std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  std::lock_guard lock(g_counterLock);
  std::vector<std::string> left;
  for (const std::string& path : paths) {
    const std::string units = PathKey(path);
    auto named = std::find_if(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
      return outcome.synchronous && !outcome.key.empty() && outcome.key == units;
    });
    if (named == outcomes.end() || !LeavesPathGone(*named, ledger.MayHaveActed(units))) {
      left.push_back(path);
      continue;
    }
    named->key.clear();  // one entry answers for one path
    if (ledger.Book(units, Booking::kDone) == Booking::kDone) {
      ++g_deletedCount;
      AppendResultLogEntry(session.user, kLogDeleted, RemoteNameFromUtf16(units));
    }
    PumpMessages();
  }
  paths = std::move(left);
}

}  // namespace

bool BusyOnAPath(const std::string& reply) {
  if (!ReplyHolds(reply, "{\"errno\":12,\"info\":[")) {
    return false;
  }
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (outcome.synchronous && outcome.error == "111" && !outcome.key.empty()) {
      return true;
    }
  }
  return false;
}

std::string IdentityCheckTutorialUrl() {
  return "https://" + GetServiceConfig().updateHost + "/help/identity-check.html";
}

std::string BuildDeleteBody(const std::vector<std::string>& encodedPaths) {
  std::string body = "filelist=%5B";
  for (size_t i = 0; i < encodedPaths.size(); ++i) {
    body += (i == 0 ? "\"" : "%2C\"") + encodedPaths[i] + "\"";
  }
  return body + "%5D";
}

void DeleteRemotePaths(const std::vector<std::string>& encodedPaths) {
  DeleteRemotePaths(GetAccountSession(), encodedPaths);
}

void DeleteRemotePaths(const AccountSession& session,
                       const std::vector<std::string>& encodedPaths) {
  if (encodedPaths.empty()) {
    return;
  }
  const ItemRequestScope underWay(ItemRequestJob::kRenameTask);
  LedgerScope ledgerScope;
  SendLedger& ledger = ledgerScope.Ledger();
  std::vector<std::string> paths = encodedPaths;  // those not yet booked
  std::string reply;
  bool unanswered = false;  // the last send went out and got no reply
  // Whether the service may have deleted one of the paths without an answer
  // saying so.
  const auto mayHaveActed = [&] {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& path) { return ledger.MayHaveActed(PathKey(path)); });
  };
  // Notes an event of the request on every path it carries.
  const auto noteAll = [&](auto note) {
    for (const std::string& path : paths) {
      note(ledger.Sends(PathKey(path)));
    }
  };
  // Only sends that reached the service count: a connection that failed
  // before its request went out did nothing, and the outage is waited out.
  for (int attempt = 1; attempt <= kDeleteAttempts;) {
    if (RenameStopRequested()) {
      if (mayHaveActed()) {
        BookUnknown(session, ledger, paths, unanswered ? kUnansweredAtStopReason : "");
      }
      return;
    }
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(DeleteUrl(session), {.method = kHttpPost,
                                                 .body = BuildDeleteBody(paths),
                                                 .cookies = &cookies,
                                                 .status = &status,
                                                 .timeoutSeconds = kDeleteTimeoutSeconds,
                                                 .stopFlag = &g_renameStopBoundPassed,
                                                 .requestSent = &sent});
    unanswered = false;
    if (!RequestReachedService(status, sent, RenameStopRequested)) {
      continue;
    }
    ++attempt;
    for (const std::string& path : paths) {
      unanswered = ledger.NoteSend(PathKey(path), reply, sent) || unanswered;
    }
    unanswered = unanswered && reply.empty();
    if (BusyOnAPath(reply) || WholeRequestBusy(reply)) {
      BookPathsGoneSoFar(session, ledger, paths, reply);
      if (paths.empty()) {
        return;
      }
      WaitPumpingMessages(kBusyWaitMs, kWaitMilliseconds, RenameStopRequested);
      continue;
    }
    // A page that is not the service's answer says nothing: sent again.
    if (!reply.empty() && IsServiceReply(reply)) {
      break;
    }
    PauseAfterConnectionFailure(status, RenameStopRequested);
    PumpMessages();
  }
  // The sends ran out without a decided answer, or a stop cut the last wait.
  const bool busy = BusyOnAPath(reply) || WholeRequestBusy(reply);
  const bool undecided = reply.empty() || busy || !IsServiceReply(reply);
  if (undecided && mayHaveActed()) {
    BookUnknown(session, ledger, paths, "",
                RenameStopRequested() ? ItemEnding::kStopped
                : busy                ? ItemEnding::kBusy
                                      : ItemEnding::kAttemptsRanOut);
    return;
  }
  if (reply.empty() && RenameStopRequested()) {
    return;
  }
  // The service answers before the task ran: its id says only that the
  // delete was taken on.
  const std::string taskId = CutTaskId(reply);
  if (!taskId.empty()) {
    const TaskFollowed followed = FollowTask(session, taskId, reply);
    if (followed == TaskFollowed::kStopBound) {
      BookUnknown(session, ledger, paths, kUnansweredAtStopReason);
      return;
    }
    if (followed == TaskFollowed::kGivenUp || followed == TaskFollowed::kLeft) {
      noteAll([&](ItemSends& sends) {
        if (followed == TaskFollowed::kGivenUp) {
          sends.NoteTaskGivenUp();
        } else {
          sends.NoteTaskLeft();
        }
      });
      BookUnknown(session, ledger, paths, "", ItemEnding::kTaskGivenUp);
      return;
    }
    // A failed task that names none of the paths sent (no list, or entries
    // for other paths only) may have deleted any of them.
    std::vector<std::string> keys;
    for (const std::string& path : paths) {
      keys.push_back(PathKey(path));
    }
    bool namesNone = false;
    noteAll([&](ItemSends& sends) { namesNone = sends.NoteTaskEnd(reply, keys) || namesNone; });
    if (namesNone) {
      BookUnknown(session, ledger, paths, "", ItemEnding::kFailedTask);
      return;
    }
  }
  BookDeletion(session, ledger, paths, reply, !taskId.empty());
}

std::string BuildTreeDeleteBody(const std::string& utf8Path) {
  return "filelist=" + PercentEncodeBytes("[\"" + JsonEscapedUtf8(utf8Path) + "\"]", true);
}

TreeDeleteOutcome SendTreeDelete(const AccountSession& session, const std::string& utf8Path,
                                 std::string& reply) {
  LedgerScope ledgerScope;
  SendLedger& ledger = ledgerScope.Ledger();
  const std::string body = BuildTreeDeleteBody(utf8Path);
  const std::string key = JsonEncodedNameUnits(PercentEncodeBytes(JsonEscapedUtf8(utf8Path), true));
  std::string cookies = session.cookies;
  bool sent = false;
  reply = SendHttpRequest(DeleteUrl(session), {.method = kHttpPost,
                                               .body = body,
                                               .cookies = &cookies,
                                               .timeoutSeconds = kDeleteTimeoutSeconds,
                                               .requestSent = &sent});
  ledger.NoteSend(key, reply, sent);
  if (ledger.MayHaveActed(key)) {
    ledger.Book(key, Booking::kUnknown);
    return TreeDeleteOutcome::kUnknown;
  }
  if (BusyOnAPath(reply)) {
    ledger.Book(key, Booking::kOther);
    return TreeDeleteOutcome::kBusy;
  }
  // Taken on, or answered with the path deleted. An entry for another path
  // says nothing of this one.
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  const auto names = [&](const NamedOutcome& o) { return o.key == key; };
  const bool namedDone = std::any_of(outcomes.begin(), outcomes.end(), names) &&
                         std::all_of(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& o) {
                           return !names(o) || (o.synchronous && o.error.empty());
                         });
  if (namedDone || FindText(reply, "\"errno\":0,\"info\":[],\"request_id") != -1) {
    ledger.Book(key, Booking::kDone);
    return TreeDeleteOutcome::kDeleted;
  }
  ledger.Book(key, Booking::kFailed);
  return FindText(reply, "{\"errno\":132,") != -1 ? TreeDeleteOutcome::kIdentityCheck
                                                  : TreeDeleteOutcome::kFailed;
}
