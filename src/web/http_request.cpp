#include "web/http_request.h"

#include <atomic>

#include "platform/curl_support.h"
#include "web/http_request_internal.h"
#include "web/service_wait_line.h"
#include "web/win_http_backend.h"

int g_useCurl = 0;

namespace {

std::atomic<long> s_secondMs{1000};
std::atomic<HttpRequestObserver> s_observer{nullptr};
std::atomic<HttpReplySource> s_replySource{nullptr};
std::atomic<HttpRequestDetour> s_detour{nullptr};

}  // namespace

void SetHttpSecondMsForTesting(long milliseconds) {
  s_secondMs = milliseconds;
}

void SetHttpRequestObserverForTesting(HttpRequestObserver observer) {
  s_observer = observer;
}

void SetHttpReplySourceForTesting(HttpReplySource source) {
  s_replySource = source;
}

void SetHttpRequestDetourForTesting(HttpRequestDetour detour) {
  s_detour = detour;
}

std::optional<long> HttpTimeoutMs(int timeoutSeconds) {
  long second = s_secondMs;
  if (timeoutSeconds == -1) {
    return std::nullopt;
  }
  if (timeoutSeconds < 1) {
    return HTTP_TIMEOUT_DEFAULT_MS * second / 1000;
  }
  return timeoutSeconds * second;
}

namespace {

std::string SendWithBackEnd(const std::string& url, const HttpRequestArgs& args) {
  InitializeCurlOnce();
  HttpRequestArgs resolved = args;
  std::string localHeaders;
  if (resolved.headers == nullptr) {
    resolved.headers = &localHeaders;
  }
  if (resolved.headers->empty()) {
    *resolved.headers = kDefaultHttpHeaderLine;
  }
  // The job's wait line needs both whether a reply came and whether the
  // request went out.
  int status = 0;
  bool sent = false;
  if (resolved.status == nullptr) {
    resolved.status = &status;
  }
  if (resolved.requestSent == nullptr) {
    resolved.requestSent = &sent;
  }
  BeginServiceRequest();
  std::string reply;
  if (g_useCurl != 0) {
    reply = SendCurlHttpRequest(url, resolved);
  } else {
    // The request-object back end gets every parameter as given, so its own
    // defaults for a left-out cookie text, credentials target and merge flag
    // do not apply.
    std::string localCookies;
    if (resolved.cookies == nullptr) {
      resolved.cookies = &localCookies;
    }
    resolved.credentialsTarget = args.credentialsTarget.value_or(0);
    resolved.mergeCookies = args.mergeCookies.value_or(false);
    resolved.requestObject = nullptr;
    resolved.completeHeaders = true;
    resolved.normalizeHeaders = true;
    reply = SendWinHttpRequest(url, resolved);
  }
  EndServiceRequest(*resolved.status, *resolved.requestSent);
  return reply;
}

}  // namespace

std::string SendHttpRequest(const std::string& givenUrl, const HttpRequestArgs& args) {
  std::string detoured;
  if (const HttpRequestDetour detour = s_detour.load()) {
    detoured = detour(givenUrl, args);
  }
  const std::string& url = detoured.empty() ? givenUrl : detoured;
  if (const HttpRequestObserver observer = s_observer.load()) {
    observer(url, args);
  }
  if (const HttpReplySource source = s_replySource.load()) {
    int status = 0;
    BeginServiceRequest();
    std::string reply = source(url, args, status);
    // The source stands for the service: it had the request, unless it
    // answers kHttpReplyNotSent (a connection refused before anything went out).
    const bool sent = status != kHttpReplyNotSent;
    EndServiceRequest(sent ? status : 0, sent);
    if (args.status != nullptr) {
      *args.status = sent ? status : 0;
    }
    if (args.requestSent != nullptr) {
      *args.requestSent = sent;
    }
    return sent ? reply : std::string();
  }
  return SendWithBackEnd(url, args);
}
