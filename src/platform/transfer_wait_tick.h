#pragma once
// A routine that the calling thread's HTTP transfers call while they run, so
// that a thread can tell how long it has waited for an answer. The transfer's
// progress callback (AbortWhenStopFlagSet, curl_support.h) calls it: about
// once a second while nothing moves, more often while bytes come. Both HTTP
// back ends run their transfer on the calling thread, so the routine is kept
// per thread.

// Called on the transferring thread; must be quick and must not start a
// transfer itself.
using TransferWaitTick = void (*)();

// Sets the calling thread's routine (nullptr: none) and returns the one set
// before.
TransferWaitTick SetThreadTransferWaitTick(TransferWaitTick tick);

// The calling thread's routine; nullptr when none is set.
TransferWaitTick ThreadTransferWaitTick();

// Calls the calling thread's routine, if any.
void RunThreadTransferWaitTick();
