/*
 * Tracks, item by item, whether a request may have changed an item without the program learning
 * the outcome. ItemSends keeps the first such cause noted for an item, and SendLedger keeps these
 * records per item together with each item's single booking. When a send may have acted, the
 * ledger turns a proposed failure into unknown. LedgerScope installs one ledger per thread for its
 * outermost scope, so nested code reaches the same ledger through CurrentSendLedger. The free
 * predicates classify replies: connection failures, sends that got no answer, failed tasks, and
 * replies shaped like the service's JSON.
 */
#include "web/unanswered_sends.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "data/json_document.h"
#include "foundation/waits.h"
#include "web/service_conventions.h"
#include "web/task_list_entries.h"

bool ConnectionFailed(int status) {
  return status == 0;
}

// An empty reply after the request went out means the service may have acted. When `requestSent`
// is false, nothing reached it.
bool SentWithoutAnswer(const std::string& reply, bool requestSent) {
  return reply.empty() && requestSent;
}

void PauseAfterConnectionFailure(int status, const StopCondition& stop) {
  if (ConnectionFailed(status)) {
    WaitPumpingMessages(kConnectionFailureWaitMs, kWaitMilliseconds, stop);
  }
}

// A sent request returns true at once. Otherwise the caller is paused only for status 0, messages
// are pumped, and false lets the caller try again.
bool RequestReachedService(int status, bool requestSent, const StopCondition& stop) {
  if (requestSent) {
    return true;
  }
  PauseAfterConnectionFailure(status, stop);
  PumpMessages();
  return false;
}

bool TaskFailedNamingNoItems(const std::string& reply) {
  return ReplyHolds(reply, "\"status\":\"failed\"") && ReadNamedOutcomes(reply).empty();
}

// `keys` must be UTF-16 code-unit keys, as in NamedOutcome::key. With an empty `keys`, any failed
// task gives true.
bool TaskFailedNamingNoneOf(const std::string& reply, const std::vector<std::string>& keys) {
  if (!ReplyHolds(reply, "\"status\":\"failed\"")) {
    return false;
  }
  for (const NamedOutcome& outcome : ReadNamedOutcomes(reply)) {
    if (std::find(keys.begin(), keys.end(), outcome.key) != keys.end()) {
      return false;
    }
  }
  return true;
}

namespace {

// True when the reply is a JSON object (as the parse with the default options
// reads it) that has one of the keys as a member of its own. Only asked of
// every reply, so the reply is scanned, not made into a tree.
bool IsObjectWithKey(const std::string& reply, std::span<const std::string_view> keys) {
  // This cheap test comes before the scan: an empty, blank, or non-object reply is rejected
  // without parsing.
  const size_t first = reply.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || reply[first] != '{')
    return false;
  const JsonTopLevelScan scan = JsonDocument::ScanUtf8(reply, kJsonDecodeUnicodeEscapes, keys);
  return scan.code == kJsonParseOk && scan.object && scan.foundKeys != 0;
}

// Any one of these members is enough. The task set is the subset that only task replies use.
constexpr std::string_view kServiceReplyKeys[] = {"errno", "task_errno", "status", "error_code"};
constexpr std::string_view kTaskReplyKeys[] = {"task_errno", "status"};

}  // namespace

bool IsServiceReply(const std::string& reply) {
  return IsObjectWithKey(reply, kServiceReplyKeys);
}

bool IsTaskReply(const std::string& reply) {
  return IsObjectWithKey(reply, kTaskReplyKeys);
}

// The first cause sticks. Example: a lost send followed by a given-up task stays
// kSentWithoutAnswer.
void ItemSends::Note(ActedCause cause) {
  if (m_cause == ActedCause::kNone) {
    m_cause = cause;
  }
}

bool ItemSends::NoteSend(const std::string& reply, bool requestSent) {
  const bool lost = SentWithoutAnswer(reply, requestSent);
  if (lost) {
    Note(ActedCause::kSentWithoutAnswer);
  }
  return lost;
}

bool ItemSends::NoteUnreadableReply(const std::string& reply) {
  // An empty reply is not counted here, because NoteSend covers it.
  const bool unreadable = !reply.empty() && !IsServiceReply(reply);
  if (unreadable) {
    Note(ActedCause::kNotServiceReply);
  }
  return unreadable;
}

void ItemSends::NoteTaskLeft() {
  Note(ActedCause::kTaskLeft);
}

void ItemSends::NoteTaskGivenUp() {
  Note(ActedCause::kTaskGivenUp);
}

// An empty item means the failed task must name no entries at all.
bool ItemSends::NoteTaskEnd(const std::string& reply, const std::string& item) {
  return item.empty() ? NoteTaskEnd(reply, std::vector<std::string>())
                      : NoteTaskEnd(reply, std::vector<std::string>{item});
}

bool ItemSends::NoteTaskEnd(const std::string& reply, const std::vector<std::string>& items) {
  const bool namesNone =
      items.empty() ? TaskFailedNamingNoItems(reply) : TaskFailedNamingNoneOf(reply, items);
  if (namesNone) {
    Note(ActedCause::kFailedTaskNamingNoItems);
  }
  return namesNone;
}

// The reason text is the cause, then "，" and the ending when one applies, then
// kUnknownOutcomeTail. kNone reads the same as a lost send. Example: kTaskGivenUp as both cause
// and ending gives the cause and the tail only.
std::string ItemSends::UnknownReason(ItemEnding ending) const {
  const char* cause = kCauseSentWithoutAnswer;
  if (m_cause == ActedCause::kTaskGivenUp) {
    cause = kCauseTaskGivenUp;
  } else if (m_cause == ActedCause::kFailedTaskNamingNoItems) {
    cause = kCauseFailedTaskNamingNoItems;
  } else if (m_cause == ActedCause::kNotServiceReply) {
    cause = kCauseNotServiceReply;
  } else if (m_cause == ActedCause::kTaskLeft) {
    cause = kCauseTaskLeft;
  }
  const bool lost = m_cause == ActedCause::kSentWithoutAnswer || m_cause == ActedCause::kNone;
  const char* how = nullptr;
  switch (ending) {
    case ItemEnding::kAttemptsRanOut:
      how = kEndingAttemptsRanOut;
      break;
    case ItemEnding::kBusy:
      how = kEndingBusy;
      break;
    case ItemEnding::kFailedTask:
      // The failed task that named nothing is the ending itself.
      how = m_cause == ActedCause::kFailedTaskNamingNoItems ? nullptr : kEndingFailedTask;
      break;
    case ItemEnding::kTaskGivenUp:
      how = m_cause == ActedCause::kTaskGivenUp || m_cause == ActedCause::kTaskLeft
                ? nullptr
                : kEndingTaskGivenUp;
      break;
    case ItemEnding::kStopped:
      how = kEndingStopped;
      break;
    case ItemEnding::kAnsweredMissing:
      // After a lost send, this case returns a complete reason of its own, with no cause and no
      // tail.
      if (lost) {
        return kLostReplyReason;
      }
      how = kEndingMissing;
      break;
    case ItemEnding::kAnsweredSameName:
      if (lost) {
        return kLostCopyReplyReason;
      }
      how = kEndingSameName;
      break;
    case ItemEnding::kAnsweredError:
      how = kEndingAnsweredError;
      break;
  }
  return std::string(cause) + (how == nullptr ? "" : std::string("，") + how) + kUnknownOutcomeTail;
}

bool SendLedger::MayHaveActed(const std::string& item) const {
  const auto found = m_entries.find(item);
  return found != m_entries.end() && found->second.sends.MayHaveActed();
}

bool SendLedger::AnyMayHaveActed(const std::vector<std::string>& items) const {
  for (const std::string& item : items) {
    if (MayHaveActed(item)) {
      return true;
    }
  }
  return false;
}

bool SendLedger::NoteSend(const std::string& item, const std::string& reply, bool requestSent) {
  // A send to an item already booked is still recorded, and it is counted.
  if (requestSent && IsBooked(item)) {
    ++m_sendsAfterBooking;
  }
  ItemSends& sends = Sends(item);
  const bool lost = sends.NoteSend(reply, requestSent);
  // NoteUnreadableReply runs before the "||" operator, so both notes are recorded whatever `lost`
  // is.
  return sends.NoteUnreadableReply(reply) || lost;
}

Booking SendLedger::Decide(const std::string& item, Booking proposed) const {
  // Only bookings other than done and open become unknown.
  if (proposed != Booking::kDone && proposed != Booking::kOpen && MayHaveActed(item)) {
    return Booking::kUnknown;
  }
  return proposed;
}

// kOpen is never stored. The first booking wins; a later one is counted in m_refusedBookings and
// gets kOpen back, so the caller books nothing.
Booking SendLedger::Book(const std::string& item, Booking proposed) {
  if (proposed == Booking::kOpen) {
    return Booking::kOpen;
  }
  if (IsBooked(item)) {
    ++m_refusedBookings;
    return Booking::kOpen;
  }
  const Booking booking = Decide(item, proposed);
  m_bookings[item] = booking;
  return booking;
}

bool SendLedger::IsBooked(const std::string& item) const {
  return m_bookings.count(item) != 0;
}

Booking SendLedger::BookingOf(const std::string& item) const {
  const auto found = m_bookings.find(item);
  return found == m_bookings.end() ? Booking::kOpen : found->second;
}

int SendLedger::Count(Booking booking) const {
  int count = 0;
  for (const auto& [item, booked] : m_bookings) {
    count += booked == booking ? 1 : 0;
  }
  return count;
}

namespace {

thread_local SendLedger* t_ledger = nullptr;

}  // namespace

SendLedger* CurrentSendLedger() {
  return t_ledger;
}

// Only the outermost scope installs its own ledger; nested scopes share it and install nothing.
LedgerScope::LedgerScope() : m_ledger(t_ledger) {
  if (m_ledger == nullptr) {
    m_ledger = &m_own;
    t_ledger = m_ledger;
    m_installed = true;
  }
}

// Only the installing scope clears the pointer, before its m_own ledger is destroyed.
LedgerScope::~LedgerScope() {
  if (m_installed) {
    t_ledger = nullptr;
  }
}
