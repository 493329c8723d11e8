/*
 * Keeps one wait routine per thread in a thread_local slot; setting one returns the previous
 * routine so a caller can restore it.
 */
#include "platform/transfer_wait_tick.h"

namespace {
thread_local TransferWaitTick t_tick = nullptr;
}  // namespace

TransferWaitTick SetThreadTransferWaitTick(TransferWaitTick tick) {
  const TransferWaitTick before = t_tick;
  t_tick = tick;
  return before;
}

TransferWaitTick ThreadTransferWaitTick() {
  return t_tick;
}

void RunThreadTransferWaitTick() {
  if (t_tick != nullptr) {
    t_tick();
  }
}
