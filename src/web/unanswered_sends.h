#pragma once
// Sends that the service did not answer. A reply can be lost after the
// service acted on the request (the connection cut on the way back, or the
// reply later than the time-out), so an item that the next send finds gone,
// or a copy that it finds already there, may have been made by the lost one.
// A connection that failed before the request went out (refused, no name, a
// failed TLS handshake) did nothing: the next send's answer means what it
// says. Either way a failed connection is not tried again at once, so that an
// outage does not become a flood of attempts. The calling job's thread; waits
// run on the installed clock.

#include <cstdint>
#include <string>

#include "platform/clock.h"

// The service's answer for an item that does not exist (any more).
inline constexpr const char* kItemMissingErrno = "-9";

// The reason booked for an item that a send after an unanswered one reports
// missing: the unanswered send may have done the change.
inline constexpr const char* kLostReplyReason =
    "此前一次提交没有收到答复，再次提交时服务器报告文件不存在（-"
    "9）：可能已被那次提交修改，操作结果未知";

// The service's answer for a copy whose target name is taken.
inline constexpr const char* kSameNameErrno = "-30";

// The reason booked for a copy that a send after an unanswered one finds
// already made (a same-named item at the target): the unanswered send may
// have made it.
inline constexpr const char* kLostCopyReplyReason =
    "此前一次提交没有收到答复，再次提交时服务器报告目标位置已有同名文件（-"
    "30）：可能就是那次提交复制的，操作结果未知";

// How long a send waits after the connection itself failed (status 0) before
// the next send: long enough that a refused connection costs a few attempts a
// second, short enough that a cut reply is sent again at once in effect.
inline constexpr std::int64_t kConnectionFailureWaitMs = 500;

// True when the last send got no complete reply (status 0): nothing came
// back, whether the service acted or not.
bool ConnectionFailed(int status);

// True when a send may have acted without an answer: its reply is empty
// though the request went out (`requestSent`, as SendHttpRequest reports
// it). A connection that failed before the request went out did nothing.
bool SentWithoutAnswer(const std::string& reply, bool requestSent);

// After a send whose connection failed (ConnectionFailed(status)), waits
// kConnectionFailureWaitMs, ended early by `stop`; otherwise returns at once.
void PauseAfterConnectionFailure(int status, const StopCondition& stop);
