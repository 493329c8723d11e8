/*
 * Sends one HTTP request through a WinHttpRequest and returns the reply body, writing the status,
 * received headers, whether the request went out and the received cookies into whichever of the
 * caller's out-pointers are set. The header text can first be completed with browser-like defaults
 * and normalized, then is split into lines and set one by one. The cookie text, with its "Cookie:"
 * prefixes removed, goes as a single Cookie header. A request object passed by the caller is used
 * and keeps its reply; otherwise one is made and dropped within the call.
 */
#include "web/win_http_backend.h"

#include <memory>
#include <utility>

#include "foundation/base64.h"
#include "platform/win_http_request.h"
#include "web/http_header_text.h"
#include "web/http_text_util.h"
#include "web/service_config.h"

namespace {

// Maps a method index from 0 to 7 onto its verb, so 5 gives DELETE; any index outside that range,
// such as -1 or 8, is sent as GET.
const char* VerbOf(int method) {
  static const char* const kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                       "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return method >= 0 && method <= 7 ? kVerbs[method] : "GET";
}

// Removes every "Cookie:" (any case), and nothing around it.
void RemoveCookiePrefixes(std::string& cookies) {
  // Each search restarts where the last match was erased, so text that shifts into that place is
  // tested again: "Cookie:Cookie: a=1" ends as " a=1".
  for (size_t pos = FindNoCase(cookies, "Cookie:"); pos != std::string::npos;
       pos = FindNoCase(cookies, "Cookie:", pos)) {
    cookies.erase(pos, 7);
  }
}

void SetHeaderLine(WinHttpRequest& request, std::string_view line) {
  // A text without CRLF is taken here as one whole line; the name and value are cut from it by
  // HeaderNameView and HeaderValueView.
  request.SetRequestHeader(HeaderNameView(line), HeaderValueView(line));
}

void SetHeaderLines(WinHttpRequest& request, const std::string& headerText) {
  // A single-line text skips the filtering below, so it is set even when it is "Connection:
  // keep-alive".
  if (headerText.find("\r\n") == std::string::npos) {
    SetHeaderLine(request, headerText);
    return;
  }
  for (const std::string_view line : SplitItemViews(headerText, "\r\n")) {
    // Consecutive, leading or trailing CRLFs split off empty pieces, such as the leading one
    // CompleteWinHttpHeaders adds to an empty text; these are skipped rather than set as empty
    // headers.
    if (line.empty()) {
      continue;
    }
    const std::string_view name = HeaderNameView(line);
    const std::string_view value = HeaderValueView(line);
    // HTTP/1.1 keeps the connection without asking; the line is left out.
    if (name == "Connection" && value == "keep-alive") {
      continue;
    }
    request.SetRequestHeader(name, value);
  }
}

}  // namespace

std::string CompleteWinHttpHeaders(std::string text, const std::string& url, int method) {
  // Each line is tested against the text as completed so far.
  auto complete = [&text](std::string_view tested, std::string_view line,
                          std::string_view tail = {}) {
    // The test is a search anywhere in the text without regard to case, not only at the start of a
    // line.
    if (FindNoCase(text, tested) == std::string::npos) {
      text.append("\r\n").append(line).append(tail);
    }
  };
  complete("Accept:", "Accept: */*");
  // The tail argument supplies the request URL as the Referer's value.
  complete("Referer:", "Referer: ", url);
  complete("Accept-Language:", "Accept-Language: zh-cn");
  complete("User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  // Only POST gets a default Content-Type; every other verb's text is left without one.
  if (method == kHttpPost) {
    complete("Content-Type:", "Content-Type: application/x-www-form-urlencoded");
  }
  return text;
}

// Only lines with a ": " whose name before it is exactly "Set-Cookie", with that case, are read.
std::string ExtractSetCookiePairs(const std::string& receivedHeaders) {
  std::string pairs;
  for (const std::string_view line : SplitItemViews(receivedHeaders, "\r\n")) {
    size_t nameEnd = line.find(": ");
    if (nameEnd == std::string_view::npos || line.substr(0, nameEnd) != "Set-Cookie") {
      continue;
    }
    std::string pair;
    if (line.find(';') != std::string_view::npos) {
      // 11 is the length of "Set-Cookie:", so start lands on the blank after the colon;
      // "Set-Cookie: a=1; Path=/" gives " a=1", which TrimBlanks later cuts to "a=1".
      size_t start = line.find("Set-Cookie:") + 11;
      size_t end = line.find(';', start);
      pair = end == std::string_view::npos ? std::string()
                                           : std::string(line.substr(start, end - start));
    } else {
      // With no attribute, the whole line is kept and every "Set-Cookie:" in it is cut, so
      // "Set-Cookie: a=1" leaves " a=1".
      pair = line;
      for (size_t pos = FindNoCase(pair, "Set-Cookie:"); pos != std::string::npos;
           pos = FindNoCase(pair, "Set-Cookie:", pos)) {
        pair.erase(pos, 11);
      }
    }
    pairs += TrimBlanks(pair) + "; ";
  }
  // Drops the last "; " separator; with no Set-Cookie line the result stays empty.
  if (pairs.size() >= 2) {
    pairs.resize(pairs.size() - 2);
  }
  return pairs;
}

std::string SendWinHttpRequest(const std::string& url, const HttpRequestArgs& args) {
  // own holds the object made for this call and frees it on return; a caller's object is used and
  // never freed here.
  std::unique_ptr<WinHttpRequest> own;
  WinHttpRequest* request = args.requestObject;
  if (request == nullptr) {
    own = std::make_unique<WinHttpRequest>();
    request = own.get();
  }
  // These are set on every call, so a reused object picks up the current configuration's CA file
  // and this call's stop flag.
  request->SetExtraCaFile(CurrentServiceConfig().caFile);
  request->SetStopFlag(args.stopFlag);
  // All four time-outs get the same milliseconds; when HttpTimeoutMs gives no value, the object's
  // time-outs are left as they are.
  if (std::optional<long> ms = HttpTimeoutMs(args.timeoutSeconds)) {
    request->SetTimeouts(*ms, *ms, *ms, *ms);
  }
  if (!args.proxy.empty()) {
    request->SetProxy(WinHttpRequest::kProxyNamed, args.proxy);
  }
  if (!request->Open(VerbOf(args.method), url, false)) {
    // No request object: nothing sent, the caller's variables but this one
    // untouched.
    if (args.requestSent != nullptr) {
      *args.requestSent = false;
    }
    return {};
  }
  if (args.noRedirect) {
    request->SetOption(WinHttpRequest::kOptionEnableRedirects, 0);
  }

  std::string headerText = args.headers != nullptr ? *args.headers : std::string();
  if (args.completeHeaders) {
    headerText = CompleteWinHttpHeaders(std::move(headerText), url, args.method);
  }
  if (args.normalizeHeaders) {
    NormalizeHeaderLinesInPlace(headerText);
  }
  // With no target given, the credentials go to the proxy, and only then is an explicit Basic
  // Proxy-Authorization header added as well; both need a proxy and a proxy user.
  int credentialsTarget = args.credentialsTarget.value_or(WinHttpRequest::kCredentialsProxy);
  if (!args.proxy.empty() && !args.proxyUser.empty()) {
    request->SetCredentials(args.proxyUser, args.proxyPassword, credentialsTarget);
    if (credentialsTarget == WinHttpRequest::kCredentialsProxy) {
      request->SetRequestHeader("Proxy-Authorization",
                                "Basic " + Base64Encode(args.proxyUser + ":" + args.proxyPassword));
    }
  }
  if (args.cookies != nullptr) {
    // The prefixes are removed from the caller's string in place, so the stripped text is also
    // what MergeCookieText later merges with; an empty string is still sent as an empty Cookie
    // header.
    if (!args.cookies->empty()) {
      RemoveCookiePrefixes(*args.cookies);
    }
    request->SetRequestHeader("Cookie", *args.cookies);
  }
  SetHeaderLines(*request, headerText);

  // A non-empty byteBody takes the place of body.
  request->Send(args.byteBody.empty() ? args.body : args.byteBody);

  // A request object of the caller's keeps its reply; our own gives it up.
  std::string body = own != nullptr ? request->TakeResponseBody() : request->ResponseBody();
  const std::string& receivedHeaders = request->GetAllResponseHeaders();
  if (args.receivedHeaders != nullptr) {
    *args.receivedHeaders = receivedHeaders;
  }
  if (args.status != nullptr) {
    *args.status = request->Status();
  }
  // This comes from the object and lets the caller tell a connection that failed before sending
  // from one whose reply was lost.
  if (args.requestSent != nullptr) {
    *args.requestSent = request->RequestMayHaveBeenSent();
  }
  std::string receivedCookies = ExtractSetCookiePairs(receivedHeaders);
  // Received pairs are merged into the sent cookie text unless mergeCookies is false; with a null
  // cookies pointer they stand alone.
  if (args.mergeCookies.value_or(true) && args.cookies != nullptr) {
    receivedCookies = MergeCookieText(*args.cookies, receivedCookies);
  }
  if (args.receivedCookies != nullptr) {
    *args.receivedCookies = receivedCookies;
  }
  return body;
}
