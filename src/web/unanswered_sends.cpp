#include "web/unanswered_sends.h"

#include "foundation/waits.h"

bool ConnectionFailed(int status) {
  return status == 0;
}

bool SentWithoutAnswer(int status, bool requestSent) {
  return ConnectionFailed(status) && requestSent;
}

void PauseAfterConnectionFailure(int status, const StopCondition& stop) {
  if (ConnectionFailed(status)) {
    WaitPumpingMessages(kConnectionFailureWaitMs, kWaitMilliseconds, stop);
  }
}
