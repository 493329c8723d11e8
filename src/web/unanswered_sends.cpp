#include "web/unanswered_sends.h"

#include "foundation/waits.h"
#include "web/service_conventions.h"
#include "web/task_list_entries.h"

bool ConnectionFailed(int status) {
  return status == 0;
}

bool SentWithoutAnswer(const std::string& reply, bool requestSent) {
  return reply.empty() && requestSent;
}

void PauseAfterConnectionFailure(int status, const StopCondition& stop) {
  if (ConnectionFailed(status)) {
    WaitPumpingMessages(kConnectionFailureWaitMs, kWaitMilliseconds, stop);
  }
}

bool TaskFailedNamingNoItems(const std::string& reply) {
  return ReplyHolds(reply, "\"status\":\"failed\"") && ReadNamedOutcomes(reply).empty();
}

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

void ItemSends::NoteTaskGivenUp() {
  Note(ActedCause::kTaskGivenUp);
}

bool ItemSends::NoteTaskEnd(const std::string& reply) {
  const bool namesNone = TaskFailedNamingNoItems(reply);
  if (namesNone) {
    Note(ActedCause::kFailedTaskNamingNoItems);
  }
  return namesNone;
}

std::string ItemSends::UnknownReason(ItemEnding ending) const {
  const char* cause = kCauseSentWithoutAnswer;
  if (m_cause == ActedCause::kTaskGivenUp) {
    cause = kCauseTaskGivenUp;
  } else if (m_cause == ActedCause::kFailedTaskNamingNoItems) {
    cause = kCauseFailedTaskNamingNoItems;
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
      how = m_cause == ActedCause::kTaskGivenUp ? nullptr : kEndingTaskGivenUp;
      break;
    case ItemEnding::kStopped:
      how = kEndingStopped;
      break;
    case ItemEnding::kAnsweredMissing:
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
  }
  return std::string(cause) + (how == nullptr ? "" : std::string("，") + how) + kUnknownOutcomeTail;
}
