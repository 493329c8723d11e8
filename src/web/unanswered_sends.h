#pragma once
// Sends that the service did not answer. A reply can be lost after the
// service acted on the request (the connection cut on the way back, or the
// reply later than the time-out), so an item that the next send finds gone,
// or a copy that it finds already there, may have been made by the lost one.
// A connection that failed before the request went out (refused, no name, a
// failed TLS handshake) did nothing: the next send's answer means what it
// says. Either way a failed connection is not tried again at once, so that an
// outage does not become a flood of attempts. The calling job's thread; waits
// run on the installed clock.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"

// The service's answer for an item that does not exist (any more).
inline constexpr const char* kItemMissingErrno = "-9";

// The reason booked for an item that a send after an unanswered one reports
// missing: the unanswered send may have done the change.
inline constexpr const char* kLostReplyReason =
    "此前一次提交没有收到答复，再次提交时服务器报告文件不存在（-"
    "9）：可能已被那次提交修改，操作结果未知";

// What the tree's delete says when its request went out and no answer came.
inline constexpr const char* kDeleteOutcomeUnknownText =
    "没有收到服务器的答复，不知道是否已经删除。请刷新目录查看。";

// The service's answer for a copy whose target name is taken.
inline constexpr const char* kSameNameErrno = "-30";

// The reason booked for a copy that a send after an unanswered one finds
// already made (a same-named item at the target): the unanswered send may
// have made it.
inline constexpr const char* kLostCopyReplyReason =
    "此前一次提交没有收到答复，再次提交时服务器报告目标位置已有同名文件（-"
    "30）：可能就是那次提交复制的，操作结果未知";

// How long a send waits after the connection itself failed (status 0) before
// the next send: long enough that a refused connection costs a few attempts a
// second, short enough that a cut reply is sent again at once in effect.
inline constexpr std::int64_t kConnectionFailureWaitMs = 500;

// True when the last send got no complete reply (status 0): nothing came
// back, whether the service acted or not.
bool ConnectionFailed(int status);

// True when a send may have acted without an answer: its reply is empty
// though the request went out (`requestSent`, as SendHttpRequest reports
// it). A connection that failed before the request went out did nothing.
bool SentWithoutAnswer(const std::string& reply, bool requestSent);

// After a send whose connection failed (ConnectionFailed(status)), waits
// kConnectionFailureWaitMs, ended early by `stop`; otherwise returns at once.
void PauseAfterConnectionFailure(int status, const StopCondition& stop);

// Whether a request reached the service (`requestSent`, as SendHttpRequest
// reports it): only those count among a request's attempts and polls. One
// whose connection failed before it went out asked the service nothing: this
// pauses (PauseAfterConnectionFailure, ended early by `stop`) and lets the
// window's messages through, and the caller sends it again, so an outage is
// waited out. The wait shows on the status line (ServiceWaitLine).
bool RequestReachedService(int status, bool requestSent, const StopCondition& stop);

// Why a send of an item may have acted though no answer says so.
enum class ActedCause {
  kNone,
  kSentWithoutAnswer,        // a send went out and got no reply (SentWithoutAnswer)
  kTaskGivenUp,              // its task still ran when its polls were given up
  kFailedTaskNamingNoItems,  // its task ended failed without naming a failed item
  kNotServiceReply,          // a send was answered by a page that is not the service's JSON
  kTaskLeft,                 // a poll of its task was answered by something else than the task
};

// How an item ended, when no answer proved its outcome, or which answer
// followed a send that may have acted.
enum class ItemEnding {
  kAttemptsRanOut,    // its sends ran out without a decided answer
  kBusy,              // the service answered busy to the last send
  kFailedTask,        // a task of it ended failed
  kTaskGivenUp,       // a task of it still ran when its polls were given up
  kStopped,           // the user stopped the job
  kAnsweredMissing,   // a later send found the item missing (-9)
  kAnsweredSameName,  // a later copy found a same-named item at its target (-30)
  kAnsweredError,     // a later send or task was answered with an error for it
};

// The parts of the reasons booked in the "_未知状态_" log.
inline constexpr const char* kCauseSentWithoutAnswer = "此前一次提交没有收到答复";
inline constexpr const char* kCauseTaskGivenUp = "任务查询次数用完时任务仍在进行";
inline constexpr const char* kCauseFailedTaskNamingNoItems = "任务以失败结束但没有列出失败的文件";
inline constexpr const char* kCauseNotServiceReply = "提交后收到的答复不是服务器的接口答复";
inline constexpr const char* kCauseTaskLeft = "任务查询收到的答复不是任务的状态，任务可能仍在进行";
inline constexpr const char* kEndingAttemptsRanOut = "之后的提交次数用完仍没有结果";
inline constexpr const char* kEndingBusy = "之后服务器一直答复繁忙";
inline constexpr const char* kEndingFailedTask = "之后任务以失败结束";
inline constexpr const char* kEndingTaskGivenUp = "之后任务查询次数用完时任务仍在进行";
inline constexpr const char* kEndingStopped = "之后已手动停止";
inline constexpr const char* kEndingMissing = "再次提交时服务器报告文件不存在（-9）";
inline constexpr const char* kEndingSameName = "再次提交时服务器报告目标位置已有同名文件（-30）";
inline constexpr const char* kEndingAnsweredError =
    "之后服务器对它答复了错误（可能就是那次提交的结果）";
inline constexpr const char* kUnknownOutcomeTail = "：可能已经完成，操作结果未知";

// True for a task reply that ended failed and names no item (no list, or an
// empty one), as the service answers for a task it no longer knows: the task
// may have acted on every item it held.
bool TaskFailedNamingNoItems(const std::string& reply);

// True for a task reply that ended failed and whose list names none of
// `keys` (the NamedOutcome keys of the items its request sent): entries for
// other paths say as little of those items as no list at all, so each of them
// may have been acted on.
bool TaskFailedNamingNoneOf(const std::string& reply, const std::vector<std::string>& keys);

// True when a reply is the service's own JSON answer (an object with an
// `errno`, `task_errno` or `status`). Anything else (a gateway's 502 page, a
// proxy's text, a cut body) says nothing of what the service did.
bool IsServiceReply(const std::string& reply);

// True when a task poll's reply is the task's state (an object with a
// `status` or a `task_errno`); a cookie error or a page is not.
bool IsTaskReply(const std::string& reply);

// What the sends of one item (or of one request's items together) have left
// open. Once a send may have acted, the item is never booked failed and never
// left unbooked: every later ending books it done where an answer proves it,
// else of unknown outcome with UnknownReason; and it is never sent again in a
// form that could act a second time. Every file operation keeps one of these
// per item or request and asks it at each ending.
class ItemSends {
 public:
  // Notes one send; true when it went out without an answer
  // (SentWithoutAnswer), which the item then may have been acted on by.
  bool NoteSend(const std::string& reply, bool requestSent);
  // Notes a task's polls given up while it ran.
  void NoteTaskGivenUp();
  // Notes a task taken on and left before its end because a poll was
  // answered by something else than the task (IsTaskReply).
  void NoteTaskLeft();
  // Notes a non-empty reply to a send that is not the service's JSON
  // (IsServiceReply): the send may have acted. True when so.
  bool NoteUnreadableReply(const std::string& reply);
  // Notes a task's last reply; true when it ended failed naming no item
  // (TaskFailedNamingNoItems), or, given the `item`'s key, failed without an
  // entry for that item.
  bool NoteTaskEnd(const std::string& reply, const std::string& item = std::string());
  // The same for a task of many items (`items`: the keys of all the items
  // its request sent): true when it failed naming none of them
  // (TaskFailedNamingNoneOf).
  bool NoteTaskEnd(const std::string& reply, const std::vector<std::string>& items);

  bool MayHaveActed() const { return m_cause != ActedCause::kNone; }
  ActedCause Cause() const { return m_cause; }

  // The reason an item that may have been acted on is booked of unknown
  // outcome with when it ends by `ending`: what may have acted, then how it
  // ended. After a send without an answer, a missing item and a same-named
  // copy keep their own reasons (kLostReplyReason, kLostCopyReplyReason).
  std::string UnknownReason(ItemEnding ending) const;

 private:
  void Note(ActedCause cause);
  ActedCause m_cause = ActedCause::kNone;  // the first cause noted
};

// How a ledger entry was booked.
enum class Booking {
  kOpen,     // not booked yet
  kDone,     // an answer proved the operation done
  kFailed,   // an answer proved it not done
  kUnknown,  // booked in the "_未知状态_" log
  kOther,    // booked as neither (unchanged, same-named copy, waiting, skipped)
};

// One ledger per job run: an entry per item (its key is the routine's: a
// path's UTF-16 code units, as the service's answers name it), every send of
// the item noted on it, every ending booked through it. The ledger, not the
// routine, decides: after a send that may have acted, an ending the routine
// would book failed (or as neither) is booked of unknown outcome instead,
// whatever a later answer says; an item is booked once (a second booking is
// refused and counted); a send for a booked item is counted as a fault. The
// routines ask it which items are still open (IsBooked) before they send a
// repeat or a resubmission. One thread.
class SendLedger {
 public:
  // The item's sends (an open entry is made for a new item).
  ItemSends& Sends(const std::string& item) { return m_entries[item].sends; }
  bool MayHaveActed(const std::string& item) const;
  // True when any of `items` may have been acted on.
  bool AnyMayHaveActed(const std::vector<std::string>& items) const;

  // Notes a send of the item: counted as a fault once the item is booked;
  // true when it went out without an answer (ItemSends::NoteSend), or its
  // reply is not the service's JSON (NoteUnreadableReply).
  bool NoteSend(const std::string& item, const std::string& reply, bool requestSent);

  // The booking an ending that `proposed` stands for gets: after a send that
  // may have acted, anything but done is of unknown outcome.
  Booking Decide(const std::string& item, Booking proposed) const;
  // Books the item as Decide says; kOpen (and a counted refusal) when it was
  // booked before. The caller writes the booking's counter and log entry
  // only for what this returns.
  Booking Book(const std::string& item, Booking proposed);

  bool IsBooked(const std::string& item) const;
  Booking BookingOf(const std::string& item) const;

  int Count(Booking booking) const;
  int RefusedBookings() const { return m_refusedBookings; }
  int SendsAfterBooking() const { return m_sendsAfterBooking; }
  // In no particular order.
  const std::unordered_map<std::string, Booking>& Bookings() const { return m_bookings; }

 private:
  struct Entry {
    ItemSends sends;
  };
  // Looked up several times for every item: hashed, so a lookup costs the
  // same in a run of any length.
  std::unordered_map<std::string, Entry> m_entries;
  std::unordered_map<std::string, Booking> m_bookings;
  int m_refusedBookings = 0;
  int m_sendsAfterBooking = 0;
};

// The ledger of the job run on this thread: the one a LedgerScope installed,
// or null.
SendLedger* CurrentSendLedger();

// Installs a fresh ledger for this thread unless one is installed already (a
// job run's, or a test's), so every routine books through the job's ledger
// and a routine run alone gets its own. RAII.
class LedgerScope {
 public:
  LedgerScope();
  ~LedgerScope();
  LedgerScope(const LedgerScope&) = delete;
  LedgerScope& operator=(const LedgerScope&) = delete;
  SendLedger& Ledger() { return *m_ledger; }

 private:
  SendLedger m_own;
  SendLedger* m_ledger;
  bool m_installed = false;
};
