#include "jobs/copy_request.h"

#include <algorithm>
#include <functional>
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
constexpr const char* kSameNameMarker = "\"task_errno\":-30,\"status\":\"failed\",\"list";
constexpr const char* kRunningMarker = "task_errno\":0,\"status\":\"running\",";
// A task's error for a source whose path is wrong.
constexpr const char* kBadPathErrno = "-7";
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

// One call: the account, where to, the log stamp, the logid, the job's
// ledger and the sources still open in it.
struct CopyCall {
  const AccountSession& session;
  const std::string& destination;
  const std::string& stamp;
  std::string logId;
  // The job's ledger: one entry per source copied into this destination,
  // every send noted, every ending booked through it (null: books without,
  // for a failure of no source).
  SendLedger* ledger = nullptr;
  // The sources still to copy: those booked (a synchronous answer gives them
  // as done, a failed task does not name them) leave.
  std::vector<std::string> sources{};
};

bool Wait(int ms) {
  return WaitPumpingMessages(ms, kWaitMilliseconds, CopyStopRequested) == 1;
}

// A path of the encoded body with every doubled slash made single.
std::string SingleSlashes(const std::string& encodedPath) {
  return ReplaceAllText(encodedPath, UrlEncodeText("//"), UrlEncodeText("/"));
}

// The key of a source as the service's answers name it (NamedOutcome::key).
std::string SourceKey(const std::string& source) {
  return JsonEncodedNameUnits(SingleSlashes(UrlEncodeText(JsonTextOfRemoteName(source))));
}

// The key of a source's copy into the call's destination in the ledger.
std::string EntryKey(const CopyCall& call, const std::string& source) {
  return SourceKey(source) + std::string("\n\0", 2) + call.destination;
}

// Whether a send of one of the call's open sources may have made its copy
// without an answer saying so (a send without a reply or with a page that
// is not the service's, a task given up or left while it ran, a failed task
// that named no item): a same-named item at the target may be that copy.
bool MayHaveActed(const CopyCall& call) {
  for (const std::string& source : call.sources) {
    if (call.ledger->MayHaveActed(EntryKey(call, source))) {
      return true;
    }
  }
  return false;
}

// What the call's sends left open: those of the first open source that may
// have acted, for the reason of an unknown outcome.
const ItemSends& CallSends(const CopyCall& call) {
  static const ItemSends none;
  for (const std::string& source : call.sources) {
    if (call.ledger->MayHaveActed(EntryKey(call, source))) {
      return call.ledger->Sends(EntryKey(call, source));
    }
  }
  return none;
}

// Notes an event of the call's task on every source it carries.
template <typename Note>
void NoteAll(const CopyCall& call, Note note) {
  for (const std::string& source : call.sources) {
    note(call.ledger->Sends(EntryKey(call, source)));
  }
}

// `unanswered`: the request went out and no reply came (lost, cut or later
// than the time-out); a connection that failed before it went out is not
// such a send. `reached`: the request went out. One that did not asked the
// service nothing and is no submission: it is followed by a short pause
// (ended by the stop) and sent again, so an outage is waited out. Every send
// is noted on the ledger for each source it carries.
std::string Post(CopyCall& call, const std::string& body, bool& unanswered, bool& reached) {
  const std::string url = ServiceUrl(
      "/api/filemanager?opera=copy&async=2&onnest=fail&channel=chunlei&web=1&app_id=250528"
      "&bdstoken=" +
      call.session.bdstoken + "&logid=" + call.logId + "&clienttype=0");
  std::string cookies = call.session.cookies;
  std::string headers = FillRequestHeaderTemplate(body.size());
  int status = 0;
  bool sent = false;
  std::string reply = SendHttpRequest(url, {.method = kHttpPost,
                                            .body = body,
                                            .cookies = &cookies,
                                            .headers = &headers,
                                            .status = &status,
                                            .timeoutSeconds = kTimeoutSeconds,
                                            .stopFlag = &g_copyStopBoundPassed,
                                            .requestSent = &sent});
  for (const std::string& source : call.sources) {
    call.ledger->NoteSend(EntryKey(call, source), reply, sent);
  }
  unanswered = SentWithoutAnswer(reply, sent);
  reached = RequestReachedService(status, sent, CopyStopRequested);
  return reply;
}

// `reached`: the poll reached the service (TaskPollReachedService).
std::string QueryTask(const CopyCall& call, const std::string& taskId, bool& reached) {
  std::string cookies = call.session.cookies;
  int status = 0;
  bool sent = false;
  std::string reply =
      SendHttpRequest(ServiceUrl("/share/taskquery?taskid=" + taskId +
                                 "&clienttype=0&app_id=250528&web=1&dp-logid=" + MakeRandomLogId()),
                      {.cookies = &cookies,
                       .status = &status,
                       .timeoutSeconds = kTimeoutSeconds,
                       .stopFlag = &g_copyStopBoundPassed,
                       .requestSent = &sent});
  reached = TaskPollReachedService(status, sent, g_copyStopBoundPassed);
  return reply;
}

// The keys of the call's open sources as the service's answers name them.
std::vector<std::string> SourceKeys(const CopyCall& call) {
  std::vector<std::string> keys;
  keys.reserve(call.sources.size());
  for (const std::string& source : call.sources) {
    keys.push_back(SourceKey(source));
  }
  return keys;
}

// The errors (empty for done) of the reply's entries that name one of the
// call's sources, in reply order: an entry for any other path says nothing
// of this copy.
std::vector<std::string> SourceErrors(const CopyCall& call, const std::string& reply) {
  const std::vector<std::string> keys = SourceKeys(call);
  std::vector<std::string> errors;
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (std::find(keys.begin(), keys.end(), outcome.key) != keys.end()) {
      errors.push_back(outcome.error);
    }
  }
  return errors;
}

// A failed task that names one of the call's sources with the same-name
// error: a task that ends -30 naming no source says nothing of a same-named
// item.
bool NamesSameName(const CopyCall& call, const std::string& reply) {
  if (!ReplyHolds(reply, kSameNameMarker)) {
    return false;
  }
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (outcome.error != kSameNameErrno) {
      continue;
    }
    for (const std::string& source : call.sources) {
      if (outcome.key == SourceKey(source)) {
        return true;
      }
    }
  }
  return false;
}

// Follows a copy task until its reply tells how it ended, at most kPolls
// polls that reached the service (a refused one is polled again: an outage is
// waited out); `reply` is left holding the last reply. A stop makes the polls
// faster and lifts their count, up to the stop's bound. A failed task ends
// the polls at once; one that names no item, one given up while it ran, or
// one whose poll is answered by something else than the task's state (a
// page, a cookie error), leaves the call's sources as ones that may have acted.
TaskEnd PollCopyTask(CopyCall& call, const std::string& taskId, std::string& reply) {
  for (int poll = 1; MayPollTask(poll, kPolls, g_copyStopRequested);) {
    if (g_copyStopBoundPassed.load()) {
      return TaskEnd::kUnanswered;
    }
    WaitWhileCopyPaused();
    bool reached = false;
    reply = QueryTask(call, taskId, reached);
    if (!reached) {
      continue;
    }
    ++poll;
    if (ReplyHolds(reply, kSuccessLooseMarker)) {
      return TaskEnd::kDone1;
    }
    if (ReplyHolds(reply, kSuccessMarker)) {
      return TaskEnd::kDone2;
    }
    if (!reply.empty() && !IsTaskReply(reply)) {
      NoteAll(call, [](ItemSends& sends) { sends.NoteTaskLeft(); });
      return TaskEnd::kUndecided;
    }
    // Only the entries for the sources sent are read.
    const std::vector<std::string> errors = SourceErrors(call, reply);
    if (std::find(errors.begin(), errors.end(), kBadPathErrno) != errors.end()) {
      return TaskEnd::kBadPath;
    }
    if (NamesSameName(call, reply)) {
      return TaskEnd::kSameName;
    }
    if (ReplyHolds(reply, kRunningMarker)) {
      Wait(kRunningWaitMs);
    }
    if (!errors.empty() && errors.front() == kItemMissingErrno) {
      return TaskEnd::kMissing;
    }
    if (ReplyHolds(reply, "\"status\":\"failed\"")) {
      const std::string& ended = reply;
      const std::vector<std::string> keys = SourceKeys(call);
      NoteAll(call, [&](ItemSends& sends) { sends.NoteTaskEnd(ended, keys); });
      return TaskEnd::kFailed;
    }
    if (!WaitBeforeNextPoll(kPollWaitMs, g_copyStopRequested, g_copyStopBoundPassed)) {
      return TaskEnd::kUnanswered;
    }
  }
  NoteAll(call, [](ItemSends& sends) { sends.NoteTaskGivenUp(); });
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

// The body as the log shows it: every name in it as the service holds it.
std::string Decoded(const std::string& body) {
  return RemoteNameFromEncoded(body);
}

// `reply` as received (the logs quote it, ReplyInLog).
std::string Where(const CopyCall& call, const std::string& body, const std::string& reply) {
  return Decoded(body) + "----->到：" + call.destination + "----->ret：" + ReplyInLog(reply);
}

// How a booking of sources is written: its counter and log (`counter` may be
// null for none), and its entry for the sources the ledger granted it to.
struct SourcesEntry {
  std::atomic<int>* counter;
  const char* kind;
  // The entry for the body of the granted sources.
  std::function<std::string(const std::string& body)> entry;
};

// Books `sources` (of the call's destination) through the ledger as
// `proposed`: the ledger books each once, and after a send that may have
// acted makes a failure of unknown outcome (`unknownReason`: why). The folder
// is counted once, by the booking that leaves none of its sources open:
// of unknown outcome when any of its sources is; otherwise by `written`'s
// counter. Returns what the ledger granted to the first source (kOpen: all
// were booked already, nothing written).
Booking BookSources(CopyCall& call, const std::vector<std::string>& sources, Booking proposed,
                    const SourcesEntry& written, const std::string& unknownReason,
                    bool keepBoth = false) {
  std::vector<std::string> granted;
  std::vector<std::string> unknown;
  Booking first = Booking::kOpen;
  for (const std::string& source : sources) {
    const Booking booked = call.ledger->Book(EntryKey(call, source), proposed);
    first = first == Booking::kOpen ? booked : first;
    if (booked == proposed) {
      granted.push_back(source);
    } else if (booked == Booking::kUnknown) {
      unknown.push_back(source);
    }
  }
  if (!granted.empty()) {
    Book(call, nullptr, written.kind,
         written.entry(BuildCopyBody(granted, call.destination, keepBoth)));
  }
  if (!unknown.empty()) {
    Book(call, nullptr, kLogUnknownState,
         Decoded(BuildCopyBody(unknown, call.destination, keepBoth)) + "   原因：" + unknownReason +
             "\r\n");
  }
  if (granted.empty() && unknown.empty()) {
    return Booking::kOpen;
  }
  bool anyUnknown = false;
  for (const std::string& source : g_copySources) {
    const Booking booked = call.ledger->BookingOf(EntryKey(call, source));
    if (booked == Booking::kOpen) {
      return first;  // the folder's copy is counted when its last source is booked
    }
    anyUnknown = anyUnknown || booked == Booking::kUnknown;
  }
  std::atomic<int>* counter = anyUnknown ? &g_copyUnknownCount : written.counter;
  if (counter != nullptr) {
    std::lock_guard lock(g_counterLock);
    ++*counter;
  }
  return first;
}

std::string BookDone(CopyCall& call, bool keepBoth, const char* result) {
  BookSources(
      call, call.sources, Booking::kDone,
      {&g_copiedCount, kLogCopied, [](const std::string& body) { return Decoded(body) + "\r\n"; }},
      "", keepBoth);
  return result;
}

// A copy of unknown outcome, with the reason why.
std::string BookUnknown(CopyCall& call, const std::string& reason, bool keepBoth = false) {
  BookSources(
      call, call.sources, Booking::kUnknown,
      {&g_copyUnknownCount, kLogUnknownState,
       [reason](const std::string& body) { return Decoded(body) + "   原因：" + reason + "\r\n"; }},
      reason, keepBoth);
  return kCopyUnknownResult;
}

// A failure the service named: booked failed, or of unknown outcome after a
// send that may have acted (`ending`: how it ended then).
std::string BookFailure(CopyCall& call, std::atomic<int>* counter,
                        const std::function<std::string(const std::string&)>& entry,
                        ItemEnding ending, bool keepBoth = false) {
  const std::string reason = CallSends(call).UnknownReason(ending);
  const Booking booked = BookSources(call, call.sources, Booking::kFailed,
                                     {counter, kLogCopyFailed, entry}, reason, keepBoth);
  return booked == Booking::kUnknown ? kCopyUnknownResult : "";
}

std::string BookBadPath(CopyCall& call, const std::string& reply, bool keepBoth) {
  const std::string unknown = BookFailure(
      call, &g_copyFailedCount,
      [&](const std::string& body) {
        return "要复制的路径错误：" + Where(call, body, RemoveBlankLines(reply)) + "\r\n\r\n";
      },
      ItemEnding::kAnsweredError, keepBoth);
  return unknown.empty() ? kCopyBadPathResult + reply : unknown;
}

std::string BookMissing(CopyCall& call, const std::string& reply, bool keepBoth) {
  const std::string unknown = BookFailure(
      call, &g_copyFailedCount,
      [&](const std::string& body) { return "被复制文件不存在：" + Where(call, body, reply); },
      ItemEnding::kAnsweredMissing, keepBoth);
  return unknown.empty() ? kCopyMissingResult + reply : unknown;
}

// A copy sent before a stop that the service did not answer in time: it may
// or may not have been done. Counted of unknown outcome.
std::string BookUnanswered(CopyCall& call, bool keepBoth = false) {
  BookUnknown(call, kUnansweredAtStopReason, keepBoth);
  return kCopyStoppedResult;
}

// A stop before the copy was decided: after a send that may have acted the
// copy is of unknown outcome (`lastUnanswered`: the last send itself got no
// answer); otherwise nothing was done.
std::string BookStopped(CopyCall& call, bool lastUnanswered) {
  if (lastUnanswered) {
    return BookUnanswered(call);
  }
  if (MayHaveActed(call)) {
    BookUnknown(call, CallSends(call).UnknownReason(ItemEnding::kStopped));
    return kCopyStoppedResult;
  }
  // The sources an answer gave as done before the stop count the folder: the
  // others were not copied.
  bool anyBooked = false;
  bool anyUnknown = false;
  for (const std::string& source : g_copySources) {
    const Booking booked = call.ledger->BookingOf(EntryKey(call, source));
    anyBooked = anyBooked || booked != Booking::kOpen;
    anyUnknown = anyUnknown || booked == Booking::kUnknown;
  }
  if (anyBooked) {
    std::lock_guard lock(g_counterLock);
    ++*(anyUnknown ? &g_copyUnknownCount : &g_copiedCount);
  }
  return kCopyStoppedResult;
}

// A failed task names the sources that failed (with an error); a source it
// does not name so was copied. Those are booked and leave `call.sources`, so
// that a resubmission to keep both copies, or the repeat, sends only the
// sources that failed. A task whose list names none of the sources (nothing,
// or other paths only) leaves them all: it says nothing of them; so does a
// task that has not ended failed (still running, its list is not final).
void BookSourcesNotFailed(CopyCall& call, const std::string& reply, bool keepBoth = false) {
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  if (outcomes.empty() || !ReplyHolds(reply, "\"status\":\"failed\"") ||
      TaskFailedNamingNoneOf(reply, SourceKeys(call))) {
    return;
  }
  std::vector<std::string> failed;
  std::vector<std::string> done;
  for (const std::string& source : call.sources) {
    const std::string key = SourceKey(source);
    if (std::any_of(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
          return outcome.key == key && !outcome.error.empty();
        })) {
      failed.push_back(source);
    } else {
      done.push_back(source);
    }
  }
  if (done.empty()) {
    return;
  }
  BookSources(
      call, done, Booking::kDone,
      {&g_copiedCount, kLogCopied, [](const std::string& body) { return Decoded(body) + "\r\n"; }},
      "", keepBoth);
  call.sources = std::move(failed);
}

// The sources that a synchronous answer gives as done (or, after a send of
// the source that may have acted, as already there) are booked and leave
// `call.sources`: sending them again would copy them twice. True when none is
// left; the folder's copy is then counted.
bool BookSourcesDoneSoFar(CopyCall& call, const std::string& reply, bool keepBoth = false) {
  std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  std::vector<std::string> left;
  std::vector<std::string> done;
  std::vector<std::string> unknown;
  for (const std::string& source : call.sources) {
    const std::string key = SourceKey(source);
    auto named = std::find_if(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
      return outcome.synchronous && !outcome.key.empty() && outcome.key == key;
    });
    if (named != outcomes.end() && named->error.empty()) {
      done.push_back(source);
    } else if (named != outcomes.end() && call.ledger->MayHaveActed(EntryKey(call, source)) &&
               named->error == kSameNameErrno) {
      unknown.push_back(source);
    } else {
      left.push_back(source);
      continue;
    }
    named->key.clear();  // one entry answers for one source
  }
  const SourcesEntry copied{&g_copiedCount, kLogCopied,
                            [](const std::string& body) { return Decoded(body) + "\r\n"; }};
  if (!done.empty()) {
    BookSources(call, done, Booking::kDone, copied, "", keepBoth);
  }
  for (const std::string& source : unknown) {
    const std::string reason =
        call.ledger->Sends(EntryKey(call, source)).UnknownReason(ItemEnding::kAnsweredSameName);
    BookSources(call, {source}, Booking::kUnknown,
                {&g_copyUnknownCount, kLogUnknownState,
                 [reason](const std::string& body) {
                   return Decoded(body) + "   原因：" + reason + "\r\n";
                 }},
                reason);
  }
  call.sources = std::move(left);
  return call.sources.empty();
}

std::string BookSameName(CopyCall& call, const std::string& reply) {
  const std::string unknown = BookFailure(
      call, &g_copySameNameCount,
      [&](const std::string& body) { return "复制同名失败111：" + Where(call, body, reply); },
      ItemEnding::kAnsweredSameName);
  return unknown.empty() ? kCopySameNameResult + reply : unknown;
}

// The end of no named kind. A first call whose reply shows the failed-task
// state is repeated by the job, so only the repeat books it; after a stop
// there is no repeat, so the first call books it. After a send that may have
// acted the copy is of unknown outcome instead of failed.
std::string BookGenericFailure(CopyCall& call, const std::string& reply, int retryFlag,
                               bool keepBoth = false) {
  const bool failedTask = CopyResultAsksRepeat(reply);
  if (retryFlag == 0 && failedTask && !CopyStopRequested()) {
    return reply;
  }
  const ItemEnding ending = CopyStopRequested()                          ? ItemEnding::kStopped
                            : ReplyHolds(reply, "\"status\":\"failed\"") ? ItemEnding::kFailedTask
                                                                         : ItemEnding::kTaskGivenUp;
  if (MayHaveActed(call)) {
    BookUnknown(call, CallSends(call).UnknownReason(ending), keepBoth);
    return reply;
  }
  const char* head = retryFlag == 0 && !failedTask ? "复制失败2：" : "复制失败3：";
  BookFailure(
      call, &g_copyFailedCount,
      [&](const std::string& body) {
        return head + Where(call, body, RemoveBlankLines(reply)) + "\r\n\r\n";
      },
      ending, keepBoth);
  return reply;
}

// Books a task's end; nullopt for an end the caller decides (same name,
// undecided).
std::optional<std::string> BookTaskEnd(CopyCall& call, TaskEnd end, const std::string& reply,
                                       const char* doneResult, bool keepBoth) {
  switch (end) {
    case TaskEnd::kDone1:
      return BookDone(call, keepBoth, doneResult != nullptr ? doneResult : kCopyDoneResult1);
    case TaskEnd::kDone2:
      return BookDone(call, keepBoth, doneResult != nullptr ? doneResult : kCopyDoneResult2);
    // The sources an ended task does not name with an error were copied;
    // only the others are booked with the failure.
    case TaskEnd::kBadPath:
      BookSourcesNotFailed(call, reply, keepBoth);
      return BookBadPath(call, reply, keepBoth);
    case TaskEnd::kMissing:
      BookSourcesNotFailed(call, reply, keepBoth);
      return BookMissing(call, reply, keepBoth);
    case TaskEnd::kUnanswered:
      return BookUnanswered(call, keepBoth);
    case TaskEnd::kSameName:
    case TaskEnd::kFailed:
    case TaskEnd::kUndecided:
      break;
  }
  return std::nullopt;
}

// Submits the open sources again with the keep-both option until the
// service accepts them, and follows the task it starts like the first one. A
// stop before the service took the resubmission on books the first task's
// end (`firstReply`): nothing was resubmitted. A send that may have acted (no
// answer, or a page that is not the service's) is never followed by another:
// it may have made the second copy.
std::string KeepBoth(CopyCall& call, int retryFlag, const std::string& firstReply) {
  std::string reply;
  for (int attempt = 1; attempt <= kKeepBothSubmissions;) {
    if (CopyStopRequested()) {
      return BookSameName(call, firstReply);
    }
    WaitWhileCopyPaused();
    const std::string body = BuildCopyBody(call.sources, call.destination, true);
    bool unanswered = false;
    bool reached = false;
    reply = Post(call, body, unanswered, reached);
    if (!reached) {
      continue;
    }
    ++attempt;
    if (unanswered || (!IsServiceReply(reply) && !reply.empty())) {
      return unanswered && CopyStopRequested() ? BookUnanswered(call, true)
                                               : BookUnknown(call, kLostKeepBothReplyReason, true);
    }
    const std::string taskId = CutTaskId(reply);
    if (!taskId.empty()) {
      const TaskEnd end = PollCopyTask(call, taskId, reply);
      if (std::optional<std::string> result =
              BookTaskEnd(call, end, reply, kCopyKeepBothDoneResult, true)) {
        return *result;
      }
      // The sources the ended task does not name with an error were copied.
      if (end == TaskEnd::kFailed || end == TaskEnd::kSameName) {
        BookSourcesNotFailed(call, reply, true);
        if (call.sources.empty()) {
          return kCopyKeepBothDoneResult;
        }
      }
      return BookGenericFailure(call, reply, retryFlag, true);
    }
    if (ReplyHolds(reply, kAcceptedMarker)) {
      return BookDone(call, true, kCopyKeepBothDoneResult);
    }
    // An answer per source: those it gives as done are booked and never
    // sent again (another send would make a third copy).
    if (ReplyHolds(reply, kItemErrorsMarker) && BookSourcesDoneSoFar(call, reply, true)) {
      return kCopyKeepBothDoneResult;
    }
    Wait(kSubmissionWaitMs);
  }
  return BookGenericFailure(call, reply, retryFlag, true);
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
                           const std::string& stamp, int retryFlag) {
  const ServiceWaitLine waitLine;  // its waits for the service show on the status line
  if (encodedDestination.empty()) {
    return kCopyNoDestinationResult;
  }
  LedgerScope ledger;
  CopyCall call{session, encodedDestination, stamp, MakeLogIdFromCookies(session.cookies),
                &ledger.Ledger()};
  // Only the sources still open: a repeat never sends one already booked.
  for (const std::string& source : g_copySources) {
    if (!ledger.Ledger().IsBooked(EntryKey(call, source))) {
      call.sources.push_back(source);
    }
  }
  if (call.sources.empty()) {
    return {};
  }
  std::string body = BuildCopyBody(call.sources, encodedDestination, false);
  std::string reply;
  std::string taskId;
  bool unanswered = false;  // the last send got no reply
  // Only submissions that reached the service count (Post).
  for (int attempt = 1; attempt <= kSubmissions && taskId.empty();) {
    if (CopyStopRequested()) {
      return BookStopped(call, unanswered);
    }
    WaitWhileCopyPaused();
    bool reached = false;
    reply = Post(call, body, unanswered, reached);
    if (!reached) {
      continue;
    }
    ++attempt;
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
      return BookStopped(call, unanswered);
    }
    if (MayHaveActed(call)) {
      // The submissions ran out after one that may have made the copy.
      const bool busy = ReplyHolds(reply, "\"errno\":111,") || ReplyHolds(reply, "errno\":31034,");
      BookUnknown(call, CallSends(call).UnknownReason(busy ? ItemEnding::kBusy
                                                           : ItemEnding::kAttemptsRanOut));
      return kCopyUnknownResult;
    }
    BookFailure(
        call, &g_copyFailedCount,
        [&](const std::string& failedBody) {
          return "复制失败1：" + Decoded(failedBody) + "----->ret：" +
                 ReplyInLog(RemoveBlankLines(reply)) + "\r\n\r\n";
        },
        ItemEnding::kAttemptsRanOut);
    return kCopyNoTaskResult + reply;
  }
  const TaskEnd end = PollCopyTask(call, taskId, reply);
  if (std::optional<std::string> result = BookTaskEnd(call, end, reply, nullptr, false)) {
    return *result;
  }
  if (end == TaskEnd::kSameName) {
    // After a send that may have acted the same-named item may be the copy
    // that send made: never copied a second time, never booked a failure.
    if (MayHaveActed(call)) {
      return BookUnknown(call, CallSends(call).UnknownReason(ItemEnding::kAnsweredSameName));
    }
    BookSourcesNotFailed(call, reply);
    if (GetControlStore().Checked(kCopyKeepBothBox)) {
      return KeepBoth(call, retryFlag, reply);
    }
    return BookSameName(call, reply);
  }
  if (end == TaskEnd::kFailed) {
    // The sources the failed task does not name with an error were copied.
    BookSourcesNotFailed(call, reply);
    if (call.sources.empty()) {
      return kCopyDoneResult2;
    }
  }
  return BookGenericFailure(call, reply, retryFlag);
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
