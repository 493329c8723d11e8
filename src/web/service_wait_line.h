#pragma once
// The status line while a job waits for the service. A job's routine that
// sends requests holds a ServiceWaitLine while it works; while one is held on
// a thread, SendHttpRequest times that thread's waits:
// - a request still unanswered kHeldReplyNoticeMs after it began shows
//   kHeldReplyText and the seconds since it began, renewed while it waits
//   (the transfer's progress callback ticks about once a second);
// - a connection that failed before its request went out (refused, no route,
//   no name, a failed certificate check) begins an outage, or goes on with
//   the one under way: kUnreachableText and the seconds since the first such
//   failure, until a request reaches the service again.
// When the wait ends, the line the job wrote last comes back
// (RestoreStatusText, foundation/message_box.h). A line that a stop left
// standing (ShowStatusNotice) is not covered. Times run on the installed
// clock, so tests move them with a fake clock.

#include <cstdint>

// How long a request waits for its answer before the status line says so: a
// usual answer comes well within it.
inline constexpr std::int64_t kHeldReplyNoticeMs = 3000;

inline constexpr const char* kHeldReplyText = "正在等待服务器答复：已等待";
inline constexpr const char* kUnreachableText = "无法连接服务器，正在等待：已等待";

// The seconds part of both lines: N followed by this.
inline constexpr const char* kWaitSecondsText = "秒";

// Shows the calling thread's waits for the service for the scope's life.
// Scopes nest; the outermost one's end brings the job's line back if a wait
// line still stands and forgets an outage under way.
class ServiceWaitLine {
 public:
  ServiceWaitLine();
  ~ServiceWaitLine();
  ServiceWaitLine(const ServiceWaitLine&) = delete;
  ServiceWaitLine& operator=(const ServiceWaitLine&) = delete;
};

// How long the calling thread has met only connections that failed before
// their request went out: the milliseconds since the first of them, 0 when
// its last request reached the service. Only counted under a ServiceWaitLine.
std::int64_t ServiceUnreachableMs();

// SendHttpRequest's side, around one request on the calling thread; nothing
// happens on a thread without a ServiceWaitLine. `status` and `requestSent`
// as the request reported them.
void BeginServiceRequest();
void EndServiceRequest(int status, bool requestSent);
