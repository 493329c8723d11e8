#include "jobs/archive_requests.h"

#include "foundation/date_time.h"
#include "foundation/error_log.h"
#include "foundation/shared_locks.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_text.h"
#include "web/service_wait_line.h"
#include "web/task_list_entries.h"
#include "web/unanswered_sends.h"

std::atomic<bool> g_archiveStopRequested{false};
std::atomic<bool> g_archiveBoundPassed{false};

namespace {

constexpr int kCreateAttempts = 10;
constexpr int kCreateRetryWaitMs = 500;
constexpr int kMovePasses = 20;
constexpr int kMoveSends = 10;
constexpr int kMovePolls = 25;
constexpr int kMovePollWaitMs = 1000;
constexpr int kBusyWaitMs = 15000;

bool HoldsEither(const std::string& reply, const char* first, const char* second) {
  return ReplyHolds(reply, first) || ReplyHolds(reply, second);
}

bool ConfirmsNewFolder(const std::string& reply) {
  return HoldsEither(reply, "\"errno\":0,", "\"errno\":0}") &&
         HoldsEither(reply, "\"isdir\":1,", "\"isdir\":1}");
}

// The service is busy with another operation of the account, as a whole or
// for the item.
bool SaysBusy(const std::string& reply) {
  return HoldsEither(reply, "{\"errno\":31034,", "{\"errno\":111,") ||
         HoldsEither(reply, "\"info\":[{\"errno\":31034,", "\"info\":[{\"errno\":111,");
}

// The move was done: the reply's own errno is 0. An entry of its `info`
// list with errno 0 may name another path and says nothing of this file.
bool SaysMoved(const std::string& reply) {
  return reply.rfind("{\"errno\":0,", 0) == 0;
}

bool ArchiveStopRequested() {
  return g_archiveStopRequested.load();
}

// The pause after a failed connection ends with the outage's bound too.
bool StopOrServiceLost() {
  return ArchiveStopRequested() || ArchiveServiceLost();
}

// Sends the move until a reply comes, pausing after a failed connection;
// after a stop nothing more is sent. `sends` notes each send; true when a send
// of this pass went out and got no reply (lost, cut or late): the service may
// have moved the file.
bool SubmitMove(const AccountSession& session, const std::string& body, SendLedger& ledger,
                const std::string& key, std::string& reply) {
  bool unanswered = false;
  const std::string url =
      ServiceUrl("/api/filemanager?async=2&onnest=fail&opera=move&bdstoken=" + session.bdstoken +
                 "&clienttype=0&app_id=250528&web=1");
  reply.clear();
  // A connection that failed before the request went out is no send.
  for (int send = 1; send <= kMoveSends && reply.empty() && !StopOrServiceLost();) {
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(url, {.method = kHttpPost,
                                  .body = body,
                                  .cookies = &cookies,
                                  .status = &status,
                                  .stopFlag = &g_archiveBoundPassed,
                                  .requestSent = &sent});
    if (!reply.empty() || sent) {
      ++send;
    }
    unanswered = (ledger.NoteSend(key, reply, sent) && reply.empty()) || unanswered;
    if (reply.empty()) {
      PauseAfterConnectionFailure(status, StopOrServiceLost);
      PumpMessages();
    }
  }
  return unanswered;
}

// kFailed: the task ended without the move. kUnanswered: the stop's bound
// passed before the task ended. kLeft: a poll was answered by something else
// than the task's state (a page): the task may still move the file.
enum class PollEnd { kDone, kFailed, kInvalidCookies, kUndecided, kLeft, kUnanswered };

PollEnd PollMove(const AccountSession& session, const std::string& taskId, std::string& reply) {
  const std::string url =
      ServiceUrl("/share/taskquery?taskid=" + taskId + "&clienttype=0&app_id=250528&web=1");
  // Only polls that reached the service count: a refused one is polled again
  // until the service answers or the outage's bound has passed.
  for (int poll = 1; MayPollTask(poll, kMovePolls, g_archiveStopRequested);) {
    if (g_archiveBoundPassed.load()) {
      return PollEnd::kUnanswered;
    }
    if (ArchiveServiceLost()) {
      return PollEnd::kUndecided;
    }
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    reply = SendHttpRequest(url, {.cookies = &cookies,
                                  .status = &status,
                                  .stopFlag = &g_archiveBoundPassed,
                                  .requestSent = &sent});
    if (!TaskPollReachedService(status, sent, g_archiveBoundPassed)) {
      continue;
    }
    ++poll;
    if (ReplyHolds(reply, "task_errno\":0,\"status\":\"success")) {
      return PollEnd::kDone;
    }
    if (ReplyHolds(reply, "{\"errno\":-6,\"request_id")) {
      return PollEnd::kInvalidCookies;
    }
    if (!reply.empty() && !IsTaskReply(reply)) {
      return PollEnd::kLeft;
    }
    if (ReplyHolds(reply, "\"status\":\"failed\"")) {
      return PollEnd::kFailed;
    }
    if (!WaitBeforeNextPoll(kMovePollWaitMs, g_archiveStopRequested, g_archiveBoundPassed)) {
      return PollEnd::kUnanswered;
    }
  }
  return PollEnd::kUndecided;
}

// A path of the move as the service holds it: read from the body as the
// service reads it.
std::string MovedNameInLog(const std::string& encoded) {
  return RemoteNameFromJsonEncoded(JsonEscapeEncodedText(encoded));
}

// A move whose outcome is unknown: the file may or may not be in its folder.
void BookUnknownMove(const AccountSession& session, const std::string& logStamp,
                     const std::string& encodedSource, const std::string& encodedTargetFolder,
                     const std::string& reason) {
  std::lock_guard lock(g_logFileLock);
  ResultLog(session.user, kLogUnknownState, logStamp.empty() ? MakeLocalStampText() : logStamp)
      .Append(MovedNameInLog(encodedSource) + "----->到：" + MovedNameInLog(encodedTargetFolder) +
              "   原因：" + reason);
}

// How a move ends once the service could not be reached within the bound:
// where nothing of it may have acted the file stays where it is, otherwise it
// is of unknown outcome.
MoveOutcome EndMoveForLostService(const AccountSession& session, const std::string& logStamp,
                                  const std::string& encodedSource,
                                  const std::string& encodedTargetFolder, const ItemSends& sends) {
  if (!sends.MayHaveActed()) {
    return MoveOutcome::kNotReached;
  }
  const char* cause = sends.Cause() == ActedCause::kTaskGivenUp ? kCauseTaskGivenUp
                      : sends.Cause() == ActedCause::kFailedTaskNamingNoItems
                          ? kCauseFailedTaskNamingNoItems
                      : sends.Cause() == ActedCause::kNotServiceReply ? kCauseNotServiceReply
                      : sends.Cause() == ActedCause::kTaskLeft        ? kCauseTaskLeft
                                                                      : kCauseSentWithoutAnswer;
  BookUnknownMove(session, logStamp, encodedSource, encodedTargetFolder,
                  std::string(cause) + "，之后" + kArchiveServiceLostReason + kUnknownOutcomeTail);
  return MoveOutcome::kUnknown;
}

// Whether the reply (a failed task's list or a synchronous answer) names the
// file missing.
bool NamesFileMissing(const std::string& reply) {
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (outcome.error == kItemMissingErrno) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ArchiveServiceLost() {
  return ServiceUnreachableMs() >= kArchiveOutageBoundMs;
}

bool CreateRemoteFolder(const AccountSession& session, const std::string& encodedFolder) {
  const std::string url = ServiceUrl(
      "/api/create?a=commit&channel=chunlei&web=1&app_id=250528&bdstoken=" + session.bdstoken +
      "&logid=" + MakeLogIdFromCookies(session.cookies) + "&clienttype=0");
  const std::string body = "path=" + encodedFolder + "&isdir=1&block_list=%5B%5D";
  // Only sends that reached the service count: an outage is waited out.
  for (int attempts = 0; attempts < kCreateAttempts && !StopOrServiceLost();) {
    std::string cookies = session.cookies;
    int status = 0;
    bool sent = false;
    const std::string reply = SendHttpRequest(url, {.method = kHttpPost,
                                                    .body = body,
                                                    .cookies = &cookies,
                                                    .status = &status,
                                                    .stopFlag = &g_archiveBoundPassed,
                                                    .requestSent = &sent});
    if (ConfirmsNewFolder(reply)) {
      return true;
    }
    if (!RequestReachedService(status, sent, StopOrServiceLost)) {
      continue;
    }
    ++attempts;
    WaitPumpingMessages(kCreateRetryWaitMs, kWaitMilliseconds, ArchiveStopRequested);
  }
  return false;
}

std::string BuildMoveBody(const std::string& encodedSource, const std::string& encodedTargetFolder,
                          const std::string& encodedName) {
  // Built from its parts, each a JSON string of exactly its name: no text of
  // one part is ever read as another's.
  return "filelist=" + UrlEncodeText("[{\"path\":\"") + JsonEscapeEncodedText(encodedSource) +
         UrlEncodeText("\",\"dest\":\"") + JsonEscapeEncodedText(encodedTargetFolder) +
         UrlEncodeText("\",\"newname\":\"") + JsonEscapeEncodedText(encodedName) +
         UrlEncodeText("\"}]");
}

MoveOutcome MoveRemoteFile(const AccountSession& session, const std::string& encodedSource,
                           const std::string& encodedTargetFolder, const std::string& encodedName,
                           const std::string& logStamp) {
  const std::string body = BuildMoveBody(encodedSource, encodedTargetFolder, encodedName);
  LedgerScope ledgerScope;
  SendLedger& ledger = ledgerScope.Ledger();
  const std::string key = JsonEncodedNameUnits(JsonEscapeEncodedText(encodedSource));
  ItemSends& sends = ledger.Sends(key);
  // Books the move through the ledger, once: after a send that may have moved
  // the file a failure is of unknown outcome (`ending`: how it ended then).
  const auto book = [&](MoveOutcome outcome, const std::string& reason) {
    const Booking booked = ledger.Book(key, outcome == MoveOutcome::kMoved     ? Booking::kDone
                                            : outcome == MoveOutcome::kUnknown ? Booking::kUnknown
                                                                               : Booking::kFailed);
    if (booked == Booking::kUnknown) {
      BookUnknownMove(session, logStamp, encodedSource, encodedTargetFolder, reason);
      return MoveOutcome::kUnknown;
    }
    return outcome;
  };
  // The service unreachable past the archive's bound: a move that may have
  // acted is of unknown outcome, booked once.
  const auto endForLostService = [&] {
    const MoveOutcome outcome =
        EndMoveForLostService(session, logStamp, encodedSource, encodedTargetFolder, sends);
    if (outcome == MoveOutcome::kUnknown) {
      ledger.Book(key, Booking::kUnknown);
    }
    return outcome;
  };
  std::string reply;
  std::string taskId;         // the last one the service gave
  bool mayHaveMoved = false;  // the last pass got no reply, or its task had not ended
  for (int pass = 1; pass <= kMovePasses; ++pass) {
    if (ArchiveStopRequested()) {
      return book(MoveOutcome::kFailed, mayHaveMoved ? std::string(kUnansweredAtStopReason)
                                                     : sends.UnknownReason(ItemEnding::kStopped));
    }
    if (ArchiveServiceLost()) {
      return endForLostService();
    }
    const bool passUnanswered = SubmitMove(session, body, ledger, key, reply);
    if (reply.empty() && ArchiveServiceLost()) {
      return endForLostService();
    }
    mayHaveMoved = reply.empty() && passUnanswered;
    const std::string passTaskId = CutTaskId(reply);
    if (!passTaskId.empty()) {
      taskId = passTaskId;
      const PollEnd end = PollMove(session, taskId, reply);
      if (end == PollEnd::kDone) {
        return book(MoveOutcome::kMoved, "");
      }
      if (end == PollEnd::kUnanswered) {
        return book(MoveOutcome::kUnknown, kUnansweredAtStopReason);
      }
      if (end == PollEnd::kInvalidCookies) {
        // The task was taken on and is left: it may still move the file.
        sends.NoteTaskLeft();
        break;
      }
      if (end == PollEnd::kUndecided || end == PollEnd::kLeft) {
        // The task may still move the file: a later "missing" may be its doing.
        mayHaveMoved = true;
        if (end == PollEnd::kLeft) {
          sends.NoteTaskLeft();
        } else {
          sends.NoteTaskGivenUp();
        }
        continue;
      }
      // A failed task lists what failed: an entry for the file without an
      // error says it was moved. One that names no item may have moved it.
      for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
        if (outcome.key == key && outcome.error.empty()) {
          return book(MoveOutcome::kMoved, "");
        }
      }
      sends.NoteTaskEnd(reply, key);
    } else if (SaysMoved(reply)) {
      return book(MoveOutcome::kMoved, "");
    }
    // The file is missing: after a send that may have moved it, that send's
    // doing, perhaps; otherwise it is gone and no pass will find it.
    if (NamesFileMissing(reply)) {
      if (sends.MayHaveActed()) {
        return book(MoveOutcome::kUnknown, sends.UnknownReason(ItemEnding::kAnsweredMissing));
      }
      break;
    }
    if (!passTaskId.empty()) {
      // A failed task: the next pass after a poll's wait.
      WaitPumpingMessages(kMovePollWaitMs, kWaitMilliseconds, ArchiveStopRequested);
    } else if (SaysBusy(reply)) {
      WaitPumpingMessages(kBusyWaitMs, kWaitMilliseconds, ArchiveStopRequested);
    } else {
      PumpMessages();
    }
  }
  // The passes ran out (or ended) after a send that may have moved the file.
  if (sends.MayHaveActed()) {
    const ItemEnding ending =
        ArchiveStopRequested()                     ? ItemEnding::kStopped
        : SaysBusy(reply)                          ? ItemEnding::kBusy
        : TaskFailedNamingNoItems(reply)           ? ItemEnding::kFailedTask
        : !IsServiceReply(reply) && !reply.empty() ? ItemEnding::kAttemptsRanOut
        : ReplyHolds(reply, "\"status\":\"failed\"") || !ReadNamedOutcomes(reply).empty()
            ? ItemEnding::kAnsweredError
            : ItemEnding::kAttemptsRanOut;
    return book(MoveOutcome::kUnknown, sends.UnknownReason(ending));
  }
  if (book(MoveOutcome::kFailed, "") != MoveOutcome::kFailed) {
    return MoveOutcome::kUnknown;
  }
  AppendErrorLogLine("移动失败2：" + encodedSource + "---->名：" + encodedName + "----->到：" +
                     encodedTargetFolder + "----->taskid:" + taskId + "  ret：" +
                     ReplyInLog(reply));
  return MoveOutcome::kFailed;
}
