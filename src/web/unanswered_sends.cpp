#include "web/unanswered_sends.h"

#include "foundation/waits.h"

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
