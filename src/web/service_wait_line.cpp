#include "web/service_wait_line.h"

#include <algorithm>
#include <string>

#include "foundation/message_box.h"
#include "platform/clock.h"
#include "platform/transfer_wait_tick.h"

namespace {

// One thread's waits; only its own thread touches it.
struct WaitState {
  int depth = 0;                   // ServiceWaitLine scopes held
  std::int64_t requestStart = -1;  // steady ms of the request under way
  std::int64_t outageStart = -1;   // steady ms of the outage's first failure
  std::string shown;               // the wait line this thread wrote last; empty: none
  TransferWaitTick previousTick = nullptr;
};

thread_local WaitState t_wait;

std::int64_t Now() {
  return GetClock().SteadyMs();
}

void ShowWait(const char* text, std::int64_t since) {
  const std::string line =
      text + std::to_string(std::max<std::int64_t>(Now() - since, 0) / 1000) + kWaitSecondsText;
  if (line == t_wait.shown) {
    return;
  }
  t_wait.shown = line;
  ShowPassingStatusText(line);
}

void EndWait() {
  if (!t_wait.shown.empty()) {
    t_wait.shown.clear();
    RestoreStatusText();
  }
}

// During a transfer: an outage under way stays on the line while the next
// connection is tried; a request waits on the line once it has waited long.
void TickDuringTransfer() {
  if (t_wait.outageStart >= 0) {
    ShowWait(kUnreachableText, t_wait.outageStart);
  } else if (t_wait.requestStart >= 0 && Now() - t_wait.requestStart >= kHeldReplyNoticeMs) {
    ShowWait(kHeldReplyText, t_wait.requestStart);
  }
}

}  // namespace

ServiceWaitLine::ServiceWaitLine() {
  ++t_wait.depth;
}

ServiceWaitLine::~ServiceWaitLine() {
  if (--t_wait.depth == 0) {
    EndWait();
    t_wait.outageStart = -1;
  }
}

std::int64_t ServiceUnreachableMs() {
  return t_wait.outageStart < 0 ? 0 : std::max<std::int64_t>(Now() - t_wait.outageStart, 0);
}

void BeginServiceRequest() {
  if (t_wait.depth == 0) {
    return;
  }
  t_wait.requestStart = Now();
  t_wait.previousTick = SetThreadTransferWaitTick(&TickDuringTransfer);
}

void EndServiceRequest(int status, bool requestSent) {
  if (t_wait.depth == 0) {
    return;
  }
  SetThreadTransferWaitTick(t_wait.previousTick);
  t_wait.requestStart = -1;
  if (status == 0 && !requestSent) {
    if (t_wait.outageStart < 0) {
      t_wait.outageStart = Now();
    }
    ShowWait(kUnreachableText, t_wait.outageStart);
    return;
  }
  t_wait.outageStart = -1;
  EndWait();
}
