/*
 * Defines the rename task's shared stop flags, start stamp and stop check.
 */
#include "web/rename_task_state.h"

std::atomic<bool> g_renameStopRequested{false};
std::atomic<bool> g_renameStopBoundPassed{false};
std::string g_renameTaskStamp;

bool RenameStopRequested() {
  return g_renameStopRequested.load();
}
