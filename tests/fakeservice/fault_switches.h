#pragma once
// The faults a person switches on in the standalone emulator, as one set of
// options that tests give an emulator of their own too: lost and late replies
// of file operations, tasks that end failed without a list, an outage and the
// loss of every task as after a restart. ApplyFaultSwitches sets them up on a
// started emulator (before its first request, so that counts start there).

#include <cstdint>

#include "fakeservice/fake_service.h"

// The names of the rules ApplyFaultSwitches adds, for FaultTable::Picked.
inline constexpr const char* kLostRepliesRule = "file operation done, reply lost";
inline constexpr const char* kLateRepliesRule = "file operation done, reply late";

// Longer than the longest time-out the program gives a request (100 s), so
// that every file operation's sender has given up before the reply comes.
inline constexpr long kLateReplyMs = 120000;

struct FaultSwitches {
  // Every N-th file operation (a POST to /api/filemanager: rename, delete,
  // copy, move) is done, then its connection closes without a reply. 0: none.
  int loseRepliesEvery = 0;
  // Every N-th file operation is done, and the service's reply is held back
  // `lateReplyMs`; the sender gives up first. 0: none. Counted apart from the
  // lost replies; an operation both would pick loses its reply.
  int lateRepliesEvery = 0;
  long lateReplyMs = kLateReplyMs;
  // Every N-th task a file operation is answered with does its work and then
  // answers every query failed without a list (ModelOptions::failedTaskEvery).
  int failedTaskEvery = 0;
  // From the K-th request on (counting from 1), connections are refused for
  // outageMs (FakeService::PlanOutage). 0: no outage.
  int outageAtRequest = 0;
  std::int64_t outageMs = 0;
  // Right before the K-th request, every task made so far is forgotten, as
  // after a restart (FakeService::PlanTaskLoss). 0: never.
  int forgetTasksAtRequest = 0;
};

// The rule of FaultSwitches::loseRepliesEvery.
FaultRule LostRepliesRule(int every);
// The rule of FaultSwitches::lateRepliesEvery.
FaultRule LateRepliesRule(int every, long lateMs = kLateReplyMs);

void ApplyFaultSwitches(const FaultSwitches& switches, FakeService& service);
