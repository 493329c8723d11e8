#include "jobs/copy_request.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "data/program_wide_objects.h"
#include "foundation/blank_lines.h"
#include "foundation/random_values.h"
#include "foundation/shared_locks.h"
#include "foundation/text_search.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "jobs/copy_job_state.h"
#include "platform/control_store.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_text.h"
#include "web/service_wait_line.h"
#include "web/task_list_entries.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kSubmissions = 100;
constexpr int kPolls = 300;
constexpr int kKeepBothSubmissions = 300;
constexpr int kTimeoutSeconds = 5;
constexpr int kSubmissionWaitMs = 800;
constexpr int kItemErrorsWaitMs = 2000;
constexpr int kPollWaitMs = 1000;
constexpr int kRunningWaitMs = 2000;

// Poll reply markers, tested in this order.
constexpr const char* kSuccessLooseMarker = "task_errno: 0, status: \"success\"";
constexpr const char* kSuccessMarker = "task_errno\":0,\"status\":\"success\",\"list";
constexpr const char* kBadPathFromMarker = "{\"error_code\":-7,\"from\"";
constexpr const char* kBadPathPathMarker = "{\"error_code\":-7,\"path\"";
constexpr const char* kSameNameMarker = "\"task_errno\":-30,\"status\":\"failed\",\"list";
constexpr const char* kRunningMarker = "task_errno\":0,\"status\":\"running\",";
constexpr const char* kMissingMarker = "list\":[{\"error_code\":-9,";
// Submission replies.
constexpr const char* kItemErrorsMarker = "{\"errno\":12,\"info\":[{\"errno\":";
constexpr const char* kAcceptedMarker = "\"errno\":0,\"info\":[],\"request_id";

// kUnanswered: the stop's bound passed before the task ended. kFailed: the
// task ended failed in no named way.
enum class TaskEnd {
  kDone1,
  kDone2,
  kBadPath,
  kSameName,
  kMissing,
  kFailed,
  kUnanswered,
  kUndecided
};

// One call: the account, where to, the log stamp, the logid, and what its
// sends have left open.
struct CopyCall {
  const AccountSession& session;
  const std::string& destination;
  const std::string& stamp;
  std::string logId;
  // The sources still to copy: those a synchronous answer gives as done leave.
  std::vector<std::string> sources{};
  // Whether a send may have made the copy without an answer saying so (a
  // send without a reply, a task given up while it ran, a failed task that
  // named no item): a same-named item at the target may be that copy. A
  // repeat of the call starts from what the first left.
  ItemSends sends{};
  // Some sources were booked of unknown outcome on the way: the folder's copy
  // is counted of unknown outcome however the rest ends.
  bool unknownPart = false;
};

bool Wait(int ms) {
  return WaitPumpingMessages(ms, kWaitMilliseconds, CopyStopRequested) == 1;
}

// `unanswered`: the request went out and no reply came (lost, cut or later
// than the time-out); a connection that failed before it went out is not
// such a send.
std::string Post(CopyCall& call, const std::string& body, bool& unanswered) {
  const std::string url = ServiceUrl(
      "/api/filemanager?opera=copy&async=2&onnest=fail&channel=chunlei&web=1&app_id=250528"
      "&bdstoken=" +
      call.session.bdstoken + "&logid=" + call.logId + "&clienttype=0");
  std::string cookies = call.session.cookies;
  std::string headers = FillRequestHeaderTemplate(body.size());
  bool sent = false;
  std::string reply = SendHttpRequest(url, {.method = kHttpPost,
                                            .body = body,
                                            .cookies = &cookies,
                                            .headers = &headers,
                                            .timeoutSeconds = kTimeoutSeconds,
                                            .stopFlag = &g_copyStopBoundPassed,
                                            .requestSent = &sent});
  unanswered = call.sends.NoteSend(reply, sent);
  return reply;
}

std::string QueryTask(const CopyCall& call, const std::string& taskId) {
  std::string cookies = call.session.cookies;
  return SendHttpRequest(
      ServiceUrl("/share/taskquery?taskid=" + taskId +
                 "&clienttype=0&app_id=250528&web=1&dp-logid=" + MakeRandomLogId()),
      {.cookies = &cookies, .timeoutSeconds = kTimeoutSeconds, .stopFlag = &g_copyStopBoundPassed});
}

// Follows a copy task until its reply tells how it ended, at most kPolls
// polls; `reply` is left holding the last reply. A stop makes the polls
// faster and lifts their count, up to the stop's bound. A failed task ends
// the polls at once; one that names no item, or one given up while it ran,
// leaves the call's sends as ones that may have acted.
TaskEnd PollCopyTask(CopyCall& call, const std::string& taskId, std::string& reply) {
  for (int poll = 1; MayPollTask(poll, kPolls, g_copyStopRequested); ++poll) {
    if (g_copyStopBoundPassed.load()) {
      return TaskEnd::kUnanswered;
    }
    WaitWhileCopyPaused();
    reply = QueryTask(call, taskId);
    if (ReplyHolds(reply, kSuccessLooseMarker)) {
      return TaskEnd::kDone1;
    }
    if (ReplyHolds(reply, kSuccessMarker)) {
      return TaskEnd::kDone2;
    }
    if (ReplyHolds(reply, kBadPathFromMarker) || ReplyHolds(reply, kBadPathPathMarker)) {
      return TaskEnd::kBadPath;
    }
    if (ReplyHolds(reply, kSameNameMarker)) {
      return TaskEnd::kSameName;
    }
    if (ReplyHolds(reply, kRunningMarker)) {
      Wait(kRunningWaitMs);
    }
    if (ReplyHolds(reply, kMissingMarker)) {
      return TaskEnd::kMissing;
    }
    if (ReplyHolds(reply, "\"status\":\"failed\"")) {
      call.sends.NoteTaskEnd(reply);
      return TaskEnd::kFailed;
    }
    if (!WaitBeforeNextPoll(kPollWaitMs, g_copyStopRequested, g_copyStopBoundPassed)) {
      return TaskEnd::kUnanswered;
    }
  }
  call.sends.NoteTaskGivenUp();
  return TaskEnd::kUndecided;
}

// Raises one counter (nullptr: none) and writes one entry to a result log.
void Book(const CopyCall& call, std::atomic<int>* counter, const char* kind,
          const std::string& entry) {
  if (counter != nullptr) {
    std::lock_guard lock(g_counterLock);
    ++*counter;
  }
  std::lock_guard lock(g_logFileLock);
  ResultLog(call.session.user, kind, call.stamp).Append(entry);
}

// A path of the encoded body with every doubled slash made single.
std::string SingleSlashes(const std::string& encodedPath) {
  return ReplaceAllText(encodedPath, UrlEncodeText("//"), UrlEncodeText("/"));
}

// The body as the log shows it: every name in it as the service holds it.
std::string Decoded(const std::string& body) {
  return RemoteNameFromEncoded(body);
}

// `reply` as received (the logs quote it, ReplyInLog).
std::string Where(const CopyCall& call, const std::string& body, const std::string& reply) {
  return Decoded(body) + "----->到：" + call.destination + "----->ret：" + ReplyInLog(reply);
}

std::string BookDone(const CopyCall& call, const std::string& body, const char* result) {
  Book(call, call.unknownPart ? &g_copyUnknownCount : &g_copiedCount, kLogCopied,
       Decoded(body) + "\r\n");
  return result;
}

// A copy of unknown outcome, with the reason why.
std::string BookUnknown(const CopyCall& call, const std::string& body, const std::string& reason) {
  Book(call, &g_copyUnknownCount, kLogUnknownState, Decoded(body) + "   原因：" + reason + "\r\n");
  return kCopyUnknownResult;
}

std::string BookBadPath(const CopyCall& call, const std::string& body, const std::string& reply) {
  Book(call, &g_copyFailedCount, kLogCopyFailed,
       "要复制的路径错误：" + Where(call, body, RemoveBlankLines(reply)) + "\r\n\r\n");
  return kCopyBadPathResult + reply;
}

std::string BookMissing(const CopyCall& call, const std::string& body, const std::string& reply) {
  Book(call, &g_copyFailedCount, kLogCopyFailed, "被复制文件不存在：" + Where(call, body, reply));
  return kCopyMissingResult + reply;
}

// A copy sent before a stop that the service did not answer in time: it may
// or may not have been done. Counted of unknown outcome.
std::string BookUnanswered(const CopyCall& call, const std::string& body) {
  BookUnknown(call, body, kUnansweredAtStopReason);
  return kCopyStoppedResult;
}

// A stop before the copy was decided: after a send that may have acted the
// copy is of unknown outcome (`lastUnanswered`: the last send itself got no
// answer); otherwise nothing was done.
std::string BookStopped(const CopyCall& call, const std::string& body, bool lastUnanswered) {
  if (lastUnanswered) {
    return BookUnanswered(call, body);
  }
  if (call.sends.MayHaveActed()) {
    BookUnknown(call, body, call.sends.UnknownReason(ItemEnding::kStopped));
  }
  return kCopyStoppedResult;
}

// The key of a source as the service's answers name it (NamedOutcome::key).
std::string SourceKey(const std::string& source) {
  return JsonEncodedNameUnits(SingleSlashes(UrlEncodeText(JsonTextOfRemoteName(source))));
}

// A failed task names the sources that failed (with an error); a source it
// does not name so was copied. Those are booked and leave `call.sources`, so
// that a resubmission to keep both copies sends only the sources that met a
// same-named item. A list that names none of the sources with an error
// leaves them all.
void BookSourcesNotFailed(CopyCall& call, const std::string& reply) {
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  std::vector<std::string> failed;
  for (const std::string& source : call.sources) {
    const std::string key = SourceKey(source);
    if (std::any_of(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
          return outcome.key == key && !outcome.error.empty();
        })) {
      failed.push_back(source);
    }
  }
  if (failed.empty() || failed.size() == call.sources.size()) {
    return;
  }
  for (const std::string& source : call.sources) {
    if (std::find(failed.begin(), failed.end(), source) == failed.end()) {
      Book(call, nullptr, kLogCopied,
           Decoded(BuildCopyBody({source}, call.destination, false)) + "\r\n");
    }
  }
  call.sources = std::move(failed);
}

// The sources that a synchronous answer gives as done (or, after a send
// without an answer, as already there) are booked and leave `call.sources`:
// sending them again would copy them twice. True when none is left; the
// folder's copy is then counted.
bool BookSourcesDoneSoFar(CopyCall& call, const std::string& reply) {
  std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  std::vector<std::string> left;
  for (const std::string& source : call.sources) {
    const std::string body = BuildCopyBody({source}, call.destination, false);
    const std::string key = SourceKey(source);
    auto named = std::find_if(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
      return outcome.synchronous && !outcome.key.empty() && outcome.key == key;
    });
    if (named != outcomes.end() && named->error.empty()) {
      Book(call, nullptr, kLogCopied, Decoded(body) + "\r\n");
    } else if (named != outcomes.end() && call.sends.MayHaveActed() &&
               named->error == kSameNameErrno) {
      Book(call, nullptr, kLogUnknownState,
           Decoded(body) + "   原因：" + call.sends.UnknownReason(ItemEnding::kAnsweredSameName) +
               "\r\n");
      call.unknownPart = true;
    } else {
      left.push_back(source);
      continue;
    }
    named->key.clear();  // one entry answers for one source
  }
  call.sources = std::move(left);
  if (!call.sources.empty()) {
    return false;
  }
  std::lock_guard lock(g_counterLock);
  ++*(call.unknownPart ? &g_copyUnknownCount : &g_copiedCount);
  return true;
}

std::string BookSameName(const CopyCall& call, const std::string& body, const std::string& reply) {
  Book(call, &g_copySameNameCount, kLogCopyFailed, "复制同名失败111：" + Where(call, body, reply));
  return kCopySameNameResult + reply;
}

// The end of no named kind. A first call whose reply shows the failed-task
// state is repeated by the job, so only the repeat books it; after a stop
// there is no repeat, so the first call books it. After a send that may have
// acted the copy is of unknown outcome instead of failed.
std::string BookGenericFailure(const CopyCall& call, const std::string& body,
                               const std::string& reply, int retryFlag) {
  const bool failedTask = CopyResultAsksRepeat(reply);
  if (retryFlag == 0 && failedTask && !CopyStopRequested()) {
    return reply;
  }
  if (call.sends.MayHaveActed()) {
    BookUnknown(call, body,
                call.sends.UnknownReason(CopyStopRequested() ? ItemEnding::kStopped
                                         : ReplyHolds(reply, "\"status\":\"failed\"")
                                             ? ItemEnding::kFailedTask
                                             : ItemEnding::kTaskGivenUp));
    return reply;
  }
  const char* head = retryFlag == 0 && !failedTask ? "复制失败2：" : "复制失败3：";
  Book(call, &g_copyFailedCount, kLogCopyFailed,
       head + Where(call, body, RemoveBlankLines(reply)) + "\r\n\r\n");
  return reply;
}

// Books a task's end; nullopt for an end the caller decides (same name,
// undecided).
std::optional<std::string> BookTaskEnd(const CopyCall& call, TaskEnd end, const std::string& body,
                                       const std::string& reply, const char* doneResult) {
  switch (end) {
    case TaskEnd::kDone1:
      return BookDone(call, body, doneResult != nullptr ? doneResult : kCopyDoneResult1);
    case TaskEnd::kDone2:
      return BookDone(call, body, doneResult != nullptr ? doneResult : kCopyDoneResult2);
    case TaskEnd::kBadPath:
      return BookBadPath(call, body, reply);
    case TaskEnd::kMissing:
      return BookMissing(call, body, reply);
    case TaskEnd::kUnanswered:
      return BookUnanswered(call, body);
    case TaskEnd::kSameName:
    case TaskEnd::kFailed:
    case TaskEnd::kUndecided:
      break;
  }
  return std::nullopt;
}

// Submits the sources again with the keep-both option until the service
// accepts them, and follows the task it starts like the first one. A stop
// before the service took the resubmission on books the first task's end
// (`firstBody`, `firstReply`): nothing was resubmitted.
std::string KeepBoth(CopyCall& call, int retryFlag, const std::string& firstBody,
                     const std::string& firstReply) {
  std::string reply;
  std::string body;
  for (int attempt = 1; attempt <= kKeepBothSubmissions; ++attempt) {
    if (CopyStopRequested()) {
      return BookSameName(call, firstBody, firstReply);
    }
    WaitWhileCopyPaused();
    body = BuildCopyBody(call.sources, call.destination, true);
    bool unanswered = false;
    reply = Post(call, body, unanswered);
    if (unanswered) {
      // The service may have made the second copy: another send could make
      // a third.
      return CopyStopRequested() ? BookUnanswered(call, body)
                                 : BookUnknown(call, body, kLostKeepBothReplyReason);
    }
    const std::string taskId = CutTaskId(reply);
    if (!taskId.empty()) {
      const TaskEnd end = PollCopyTask(call, taskId, reply);
      if (std::optional<std::string> result =
              BookTaskEnd(call, end, body, reply, kCopyKeepBothDoneResult)) {
        return *result;
      }
      return BookGenericFailure(call, body, reply, retryFlag);
    }
    if (ReplyHolds(reply, kAcceptedMarker)) {
      return BookDone(call, body, kCopyKeepBothDoneResult);
    }
    Wait(kSubmissionWaitMs);
  }
  return BookGenericFailure(call, body, reply, retryFlag);
}

}  // namespace

std::string BuildCopyBody(const std::vector<std::string>& sources,
                          const std::string& encodedDestination, bool keepBoth) {
  // Built from its parts, each a JSON string of exactly its name (a double
  // quote or backslash escaped, never dropped or read as an escape), the
  // items joined by commas: no text of a name is ever read as another part.
  const std::string destination = SingleSlashes(JsonEscapeEncodedText(encodedDestination));
  std::string items;
  for (const std::string& source : sources) {
    const std::string path = JsonTextOfRemoteName(source);
    items += (items.empty() ? "" : UrlEncodeText(",")) + UrlEncodeText("{\"path\":\"") +
             SingleSlashes(UrlEncodeText(path)) + UrlEncodeText("\",\"dest\":\"") + destination +
             UrlEncodeText("\",\"newname\":\"") + UrlEncodeText(TextRightOfMarker(path, "/")) +
             UrlEncodeText(keepBoth ? "\",\"ondup\":\"newcopy\"}" : "\"}");
  }
  return "filelist=" + UrlEncodeText("[") + items + UrlEncodeText("]");
}

std::string CopyIntoFolder(const AccountSession& session, const std::string& encodedDestination,
                           const std::string& stamp, int retryFlag, ItemSends* sends) {
  const ServiceWaitLine waitLine;  // its waits for the service show on the status line
  std::string body = BuildCopyBody(g_copySources, encodedDestination, false);
  if (encodedDestination.empty()) {
    return kCopyNoDestinationResult;
  }
  CopyCall call{session,       encodedDestination,
                stamp,         MakeLogIdFromCookies(session.cookies),
                g_copySources, sends != nullptr ? *sends : ItemSends()};
  // What this call's sends leave open goes back to the caller, however it ends.
  struct CarryBack {
    ItemSends* to;
    const ItemSends& from;
    ~CarryBack() {
      if (to != nullptr) {
        *to = from;
      }
    }
  } carryBack{sends, call.sends};
  std::string reply;
  std::string taskId;
  bool unanswered = false;  // the last send got no reply
  for (int attempt = 1; attempt <= kSubmissions && taskId.empty(); ++attempt) {
    if (CopyStopRequested()) {
      return BookStopped(call, body, unanswered);
    }
    WaitWhileCopyPaused();
    reply = Post(call, body, unanswered);
    taskId = CutTaskId(reply);
    if (taskId.empty()) {
      if (ReplyHolds(reply, kItemErrorsMarker)) {
        if (BookSourcesDoneSoFar(call, reply)) {
          return kCopyDoneResult2;
        }
        body = BuildCopyBody(call.sources, encodedDestination, false);
        Wait(kItemErrorsWaitMs);
      }
      Wait(kSubmissionWaitMs);
    }
  }
  if (taskId.empty()) {
    if (CopyStopRequested()) {
      return BookStopped(call, body, unanswered);
    }
    if (call.sends.MayHaveActed()) {
      // The submissions ran out after one that may have made the copy.
      const bool busy = ReplyHolds(reply, "\"errno\":111,") || ReplyHolds(reply, "errno\":31034,");
      BookUnknown(call, body,
                  call.sends.UnknownReason(busy ? ItemEnding::kBusy : ItemEnding::kAttemptsRanOut));
      return kCopyUnknownResult;
    }
    Book(call, &g_copyFailedCount, kLogCopyFailed,
         "复制失败1：" + Decoded(body) + "----->ret：" + ReplyInLog(RemoveBlankLines(reply)) +
             "\r\n\r\n");
    return kCopyNoTaskResult + reply;
  }
  const TaskEnd end = PollCopyTask(call, taskId, reply);
  if (std::optional<std::string> result = BookTaskEnd(call, end, body, reply, nullptr)) {
    return *result;
  }
  if (end == TaskEnd::kSameName) {
    // After a send without an answer the same-named item may be the copy
    // that send made: never copied a second time, never booked a failure.
    if (call.sends.MayHaveActed()) {
      return BookUnknown(call, body, call.sends.UnknownReason(ItemEnding::kAnsweredSameName));
    }
    BookSourcesNotFailed(call, reply);
    body = BuildCopyBody(call.sources, encodedDestination, false);
    if (GetControlStore().Checked(kCopyKeepBothBox)) {
      return KeepBoth(call, retryFlag, body, reply);
    }
    return BookSameName(call, body, reply);
  }
  return BookGenericFailure(call, body, reply, retryFlag);
}

void BookCopyFailure(const AccountSession& session, const std::string& stamp,
                     const std::string& entry) {
  const std::string destination;
  Book(CopyCall{session, destination, stamp, {}}, &g_copyFailedCount, kLogCopyFailed, entry);
}

bool CopyResultAsksRepeat(const std::string& result) {
  for (const char* named : {kCopyNoTaskResult, kCopyBadPathResult, kCopyMissingResult,
                            kCopySameNameResult, kCopyUnknownResult}) {
    if (result.rfind(named, 0) == 0) {
      return false;
    }
  }
  return ReplyHolds(result, kCopyFailedTaskMarker);
}
