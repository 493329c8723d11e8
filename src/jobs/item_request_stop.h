#pragma once
// Stopping a job that may have a request changing remote items under way
// (web/item_request_hold.h): the job's stop flag goes up at once, so that
// nothing new is sent and its task polls come faster; then a bounded wait
// lets the request under way be answered and booked. When the bound passes
// first, the job's bound flag goes up, the request's transfer and polls end
// and it books its items of unknown state, and a short further wait lets it
// write that. The waits pump the user-interface thread's events (the window
// stays responsive) and run on the installed clock.

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "web/item_request_hold.h"

// How long a stop waits, from the click, for the request under way.
inline constexpr std::int64_t kStopBookingWaitMs = 10000;

// How long, after the bound, the request given up is waited for to book its
// items: its transfer ends within about a second.
inline constexpr std::int64_t kGiveUpBookingWaitMs = 3000;

// Waits up to `waitMs` until `underWay` (a count of item requests) is 0; when
// it is not, raises every flag of `boundFlags` and waits up to
// kGiveUpBookingWaitMs more for it. True when the requests were booked within
// `waitMs` (or none was under way).
bool AwaitItemRequestBooking(int (*underWay)(),
                             std::initializer_list<std::atomic<bool>*> boundFlags,
                             std::int64_t waitMs);

// The rename task's stop: raises g_renameStopRequested and waits as above
// for its rename, batch or delete under way. UI thread (the stop button).
bool StopRenameTaskRequests(std::int64_t waitMs = kStopBookingWaitMs);

// The copy job's stop: raises g_copyStopRequested, clears the pause flag and
// waits as above for its copy under way. UI thread (the stop button).
bool StopCopyJobRequests(std::int64_t waitMs = kStopBookingWaitMs);
