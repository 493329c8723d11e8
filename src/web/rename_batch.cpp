#include "web/rename_batch.h"

#include <algorithm>
#include <vector>

#include "data/json_document.h"
#include "data/json_parser.h"
#include "foundation/blank_lines.h"
#include "foundation/message_box.h"
#include "foundation/random_values.h"
#include "foundation/shared_locks.h"
#include "foundation/text_search.h"
#include "foundation/url_encoding.h"
#include "foundation/waits.h"
#include "platform/desktop.h"
#include "web/account_session.h"
#include "web/daily_pause.h"
#include "web/http_request.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_counters.h"
#include "web/rename_item.h"
#include "web/rename_task_state.h"
#include "web/result_log.h"
#include "web/service_conventions.h"
#include "web/service_text.h"
#include "web/task_list_entries.h"
#include "web/unanswered_sends.h"

namespace {

constexpr int kCycles = 5;
constexpr int kAttemptsPerCycle = 10;
constexpr int kBatchTimeoutSeconds = 100;
constexpr int kPollTimeoutSeconds = 60;
constexpr int kTaskPolls = 240;
constexpr int kPollWaitMs = 1500;
constexpr int kBusyWaitMs = 4000;
constexpr int kRetryWaitMs = 1000;
constexpr int kCycleWaitMs = 3000;
// A task that keeps reporting 100 percent without finishing is given up after
// this many such replies.
constexpr int kFullProgressReplies = 20;

constexpr const char* kItemMarker = "%7B%22id%22%3A";
constexpr const char* kSyncSuccessMarker = "errno\":0,\"info\":[{\"errno\":0,\"path";
constexpr const char* kTaskFailedMarker = "\"task_errno\":4,\"status\":\"failed\"}";

// The synchronous reply's per-item answers.
constexpr const char* kSyncItemMarker = "\"info\":[{\"errno\":";

// The service refused the request as busy (another task, too frequent).
bool Busy(const std::string& reply) {
  return ReplyHolds(reply, "\"errno\":111,\"") || ReplyHolds(reply, "\"errno\":31034,\"");
}

bool Wait(int ms) {
  return WaitPumpingMessages(ms, kWaitMilliseconds, RenameStopRequested) == 1;
}

void ShowBatchPanel(const std::string& text) {
  std::lock_guard lock(g_counterLock);
  GetDesktop().SetStatusPanel(kBatchStatusPanel, text);
}

struct BatchItem {
  std::string key;   // the path's UTF-16 code units, for exact matching
  std::string path;  // the path and the new name as the result logs show them
  std::string newName;
  bool booked = false;  // the reply's list gave this item's outcome
};

// The items as a JSON list: the comma after the last item dropped, and no
// other (a name's own ",]" is part of it).
std::string ItemList(const std::string& items) {
  const bool trailingComma =
      items.size() >= 3 && FindText(items, "%2C", static_cast<int>(items.size()) - 2, true) != -1;
  return "%5B" + items.substr(0, items.size() - (trailingComma ? 3 : 0)) + "%5D";
}

// The items decoded from the request text; empty when they are not JSON.
std::vector<BatchItem> DecodeItems(const std::string& items) {
  const std::string json = PercentDecode(ItemList(items), false);
  JsonDocument document;
  std::vector<BatchItem> decoded;
  if (!document.ParseUtf8(json, kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone)) {
    return decoded;
  }
  const int count = document.GetCount("");
  for (int i = 0; i < count; ++i) {
    const std::string at = "[" + std::to_string(i) + "].";
    const std::string key = JsonTextUnits(document, at + "path");
    decoded.push_back({key, RemoteNameFromUtf16(key),
                       RemoteNameFromUtf16(JsonTextUnits(document, at + "newname")), false});
  }
  return decoded;
}

// How the submission ended: with a reply to book, stopped with nothing to
// book, or stopped with a batch the service never answered in time.
enum class Submitted { kAnswered, kStopped, kUnanswered };

class BatchSubmission {
 public:
  // `earlier`: what an earlier submission of the same items left open.
  // `decoded`: the items of `items` in their order (empty when they are not
  // JSON: no item is then booked before the end).
  BatchSubmission(const AccountSession& session, const std::string& items, const ItemSends& earlier,
                  SendLedger& ledger, std::vector<BatchItem> decoded)
      : m_items(items),
        m_session(session),
        m_async(ReadRenameAsyncMode()),
        m_body(BuildBatchBody(items)),
        m_sends(earlier),
        m_ledger(ledger),
        m_decoded(std::move(decoded)) {
    for (const BatchItem& item : m_decoded) {
      m_keys.push_back(item.key);
    }
  }

  // Runs the cycles. Once the stop flag is set nothing more is sent, but a
  // task already started is followed until it ends or the stop's bound
  // passes.
  Submitted Submit();
  const std::string& LastReply() const { return m_reply; }
  // The items still open: those a busy answer gave as done were booked at
  // once and left the batch.
  const std::string& Items() const { return m_items; }
  const std::vector<BatchItem>& Decoded() const { return m_decoded; }
  // Whether a send (or an earlier submission's) may have renamed items
  // without an answer saying so: a send without a reply, a task given up
  // while it ran, a failed task that named no item.
  const ItemSends& Sends() const { return m_sends; }
  // The reason of a submission stopped with nothing decided: its last send
  // unanswered by the stop's bound, or an earlier send that may have acted.
  std::string StoppedReason() const {
    return m_unanswered ? std::string(kUnansweredAtStopReason)
                        : m_sends.UnknownReason(ItemEnding::kStopped);
  }

 private:
  bool Attempts(int cycle, std::string& taskId);
  bool Poll(const std::string& taskId);
  Submitted Stopped() const;
  void BookDoneSoFar();
  // Notes on the batch and on every item's ledger entry.
  template <typename Note>
  void NoteAll(Note note) {
    note(m_sends);
    for (const std::string& key : m_keys) {
      note(m_ledger.Sends(key));
    }
  }

  // The batch is under way from its first send until the caller has booked
  // it, while this object lives.
  ItemRequestScope m_underWay{ItemRequestJob::kRenameTask};
  std::string m_items;
  AccountSession m_session;
  std::string m_async;
  std::string m_body;
  std::string m_reply;
  // The last send or its task is not answered yet.
  bool m_unanswered = false;
  ItemSends m_sends;
  SendLedger& m_ledger;
  std::vector<BatchItem> m_decoded;
  std::vector<std::string> m_keys;  // the items' keys in the ledger
};

// The items text cut into its items, each from its marker to the next.
std::vector<std::string> SplitItems(const std::string& items) {
  std::vector<std::string> split;
  size_t at = items.find(kItemMarker);
  while (at != std::string::npos) {
    const size_t next = items.find(kItemMarker, at + 1);
    split.push_back(items.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return split;
}

// Books every item not booked yet as `proposed` through the ledger (see
// below).
int BookAll(const AccountSession& session, SendLedger& ledger, const std::vector<BatchItem>& items,
            Booking proposed, const std::string& failedSuffix, const std::string& unknownReason);

// A busy answer that names items done (the service renamed them and was busy
// for others): they are booked at once and leave the batch, so that no later
// send carries them and no later answer for them is taken as theirs.
void BatchSubmission::BookDoneSoFar() {
  const std::vector<std::string> split = SplitItems(m_items);
  if (split.size() != m_decoded.size()) {
    return;
  }
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(m_reply);
  std::vector<BatchItem> done;
  std::vector<BatchItem> left;
  std::string leftItems;
  for (size_t i = 0; i < split.size(); ++i) {
    const bool named =
        std::any_of(outcomes.begin(), outcomes.end(), [&](const NamedOutcome& outcome) {
          return outcome.synchronous && outcome.error.empty() && outcome.key == m_decoded[i].key;
        });
    if (named) {
      done.push_back(m_decoded[i]);
    } else {
      left.push_back(m_decoded[i]);
      leftItems += split[i];
    }
  }
  if (done.empty()) {
    return;
  }
  int renamedItems = 0;
  {
    std::lock_guard lock(g_counterLock);
    renamedItems = BookAll(m_session, m_ledger, done, Booking::kDone, "", "");
    g_dailyRenamedCount += renamedItems;
  }
  if (renamedItems > 0) {
    RunDailyPauseCheck();
  }
  m_items = leftItems;
  m_body = BuildBatchBody(leftItems);
  m_decoded = std::move(left);
  m_keys.clear();
  for (const BatchItem& item : m_decoded) {
    m_keys.push_back(item.key);
  }
}

// At a stop: a batch sent without an answer, or after a send that may have
// acted, is of unknown state; a failed task is booked as the last cycle's
// would be; any other reply did nothing.
Submitted BatchSubmission::Stopped() const {
  if (m_unanswered || m_sends.MayHaveActed()) {
    return Submitted::kUnanswered;
  }
  return ReplyHolds(m_reply, kTaskFailedMarker, true) ? Submitted::kAnswered : Submitted::kStopped;
}

Submitted BatchSubmission::Submit() {
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    if (RenameStopRequested()) {
      return Stopped();
    }
    std::string taskId;
    if (!Attempts(cycle, taskId) || (!taskId.empty() && !Poll(taskId))) {
      return Stopped();
    }
    if (!ReplyHolds(m_reply, kTaskFailedMarker, true) && !m_reply.empty()) {
      return Submitted::kAnswered;
    }
    if (cycle < kCycles && !Wait(kCycleWaitMs)) {
      return Stopped();
    }
  }
  return Submitted::kAnswered;
}

bool BatchSubmission::Attempts(int cycle, std::string& taskId) {
  // Only sends that reached the service count: a connection that failed
  // before its request went out did nothing, and the outage is waited out.
  for (int attempt = 1; attempt <= kAttemptsPerCycle;) {
    if (RenameStopRequested()) {
      return false;
    }
    ShowBatchPanel("正在提交：" + std::to_string(cycle) + "：" + std::to_string(attempt));
    std::string cookies = m_session.cookies;
    std::string headers = FillRequestHeaderTemplate(m_body.size());
    m_unanswered = true;
    int status = 0;
    bool sent = false;
    m_reply = SendHttpRequest(
        ServiceUrl("/api/filemanager?async=" + m_async +
                   "&onnest=fail&opera=rename&bdstoken=" + m_session.bdstoken +
                   "&clienttype=0&app_id=250528&web=1&dp-logid=" + MakeRandomLogId()),
        {.method = kHttpPost,
         .body = m_body,
         .cookies = &cookies,
         .headers = &headers,
         .status = &status,
         .timeoutSeconds = kBatchTimeoutSeconds,
         .stopFlag = &g_renameStopBoundPassed,
         .requestSent = &sent});
    taskId = CutTaskId(m_reply);
    bool lost = m_sends.NoteSend(m_reply, sent);
    m_sends.NoteUnreadableReply(m_reply);
    for (const std::string& key : m_keys) {
      lost = m_ledger.NoteSend(key, m_reply, sent) || lost;
    }
    m_unanswered = (lost && m_reply.empty()) || !taskId.empty();
    if (!RequestReachedService(status, sent, RenameStopRequested)) {
      continue;
    }
    ++attempt;
    if (!taskId.empty()) {
      return true;
    }
    const bool busy = ReplyHolds(m_reply, "\"errno\":111,\"");
    if (busy || Busy(m_reply)) {
      BookDoneSoFar();
      if (m_items.empty()) {
        return true;  // every item is booked
      }
    }
    // A synchronous answer per item is final, a success or a partial one:
    // posting the applied batch again would only meet items that no longer
    // exist.
    if (!busy && (ReplyHolds(m_reply, kSyncSuccessMarker) ||
                  (ReplyHolds(m_reply, kSyncItemMarker) && !Busy(m_reply)) ||
                  ReplyHolds(m_reply, "errno\":12,\"info\":[],\"") ||
                  ReplyHolds(m_reply, kTaskFailedMarker, true))) {
      return true;
    }
    if (attempt <= kAttemptsPerCycle && !Wait(busy ? kBusyWaitMs : kRetryWaitMs)) {
      return false;
    }
  }
  return true;
}

bool BatchSubmission::Poll(const std::string& taskId) {
  int fullProgress = 0;
  // Only polls that reached the service count: a refused one is polled again.
  for (int poll = 1; MayPollTask(poll, kTaskPolls, g_renameStopRequested);) {
    if (g_renameStopBoundPassed.load()) {
      return false;
    }
    std::string cookies = m_session.cookies;
    int status = 0;
    bool sent = false;
    m_reply = SendHttpRequest(RenameTaskQueryUrl(taskId), {.cookies = &cookies,
                                                           .status = &status,
                                                           .timeoutSeconds = kPollTimeoutSeconds,
                                                           .stopFlag = &g_renameStopBoundPassed,
                                                           .requestSent = &sent});
    if (!TaskPollReachedService(status, sent, g_renameStopBoundPassed)) {
      continue;
    }
    ++poll;
    ShowBatchPanel("本次提交进度：" + TextBetweenMarkers(m_reply, "progress\":", "}") + "%");
    if (!m_reply.empty() && !IsTaskReply(m_reply)) {
      // Not the task's state (a page, a cookie error): the task is left
      // while it may still rename.
      m_unanswered = false;
      NoteAll([](ItemSends& sends) { sends.NoteTaskLeft(); });
      return true;
    }
    // A task stuck at 100 percent is given up on, though it may have renamed.
    const bool stuckAtFull =
        ReplyHolds(m_reply, "progress\":100}") && ++fullProgress >= kFullProgressReplies;
    if (stuckAtFull || ReplyHolds(m_reply, kRenameTaskSuccessMarker) ||
        ReplyHolds(m_reply, kTaskFailedMarker, true) ||
        ReplyHolds(m_reply, "\"status\":\"failed\"", true)) {
      m_unanswered = false;
      const std::string& reply = m_reply;
      NoteAll([&](ItemSends& sends) {
        if (stuckAtFull) {
          sends.NoteTaskGivenUp();
        }
        sends.NoteTaskEnd(reply);
      });
      return true;
    }
    if (MayPollTask(poll, kTaskPolls, g_renameStopRequested) &&
        !WaitBeforeNextPoll(kPollWaitMs, g_renameStopRequested, g_renameStopBoundPassed)) {
      return false;
    }
  }
  m_unanswered = false;
  NoteAll([](ItemSends& sends) { sends.NoteTaskGivenUp(); });
  return true;
}

// Books every item not booked yet as `proposed` through the ledger, which
// makes a failed one of unknown outcome after a send that may have acted:
// renamed, failed with `failedSuffix`, or of unknown outcome with
// `unknownReason` (the sends' own when empty). Counts under g_counterLock;
// the number renamed.
int BookAll(const AccountSession& session, SendLedger& ledger, const std::vector<BatchItem>& items,
            Booking proposed, const std::string& failedSuffix, const std::string& unknownReason) {
  ResultLog renamed(session.user, kLogRenamed);
  ResultLog failed(session.user, kLogRenameFailed);
  ResultLog unknown(session.user, kLogUnknownState);
  int renamedItems = 0;
  for (const BatchItem& item : items) {
    const std::string shown = item.path + "---->" + item.newName;
    switch (ledger.Book(item.key, proposed)) {
      case Booking::kDone:
        ++g_renamedCount;
        ++renamedItems;
        renamed.Append(shown + "\r\n");
        break;
      case Booking::kFailed:
        ++g_renameFailedCount;
        failed.Append(shown + failedSuffix);
        break;
      case Booking::kUnknown:
        ++g_unknownStateCount;
        unknown.Append(shown + " 原因：" +
                       (proposed == Booking::kUnknown || !unknownReason.empty()
                            ? unknownReason
                            : ledger.Sends(item.key).UnknownReason(ItemEnding::kAnsweredError)) +
                       "\r\n");
        break;
      case Booking::kOpen:
      case Booking::kOther:
        break;
    }
    PumpMessages();
  }
  return renamedItems;
}

// The item of `items` an entry answers for: the first not booked yet whose
// path it names. Null for an entry that names a path this request did not
// send (it answers for nothing here), or an item it named before.
BatchItem* ItemNamed(const NamedOutcome& outcome, std::vector<BatchItem>& items) {
  for (BatchItem& item : items) {
    if (!item.booked && item.key == outcome.key) {
      return &item;
    }
  }
  return nullptr;
}

// True for a failed task whose list names none of `items`
// (TaskFailedNamingNoneOf): each of them may have been renamed.
bool FailedTaskNamingNoneOf(const std::string& reply, const std::vector<BatchItem>& items) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const BatchItem& item : items) {
    keys.push_back(item.key);
  }
  return TaskFailedNamingNoneOf(reply, keys);
}

// Books the outcome that the reply names, item by item, through the ledger:
// an entry without an error is renamed, one with an error failed, or, after a
// send of the item that may have acted, of unknown outcome (the error may be
// that send's own work). Only the items of this request are booked: an entry
// for any other path is passed over, so the counts add up to the items sent.
// A failed task lists only the items that failed, so an item that no entry
// names was renamed; a synchronous reply names every item it renamed, so an
// item its `info` list does not name is of unknown state. False when the
// reply names nothing.
bool BookNamedOutcomes(const AccountSession& session, const std::string& reply,
                       std::vector<BatchItem>& items, SendLedger& ledger) {
  const std::vector<NamedOutcome> outcomes = ReadNamedOutcomes(reply);
  if (outcomes.empty()) {
    return false;
  }
  const bool unnamedUndecided = outcomes.front().synchronous;
  const bool failedTask = ReplyHolds(reply, "\"status\":\"failed\"");
  int renamedItems = 0;
  {
    std::lock_guard lock(g_counterLock);
    ResultLog renamed(session.user, kLogRenamed);
    ResultLog failed(session.user, kLogRenameFailed);
    ResultLog unknown(session.user, kLogUnknownState);
    for (const NamedOutcome& outcome : outcomes) {
      BatchItem* item = ItemNamed(outcome, items);
      if (item == nullptr) {
        continue;
      }
      item->booked = true;
      const std::string to = outcome.to.empty() ? item->newName : outcome.to;
      const Booking booked =
          ledger.Book(outcome.key, outcome.error.empty() ? Booking::kDone : Booking::kFailed);
      if (booked == Booking::kDone) {
        ++g_renamedCount;
        ++renamedItems;
        renamed.Append(outcome.from + "---->" + to + "\r\n");
      } else if (booked == Booking::kUnknown) {
        const ItemEnding ending = outcome.error == kItemMissingErrno ? ItemEnding::kAnsweredMissing
                                  : failedTask                       ? ItemEnding::kFailedTask
                                                                     : ItemEnding::kAnsweredError;
        ++g_unknownStateCount;
        unknown.Append(outcome.from + "---->" + to + " 原因：" +
                       ledger.Sends(outcome.key).UnknownReason(ending) + "\r\n");
      } else if (booked == Booking::kFailed) {
        ++g_renameFailedCount;
        failed.Append(outcome.from + "---->" + to + "   失败原因：" +
                      RemoveBlankLines(outcome.error) + "\r\n");
      }
      PumpMessages();
    }
    std::vector<BatchItem> unnamed;
    for (const BatchItem& item : items) {
      if (!item.booked && !item.path.empty()) {
        unnamed.push_back(item);
      }
    }
    renamedItems +=
        BookAll(session, ledger, unnamed, unnamedUndecided ? Booking::kUnknown : Booking::kDone, "",
                ReplyInLog(reply));
  }
  g_dailyRenamedCount += renamedItems;
  if (renamedItems > 0) {
    RunDailyPauseCheck();
  }
  return true;
}

}  // namespace

std::string MakeRenameBatchItem(const std::string& fsId, const std::string& path,
                                const std::string& newName) {
  return RenameListEntry(fsId, path, newName) + "%2C";
}

std::string BuildBatchBody(const std::string& items) {
  return "filelist=" + ItemList(items);
}

void SubmitRenameBatch(const std::string& items, bool resubmit) {
  SubmitRenameBatch(GetAccountSession(), items, resubmit);
}

namespace {

// SubmitRenameBatch, told what an earlier submission of the same items left
// open (`earlier`: a resubmission after one without a decided answer).
void SubmitBatchAfter(const AccountSession& session, const std::string& items, bool resubmit,
                      const ItemSends& earlier) {
  const int count = CountTextOccurrences(items, kItemMarker);
  if (count == 0) {
    return;
  }
  LedgerScope ledgerScope;
  SendLedger& ledger = ledgerScope.Ledger();
  BatchSubmission submission(session, items, earlier, ledger, DecodeItems(items));
  const Submitted submitted = submission.Submit();
  const ItemSends& sends = submission.Sends();
  if (submitted == Submitted::kStopped || submission.Items().empty()) {
    return;
  }
  // The items still open: a busy answer may have booked some on the way.
  std::vector<BatchItem> decoded = submission.Decoded();
  const std::string& reply = submission.LastReply();
  if (submitted == Submitted::kUnanswered) {
    std::lock_guard lock(g_counterLock);
    BookAll(session, ledger, decoded, Booking::kUnknown, "", submission.StoppedReason());
    return;
  }
  // A task that succeeded but names an item's error is booked item by item,
  // and so is every synchronous answer: it names each item it renamed.
  if (ReplyHolds(reply, kRenameTaskSuccessMarker) && !ReplyHolds(reply, "\"error_code\":")) {
    {
      std::lock_guard lock(g_counterLock);
      g_dailyRenamedCount += BookAll(session, ledger, decoded, Booking::kDone, "", "");
    }
    RunDailyPauseCheck();
    return;
  }
  // A failed task that names no item may have renamed any of them.
  if (ReplyHolds(reply, kTaskFailedMarker, true) || TaskFailedNamingNoItems(reply)) {
    std::lock_guard lock(g_counterLock);
    BookAll(session, ledger, decoded, Booking::kFailed,
            std::string("   失败原因：") + kTaskFailedMarker + "\r\n",
            sends.UnknownReason(ItemEnding::kFailedTask));
    return;
  }
  // A failed task whose list names only other paths: as one that names none.
  if (FailedTaskNamingNoneOf(reply, decoded) && !decoded.empty()) {
    ItemSends taskSends = sends;
    taskSends.NoteTaskEnd(reply, decoded.front().key);
    std::lock_guard lock(g_counterLock);
    BookAll(session, ledger, decoded, Booking::kUnknown, "",
            taskSends.UnknownReason(ItemEnding::kFailedTask));
    return;
  }
  if (!Busy(reply) && BookNamedOutcomes(session, reply, decoded, ledger)) {
    return;
  }
  // After a stop nothing is sent again: the undecided batch is booked as an
  // undecided resubmission would be.
  if (!resubmit && !RenameStopRequested()) {
    SubmitBatchAfter(session, submission.Items(), true, sends);
    return;
  }
  // Sends that may have acted and then found no answer say why.
  std::string reason = ReplyInLog(reply);
  if (sends.MayHaveActed() && (reply.empty() || Busy(reply) || !IsServiceReply(reply))) {
    reason = sends.UnknownReason(
        reply.empty() || !IsServiceReply(reply) ? ItemEnding::kAttemptsRanOut : ItemEnding::kBusy);
  }
  std::lock_guard lock(g_counterLock);
  BookAll(session, ledger, decoded, Booking::kUnknown, "", reason);
}

}  // namespace

void SubmitRenameBatch(const AccountSession& session, const std::string& items, bool resubmit) {
  SubmitBatchAfter(session, items, resubmit, ItemSends());
}
