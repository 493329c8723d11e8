/*
 * Implements the synchronous libcurl request. Open leases or resets the thread's kept handle and
 * clears per-request state, SetRequestHeader records header pairs, and Send applies every option
 * afresh, performs the transfer and collects the reply through OnBody and OnHeader. ApplyOptions
 * calls ApplyBody and then ApplyHeaders, which fill a HeaderLists that lives on Send's stack until
 * the transfer ends, because libcurl reads those list nodes in place. After the transfer Send
 * detaches the error buffer and both header lists, turns an unfollowed redirect into a success,
 * and on any other failure clears the reply so it reads empty with status 0.
 */
#include "platform/win_http_request.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/code_page_codec.h"
#include "platform/curl_support.h"
#include "platform/transfer_wait_tick.h"

namespace {

// Only A to Z are lowered, so bytes of code page 936 or UTF-8 compare exactly; strings of
// different lengths never match because std::equal is given both ends.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// Strips any run of trailing CR and LF bytes, so "Host: x\r\n" becomes "Host: x", and a line of
// only line breaks becomes empty.
std::string_view WithoutLineEnd(const char* data, size_t length) {
  while (length > 0 && (data[length - 1] == '\r' || data[length - 1] == '\n')) {
    --length;
  }
  return std::string_view(data, length);
}

}  // namespace

WinHttpRequest::WinHttpRequest() {
  // libcurl's global setup is requested here, before Open makes the first handle.
  InitializeCurlOnce();
}

WinHttpRequest::~WinHttpRequest() = default;

void WinHttpRequest::SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs) {
  // Resolve and connect collapse into one connect bound, and send and receive into one
  // whole-transfer bound, each taking the larger value: SetTimeouts(5000, 20000, 30000, 10000)
  // gives 20000 ms to connect and 30000 ms for the exchange.
  m_connectMs = std::max(resolveMs, connectMs);
  m_transferMs = std::max(sendMs, receiveMs);
}

void WinHttpRequest::SetProxy(int setting, const std::string& proxy) {
  // Any setting other than kProxyNamed empties the proxy, and ApplyOptions then sets no
  // CURLOPT_PROXY.
  m_proxy = setting == kProxyNamed ? proxy : std::string();
}

bool WinHttpRequest::Open(const std::string& verb, const std::string& url, bool async) {
  // Asynchronous requests and an empty verb are refused before any handle is touched.
  if (async || verb.empty()) {
    return false;
  }
  // Trust left from an earlier lease is dropped; only a fresh lease below supplies a new one.
  m_leasedTrust.reset();
  if (m_kept == nullptr) {
    m_kept = std::make_unique<KeptCurlHandle>(m_extraCaFile);
    m_handle = m_kept->Get();
    m_leasedTrust = m_kept->LeasedTrustGeneration();
  } else if (m_handle != nullptr) {
    // A reopened object reuses its handle but resets all its options, so nothing from the previous
    // request's setup carries over.
    curl_easy_reset(m_handle);
  }
  // Covers a lease that produced no handle; m_handle stays null, and SetRequestHeader and Send
  // then refuse.
  if (m_handle == nullptr) {
    return false;
  }
  m_verb = verb;
  m_url = Cp936ToUtf8(url);
  // Headers, the redirect setting and the reply reset on each Open; credentials, proxy, time-outs
  // and caps persist across requests on the same object.
  m_requestHeaders.clear();
  m_requestHeaders.reserve(16);
  m_followRedirects = true;
  ClearReply();
  return true;
}

bool WinHttpRequest::SetOption(int option, long value) {
  // Only the redirect option is known; for it, any nonzero value turns following on.
  if (option != kOptionEnableRedirects) {
    return false;
  }
  m_followRedirects = value != 0;
  return true;
}

void WinHttpRequest::SetCredentials(const std::string& user, const std::string& password,
                                    int target) {
  m_user = user;
  m_password = password;
  m_credentialsTarget = target;
}

bool WinHttpRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (m_handle == nullptr || name.empty()) {
    return false;
  }
  // The lookup ignores ASCII case, so setting "content-type" after "Content-Type" replaces the
  // value but keeps the first spelling and position.
  auto same =
      std::find_if(m_requestHeaders.begin(), m_requestHeaders.end(),
                   [&name](const auto& header) { return EqualsNoCase(header.first, name); });
  // An empty value removes the header, or does nothing when it was never set; either way the call
  // reports success.
  if (value.empty()) {
    if (same != m_requestHeaders.end()) {
      m_requestHeaders.erase(same);
    }
  } else if (same != m_requestHeaders.end()) {
    same->second = value;
  } else {
    m_requestHeaders.emplace_back(name, value);
  }
  return true;
}

void WinHttpRequest::ClearReply() {
  m_body.clear();
  m_headers.clear();
  m_status = 0;
  m_overCap = false;
}

// libcurl write callback: size*count bytes are appended unless the body would pass m_maxBodyBytes.
// With the 64 MiB default, 60 MiB stored plus a 5 MiB chunk is refused whole, and returning a
// count other than the one given ends the transfer.
size_t WinHttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<WinHttpRequest*>(self);
  size_t length = size * count;
  if (request->m_body.size() + length > request->m_maxBodyBytes) {
    request->m_overCap = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  try {
    request->m_body.append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

// libcurl header callback, called once per header line, including each status line and the blank
// line that ends each header block.
size_t WinHttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<WinHttpRequest*>(self);
  size_t length = size * count;
  try {
    const std::string_view line = WithoutLineEnd(data, length);
    if (line.substr(0, 5) == "HTTP/") {
      // A new reply begins (a redirect or an interim reply came before it):
      // only the final reply's headers are kept.
      request->m_headers.clear();
      return length;
    }
    // The blank line that closes a block adds nothing; the block stays as collected until another
    // status line clears it.
    if (line.empty()) {
      return length;
    }
    // The cap counts the stored text plus this line and its CRLF; going over it sets m_overCap, so
    // Send names the cap as the error.
    if (request->m_headers.size() + line.size() + 2 > request->m_maxHeaderBytes) {
      request->m_overCap = true;
      return 0;
    }
    request->m_headers += line;
    request->m_headers += "\r\n";
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

bool WinHttpRequest::ApplyOptions(const std::string& body, HeaderLists& lists) {
  CURL* h = m_handle;
  // The trust the lease settled counts for its first request only: a later
  // one on the same object looks at the file again.
  bool ok = ApplyCommonCurlOptions(h, &m_extraCaFile, std::exchange(m_leasedTrust, std::nullopt)) ==
            CURLE_OK;
  // Each setopt result is folded into ok, so the first failure makes the whole call false while
  // the remaining options are still set.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_URL, m_url.c_str()));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_connectMs));
  set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, m_transferMs));
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WinHttpRequest::OnBody));
  set(curl_easy_setopt(h, CURLOPT_WRITEDATA, this));
  set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &WinHttpRequest::OnHeader));
  set(curl_easy_setopt(h, CURLOPT_HEADERDATA, this));
  if (!m_proxy.empty()) {
    set(curl_easy_setopt(h, CURLOPT_PROXY, m_proxy.c_str()));
  }
  // A thread that times its waits for answers is called back during the
  // transfer even without a stop flag.
  if (m_stopFlag != nullptr || ThreadTransferWaitTick() != nullptr) {
    set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopFlagSet));
    set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_stopFlag));
    set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  }
  // Credentials go to one side only; any target other than the two constants, including the
  // initial -1, sends none, and CURLAUTH_ANY lets libcurl pick any scheme the challenge offers.
  if (m_credentialsTarget == kCredentialsProxy) {
    set(curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, m_user.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, m_password.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_ANY));
  } else if (m_credentialsTarget == kCredentialsServer) {
    set(curl_easy_setopt(h, CURLOPT_USERNAME, m_user.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.c_str()));
    set(curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY));
  }
  // Body and headers are applied only when every earlier option succeeded; ApplyHeaders needs the
  // body size for Content-Length.
  ok = ok && ApplyBody(body) && ApplyHeaders(body.size(), lists);
  return ok;
}

bool WinHttpRequest::ApplyBody(const std::string& body) {
  CURL* h = m_handle;
  // HEAD asks libcurl for no reply body, and any body given is ignored.
  if (m_verb == "HEAD") {
    return curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
  }
  // A GET with body bytes falls through and goes out with that body under the custom verb GET.
  if (m_verb == "GET" && body.empty()) {
    return curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  }
  // Every other request states its body length, also 0, so no request is ever
  // sent chunked.
  bool ok = curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
  // The post fields make libcurl send POST; any other verb, such as PUT, replaces the method name
  // and keeps the body.
  if (m_verb != "POST") {
    ok = ok && curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, m_verb.c_str()) == CURLE_OK;
  }
  return ok;
}

// The first line reserves room so one request's lines rarely reallocate; offsets are stored rather
// than pointers because m_text may still move as it grows.
void WinHttpRequest::HeaderList::Add(std::string_view line) {
  if (m_lineStarts.empty()) {
    m_text.reserve(1024);  // a request's lines without growing
    m_lineStarts.reserve(16);
  }
  m_lineStarts.push_back(m_text.size());
  // Text after an embedded NUL is dropped, matching what libcurl would read.
  m_text.append(line.substr(0, line.find('\0')));
  m_text.push_back('\0');
}

curl_slist* WinHttpRequest::HeaderList::Linked() {
  // Nodes are rebuilt on each call because earlier pointers may be stale after further Add calls;
  // the returned pointer stays valid only until the next Add or Linked.
  m_nodes.clear();
  m_nodes.reserve(m_lineStarts.size());
  for (const size_t start : m_lineStarts) {
    m_nodes.push_back(curl_slist{m_text.data() + start, nullptr});
  }
  // Only neighbours are linked, so the last node keeps a null next and ends the list.
  for (size_t i = 0; i + 1 < m_nodes.size(); ++i) {
    m_nodes[i].next = &m_nodes[i + 1];
  }
  return m_nodes.empty() ? nullptr : m_nodes.data();
}

bool WinHttpRequest::ApplyHeaders(size_t bodyBytes, HeaderLists& lists) {
  // Whether a body goes out decides below if Content-Type is switched off: GET and HEAD send none,
  // except a GET given body bytes.
  bool sendsBody = m_verb != "GET" && m_verb != "HEAD";
  sendsBody = sendsBody || (m_verb == "GET" && bodyBytes > 0);
  bool ok = true;
  auto asked = [this](std::string_view name) {
    return std::any_of(m_requestHeaders.begin(), m_requestHeaders.end(),
                       [name](const auto& header) { return EqualsNoCase(header.first, name); });
  };
  std::string line;
  for (const auto& [name, value] : m_requestHeaders) {
    line.assign(name).append(": ");
    // The stored value is replaced, so a header set to 999 with a 12-byte body goes out as
    // "Content-Length: 12".
    if (EqualsNoCase(name, "Content-Length")) {
      line += std::to_string(bodyBytes);  // the length sent is always the true one
    } else if (EqualsNoCase(name, "Accept-Encoding")) {
      // The filtered list is both sent as the line's value and handed to libcurl as
      // CURLOPT_ACCEPT_ENCODING, which makes libcurl decode the reply body.
      const std::string codings = FilterAcceptEncoding(value);
      line += codings;
      ok = ok && curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, codings.c_str()) == CURLE_OK;
    } else if (EqualsNoCase(std::string_view(name).substr(0, 6), "Proxy-")) {
      // Proxy credentials go to the proxy only, never to the server.
      if (!m_proxy.empty()) {
        // With no proxy set, Proxy- headers are dropped entirely.
        lists.proxy.Add(line += value);
      }
      continue;
    } else {
      line += value;
    }
    lists.server.Add(line);
  }
  // libcurl adds headers of its own that the request did not ask for; these
  // lines without a value switch them off.
  for (const std::string_view name : {"Expect", "Accept", "Content-Type"}) {
    // For example, with no request headers a POST gets "Expect:", "Accept:" and "Content-Type:",
    // while a GET gets only the first two.
    if (!asked(name) && (sendsBody || name != "Content-Type")) {
      lists.server.Add(line.assign(name).append(":"));
    }
  }
  // lists lives in Send's frame, so these node pointers stay valid through curl_easy_perform; Send
  // clears both options afterwards.
  ok = ok && curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, lists.server.Linked()) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_handle, CURLOPT_PROXYHEADER, lists.proxy.Linked()) == CURLE_OK;
  return ok;
}

bool WinHttpRequest::RedirectNotFollowed() const {
  long status = 0;
  // Only the five redirect codes qualify.
  if (curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
      (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)) {
    return false;
  }
  // The header block is the redirect's own: an absolute target whose scheme
  // is not https.
  for (size_t start = 0; start < m_headers.size();) {
    // Lines are split on CRLF, and the last one may lack it.
    size_t end = m_headers.find("\r\n", start);
    end = end == std::string::npos ? m_headers.size() : end;
    const std::string line = m_headers.substr(start, end - start);
    // The name match ignores case, and a line of exactly "Location:" with nothing after it is
    // skipped.
    if (line.size() > 9 && EqualsNoCase(std::string_view(line).substr(0, 9), "Location:")) {
      std::string target = line.substr(9);
      target.erase(0, target.find_first_not_of(' '));
      return target.find("://") != std::string::npos &&
             !EqualsNoCase(target.substr(0, 6), "https:");
    }
    start = end + 2;
  }
  return false;
}

bool WinHttpRequest::Send(const std::string& body) {
  // Reply, error text and the sent flag are reset before anything can fail, so a refused Send
  // never leaves the previous reply readable.
  ClearReply();
  m_lastError.clear();
  m_requestSent = false;
  if (m_handle == nullptr) {
    m_lastError = "the request was not opened";
    return false;
  }
  HeaderLists lists;
  // libcurl writes its detailed message here during the transfer; the buffer is local, so it is
  // detached again below, before Send returns.
  char errorText[CURL_ERROR_SIZE] = {};
  bool ok = ApplyOptions(body, lists) &&
            curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
            GuardAgainstResend(m_handle, m_resendGuard) == CURLE_OK;
  // When setup failed, the transfer is skipped and the failure is reported as a bad argument.
  CURLcode code = ok ? curl_easy_perform(m_handle) : CURLE_BAD_FUNCTION_ARGUMENT;
  m_requestSent = ok && CurlRequestMayHaveBeenSent(m_handle, code, &m_resendGuard);
  curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(m_handle, CURLOPT_PROXYHEADER, nullptr);
  // When the transfer failed at a redirect that was not followed, the redirect reply already
  // collected becomes the result.
  if (code != CURLE_OK && RedirectNotFollowed()) {
    code = CURLE_OK;
  }
  if (code != CURLE_OK) {
    // The cap message takes precedence over libcurl's; libcurl's buffer text is preferred to the
    // generic text for the code.
    m_lastError = m_overCap ? "reply larger than allowed"
                            : (errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
    ClearReply();
    return false;
  }
  long status = 0;
  // The status is read only after a success; the header block already holds only the last reply's
  // lines.
  curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
  m_status = static_cast<int>(status);
  return true;
}
