#pragma once
// The jobs at the program's end. The process ends without waiting for the
// jobs' threads, but a request that changes remote items and is under way is
// first given a short time to be booked, so that the result logs hold every
// change the service was asked for, and one that is not answered in that time
// is booked of unknown state.

#include <cstdint>

// How long the program's end waits for the request under way to be booked.
inline constexpr std::int64_t kExitBookingWaitMs = 5000;

// Starts no further item request of any job (web/item_request_hold.h),
// raises the stop flags of the rename, copy and archive jobs, and waits as a
// stop does (jobs/item_request_stop.h), up to `waitMs`, until none is under
// way. True when none was under way any more within `waitMs`. The requests
// stay held: the process ends next.
bool StopJobsForExit(std::int64_t waitMs = kExitBookingWaitMs);
