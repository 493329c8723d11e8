#pragma once
// The stop and pause buttons of the copy job. Both do nothing unless a copy
// job runs (its start button is disabled). User-interface thread.

#include <cstdint>

#include "jobs/item_request_stop.h"

// Asks "确定停止复制广告文件任务？" (15 s; the question closes as No when the
// job ends while it is open); on Yes sets the stop flag and
// clears the pause flag: nothing new is sent, and the copy under way is
// answered and booked, or after `bookingWaitMs` booked of unknown state
// (jobs/item_request_stop.h). The stop button stays disabled for that wait,
// and for at least two seconds.
void StopCopyJob(std::int64_t bookingWaitMs = kStopBookingWaitMs);

// The caption decides: "暂停" pauses, "继续" resumes, anything else does
// nothing. The button is disabled for one second, then gets the other caption
// (unless the job ended meanwhile: its end set the caption "暂停").
void ToggleCopyPause();
