#pragma once
// The state of the running rename task that the service requests read: its
// stop flag and its start stamp (part of every rename and delete result-log
// file name).

#include <atomic>
#include <string>

// False while a rename task may go on; set by the task's stop button. Requests
// read it before every attempt and send and then send nothing more; a
// listing in flight ends within about a second. A request that changes items
// and is under way is still answered and booked (web/item_request_hold.h)
// until g_renameStopBoundPassed. Both are cleared when a task starts.
extern std::atomic<bool> g_renameStopRequested;

// Raised when the wait after a stop is over: the transfer of the rename,
// batch or delete under way ends within about a second, its task is polled no
// more, and its items are booked of unknown state.
extern std::atomic<bool> g_renameStopBoundPassed;

// The task's start as local date-time text. Written when a task starts and
// read by the result logs, both while g_counterLock is held.
extern std::string g_renameTaskStamp;

// True when the stop flag is set; a ready-made stop condition for waits.
bool RenameStopRequested();
