/*
 * Turns a FaultSwitches set into fault rules on the service's FaultTable, changed model options,
 * an outage and a planned task loss. Each switch is skipped while it is zero.
 */
#include "fakeservice/fault_switches.h"

namespace {

// For every=3, fromOccurrence and every are both 3, so picks 3, 6, 9 and so on are answered.
// applyFirst lets the service perform the operation before the fault replaces or delays its reply.
FaultRule EveryFileOperation(const char* name, int every) {
  FaultRule rule;
  rule.name = name;
  rule.method = "POST";
  rule.path = "/api/filemanager";
  rule.fromOccurrence = every;
  rule.every = every;
  rule.applyFirst = true;
  return rule;
}

}  // namespace

FaultRule LostRepliesRule(int every) {
  FaultRule rule = EveryFileOperation(kLostRepliesRule, every);
  rule.reply = FakeReply::Fault(ReplyFault::kCloseWithoutReply);
  return rule;
}

FaultRule LateRepliesRule(int every, long lateMs) {
  FaultRule rule = EveryFileOperation(kLateRepliesRule, every);
  rule.lateMs = lateMs;
  return rule;
}

void ApplyFaultSwitches(const FaultSwitches& switches, FakeService& service) {
  if (switches.loseRepliesEvery > 0) {
    service.Faults().Add(LostRepliesRule(switches.loseRepliesEvery));
  }
  if (switches.lateRepliesEvery > 0) {
    service.Faults().Add(LateRepliesRule(switches.lateRepliesEvery, switches.lateReplyMs));
  }
  if (switches.failedTaskEvery > 0) {
    // The current options are read, changed and written back, so every other model option keeps
    // its value.
    ModelOptions options = service.Model().Options();
    options.failedTaskEvery = switches.failedTaskEvery;
    service.Model().SetOptions(options);
  }
  // An outage needs both a starting request and a length; a zero length would be no outage at all.
  if (switches.outageAtRequest > 0 && switches.outageMs > 0) {
    service.PlanOutage(switches.outageAtRequest, switches.outageMs);
  }
  if (switches.forgetTasksAtRequest > 0) {
    service.PlanTaskLoss(switches.forgetTasksAtRequest);
  }
}
