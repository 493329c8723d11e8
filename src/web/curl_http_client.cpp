/*
 * Wraps one libcurl easy handle with its transfer's reply body, headers, upload text and header
 * lines. OpenWith or OpenOnKeptHandle opens a client, applies fixed options and points libcurl's
 * callback data at the client itself. SetMethodAndUrl and the header setters then prepare a
 * request, and SendText performs it, filling m_body and m_headers through OnBody and OnHeader.
 * Copying, TakeOver and AdoptHandle duplicate or move the handle and then run AttachHandle,
 * because the callback data and the CA file pointer must name the client that now holds the
 * handle.
 */
#include "web/curl_http_client.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/code_page_codec.h"
#include "platform/curl_support.h"
#include "web/http_text_util.h"
#include "web/service_config.h"

namespace {

bool StartsWithNoCase(const std::string& line, const char* prefix) {
  return FindNoCase(line, prefix) == 0;
}

// A copy of a libcurl string list; null when `list` is empty or memory runs out.
curl_slist* CopyList(const curl_slist* list) {
  curl_slist* copy = nullptr;
  for (; list != nullptr; list = list->next) {
    curl_slist* grown = curl_slist_append(copy, list->data);
    if (grown == nullptr) {
      // The partial copy is freed, so a null result leaves nothing behind.
      curl_slist_free_all(copy);
      return nullptr;
    }
    copy = grown;
  }
  return copy;
}

}  // namespace

CurlHttpClient::~CurlHttpClient() {
  Close();
}

CurlHttpClient::CurlHttpClient(const CurlHttpClient& other)
    : m_body(other.m_body),
      m_headers(other.m_headers),
      m_headerLines(other.m_headerLines),
      m_autoCookies(other.m_autoCookies),
      m_isPost(other.m_isPost),
      m_jar(other.m_jar),
      m_extraCaFile(other.m_extraCaFile),
      m_maxBodyBytes(other.m_maxBodyBytes),
      m_maxHeaderBytes(other.m_maxHeaderBytes),
      m_lastError(other.m_lastError),
      m_upload(other.m_upload),
      m_uploadPos(other.m_uploadPos),
      m_bodyHook(other.m_bodyHook),
      m_headerHook(other.m_headerHook),
      m_uploadHook(other.m_uploadHook) {
  // A source without a handle gives a copy holding only its settings and buffers.
  if (other.m_handle == nullptr) {
    return;
  }
  // The duplicate still points at the other client's buffers, CA file and
  // header list; each copy owns its own, so both can be destroyed safely.
  m_handle = curl_easy_duphandle(other.m_handle);
  // When duplication fails the copy has neither handle nor header list; m_kept is never copied, so
  // a duplicated handle is owned and cleaned up by this copy.
  if (m_handle != nullptr) {
    m_headerList = CopyList(other.m_headerList);
    AttachHandle();
  }
}

CurlHttpClient& CurlHttpClient::operator=(const CurlHttpClient& other) {
  if (this != &other) {
    // The copy is built first and then taken over, so a failed duplication leaves this client
    // closed.
    CurlHttpClient copy(other);
    TakeOver(copy);
    // TakeOver moves only the handle and transfer state; cookies, jar, limits and last error are
    // copied here.
    m_autoCookies = copy.m_autoCookies;
    m_jar = copy.m_jar;
    m_maxBodyBytes = copy.m_maxBodyBytes;
    m_maxHeaderBytes = copy.m_maxHeaderBytes;
    m_lastError = copy.m_lastError;
  }
  return *this;
}

bool CurlHttpClient::OpenWith(bool followRedirects, bool noSignals) {
  // Releases any earlier handle and header list, so an open client can be reopened.
  Close();
  m_handle = curl_easy_init();
  if (m_handle == nullptr) {
    return false;
  }
  return ApplyOpenSettings(followRedirects, noSignals);
}

bool CurlHttpClient::OpenOnKeptHandle() {
  Close();
  // The handle is leased with the extra CA file, and its trust generation goes on to the common
  // options.
  auto kept = std::make_unique<KeptCurlHandle>(m_extraCaFile);
  if (kept->Get() == nullptr) {
    return false;
  }
  // m_handle only borrows the kept handle; ReleaseHandle returns it through m_kept instead of
  // cleaning it up.
  m_handle = kept->Get();
  const std::optional<uint64_t> trust = kept->LeasedTrustGeneration();
  m_kept = std::move(kept);
  return ApplyOpenSettings(true, true, trust);
}

bool CurlHttpClient::ApplyOpenSettings(bool followRedirects, bool noSignals,
                                       std::optional<uint64_t> trustGeneration) {
  // Each later step runs only while all earlier ones succeeded.
  bool ok = ApplyCommonCurlOptions(m_handle, &m_extraCaFile, trustGeneration) == CURLE_OK;
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, noSignals ? 1L : 0L));
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L));
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CurlHttpClient::OnBody));
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, &CurlHttpClient::OnHeader));
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, &CurlHttpClient::OnUpload));
  ok = ok && AttachHandle();
  // Room for a typical reply, reserved again after each open.
  m_body.reserve(4096);
  return ok;
}

bool CurlHttpClient::AttachHandle() {
  // Unlike ApplyOpenSettings, every option is set even after one fails, so no callback data is
  // left naming an earlier owner.
  bool ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_PRIVATE, this));
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this)) && ok;
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_HEADERDATA, this)) && ok;
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_READDATA, this)) && ok;
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_SSL_CTX_DATA, &m_extraCaFile)) && ok;
  // The resend guard of another client is never consulted; each transfer
  // installs this client's own.
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_PREREQDATA, static_cast<void*>(nullptr))) && ok;
  ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_OPENSOCKETDATA, static_cast<void*>(nullptr))) && ok;
  // Installs the current header list, which is null after Close.
  return SetOk(curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headerList)) && ok;
}

void CurlHttpClient::Close() {
  ReleaseHandle();
  // ReleaseHandle leaves the header list alone; only Close frees it.
  curl_slist_free_all(m_headerList);
  m_headerList = nullptr;
}

void CurlHttpClient::ReleaseHandle() {
  if (m_kept != nullptr) {
    m_kept.reset();  // the handle goes back to its thread, its connections kept
  } else if (m_handle != nullptr) {
    curl_easy_cleanup(m_handle);
  }
  m_handle = nullptr;
  // Per-transfer state and hooks go with the handle; header lines, limits and the jar remain.
  m_body.clear();
  m_headers.clear();
  m_upload.clear();
  m_uploadPos = 0;
  m_bodyHook = {};
  m_headerHook = {};
  m_uploadHook = {};
}

void CurlHttpClient::TakeOver(CurlHttpClient& owner) {
  // After Close the swaps hand the owner this client's now-null handle, lease and header list.
  Close();
  std::swap(m_handle, owner.m_handle);
  std::swap(m_kept, owner.m_kept);
  std::swap(m_headerList, owner.m_headerList);
  m_body = std::move(owner.m_body);
  m_headers = std::move(owner.m_headers);
  m_upload = std::move(owner.m_upload);
  m_uploadPos = owner.m_uploadPos;
  m_bodyHook = owner.m_bodyHook;
  m_headerHook = owner.m_headerHook;
  m_uploadHook = owner.m_uploadHook;
  m_headerLines = std::move(owner.m_headerLines);
  m_extraCaFile = std::move(owner.m_extraCaFile);
  m_isPost = owner.m_isPost;
  // Leaves the owner nothing to free, so its destructor cannot clean up the handle now held here.
  owner.Close();
  owner.m_headerLines.clear();
  if (m_handle != nullptr) {
    // Re-points PRIVATE and the callback data at this client.
    AttachHandle();
  }
}

bool CurlHttpClient::AdoptHandle(CURL* handle) {
  char* owned = nullptr;
  // PRIVATE names the client that attached the handle; a handle without one, or this client's own,
  // is refused.
  if (handle == nullptr || handle == m_handle ||
      curl_easy_getinfo(handle, CURLINFO_PRIVATE, &owned) != CURLE_OK || owned == nullptr) {
    return false;
  }
  auto* owner = reinterpret_cast<CurlHttpClient*>(owned);
  // A PRIVATE naming a client that no longer holds this handle is refused.
  if (owner->m_handle != handle) {
    return false;
  }
  TakeOver(*owner);
  return true;
}

bool CurlHttpClient::AdoptHandle(CurlHandle handle) {
  if (!handle) {
    return false;
  }
  Close();
  // Takes ownership of a loose handle, such as one from DuplicateHandle, and AttachHandle makes
  // its callbacks write into this client.
  m_handle = handle.release();
  m_isPost = false;
  return AttachHandle();
}

CurlHandle CurlHttpClient::DuplicateHandle() const {
  CurlHandle copy(m_handle != nullptr ? curl_easy_duphandle(m_handle) : nullptr);
  if (copy) {
    // Null user data makes the callbacks refuse every piece, so a transfer on
    // the loose handle fails instead of writing into this client.
    void* none = nullptr;
    curl_easy_setopt(copy.get(), CURLOPT_PRIVATE, none);
    curl_easy_setopt(copy.get(), CURLOPT_WRITEDATA, none);
    curl_easy_setopt(copy.get(), CURLOPT_HEADERDATA, none);
    curl_easy_setopt(copy.get(), CURLOPT_READDATA, none);
    curl_easy_setopt(copy.get(), CURLOPT_SSL_CTX_DATA, none);
    curl_easy_setopt(copy.get(), CURLOPT_PREREQDATA, none);
    curl_easy_setopt(copy.get(), CURLOPT_OPENSOCKETDATA, none);
    // The copy must not refer to this client's header list, which Close or SetHeaderList may free.
    curl_easy_setopt(copy.get(), CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  }
  return copy;
}

bool CurlHttpClient::Reset(bool keepOptions) {
  // With keepOptions, clearing the reply and upload buffers is all that happens.
  m_body.clear();
  m_headers.clear();
  m_upload.clear();
  m_uploadPos = 0;
  if (keepOptions) {
    return true;
  }
  if (m_handle == nullptr) {
    return false;
  }
  // curl_easy_reset drops every option, so the open settings are applied again with redirects
  // followed and signals off, and no trust generation is passed.
  curl_easy_reset(m_handle);
  curl_slist_free_all(m_headerList);
  m_headerList = nullptr;
  m_bodyHook = {};
  m_headerHook = {};
  m_uploadHook = {};
  m_isPost = false;
  return ApplyOpenSettings(true, true);
}

bool CurlHttpClient::SetMethodAndUrl(const std::string& verb, const std::string& url,
                                     bool clearHeaders) {
  if (clearHeaders) {
    m_headerLines.clear();
  }
  // Clears the previous reply and upload but keeps the options.
  Reset(true);
  if (m_handle == nullptr) {
    return false;
  }
  bool ok = true;
  // Any verb other than empty, GET or POST leaves the method and m_isPost as they were.
  if (verb.empty() || verb == "GET") {
    m_isPost = false;
    ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_POST, 0L));
  } else if (verb == "POST") {
    m_isPost = true;
    ok = SetOk(curl_easy_setopt(m_handle, CURLOPT_POST, 1L));
  }
  // The URL text is code page 936 and libcurl gets UTF-8; libcurl copies string options, so the
  // local may go out of scope.
  std::string utf8Url = Cp936ToUtf8(url);
  return SetOk(curl_easy_setopt(m_handle, CURLOPT_URL, utf8Url.c_str())) && ok;
}

void CurlHttpClient::SetHeaderLines(std::string& headerText) {
  // Each "\n\r" pair is removed before splitting: "A: 1\r\n\r\nB: 2" becomes "A: 1\r\nB: 2", then
  // the lines "A: 1" and "B: 2". The caller's text is changed in place.
  for (size_t pos = headerText.find("\n\r"); pos != std::string::npos;
       pos = headerText.find("\n\r", pos)) {
    headerText.erase(pos, 2);
  }
  m_headerLines = SplitItems(TrimBlanks(headerText), "\r\n");
}

void CurlHttpClient::AddHeader(const std::string& name, const std::string& value) {
  m_headerLines.push_back(name + ": " + value);
}

bool CurlHttpClient::SetProxy(const std::string& address, int scheme, const std::string& user,
                              const std::string& password) {
  static const char* const kPrefixes[] = {"http://", "socks4://", "socks5://", "socks4a://",
                                          "socks5h://"};
  std::string proxy;
  if (scheme >= 1 && scheme <= 5) {
    proxy = kPrefixes[scheme - 1];
    // Empty credentials are left out rather than sent as an empty login.
    if (!user.empty() || !password.empty()) {
      proxy += user + ":" + password + "@";
    }
    proxy += address;
  }
  return m_handle != nullptr && SetOk(curl_easy_setopt(m_handle, CURLOPT_PROXY, proxy.c_str()));
}

bool CurlHttpClient::SetFollowRedirects(bool on) {
  return m_handle != nullptr &&
         SetOk(curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, on ? 1L : 0L));
}

bool CurlHttpClient::SetTimeoutsMs(long connectMs, long totalMs) {
  // The total timeout is set only when the connect timeout was.
  return m_handle != nullptr &&
         SetOk(curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, connectMs)) &&
         SetOk(curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, totalMs));
}

bool CurlHttpClient::SetAcceptEncoding(bool gzipOnly) {
  // Either gzip alone or every coding the program can decode.
  std::string codings = gzipOnly ? "gzip" : DecodableContentEncodings();
  return m_handle != nullptr &&
         SetOk(curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, codings.c_str()));
}

bool CurlHttpClient::SetHeaderList(const std::vector<std::string>& lines) {
  curl_slist_free_all(m_headerList);
  m_headerList = nullptr;
  bool ok = true;
  for (std::string line : lines) {
    if (StartsWithNoCase(line, "Accept-Encoding:")) {
      // "Accept-Encoding:" is 16 characters; the name is kept and the rest of the line is
      // filtered.
      line = line.substr(0, 16) + " " + FilterAcceptEncoding(line.substr(16));
    }
    curl_slist* grown = curl_slist_append(m_headerList, line.c_str());
    // On failure the lines appended so far are still installed, and false is returned.
    if (grown == nullptr) {
      ok = false;
      break;
    }
    m_headerList = grown;
  }
  return m_handle != nullptr &&
         SetOk(curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headerList)) && ok;
}

bool CurlHttpClient::ApplyHeaderList() {
  std::vector<std::string> lines = m_headerLines;
  // The jar goes out as a header line of its own rather than as libcurl's
  // cookie option: libcurl sends such a line to the request's own host only,
  // never to another host, port or scheme a redirect leads to. A Cookie line
  // of the caller's own takes its place.
  const std::string cookies = m_autoCookies ? GetCookies() : std::string();
  const bool ownCookieLine = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return StartsWithNoCase(line, "Cookie:");
  });
  if (!cookies.empty() && !ownCookieLine) {
    // Prepended, so the cookie line goes out first.
    lines.insert(lines.begin(), "Cookie: " + cookies);
  }
  // libcurl asks for "100 Continue" before large bodies; this program's
  // services do not expect that round trip.
  lines.push_back("Expect:");
  return SetHeaderList(lines);
}

bool CurlHttpClient::SendText(const std::string& body) {
  m_lastError.clear();
  // Cleared before any early return, so a failed call never reports an earlier request as sent.
  m_requestSent = false;
  if (m_handle == nullptr) {
    m_lastError = "no handle";
    return false;
  }
  bool ok = ApplyHeaderList();
  // A GET with an empty body sets no POST fields; COPYPOSTFIELDS makes libcurl keep its own copy
  // of the body.
  if (!body.empty() || m_isPost) {
    // A POST states its length even when it is 0, so it is never sent chunked.
    ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(body.size())));
    ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_COPYPOSTFIELDS, body.c_str()));
  }
  // A local buffer, so it is unset right after perform and libcurl keeps no pointer into this
  // frame.
  char errorText[CURL_ERROR_SIZE] = {};
  ok = ok && SetOk(curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, errorText));
  ok = ok && SetOk(GuardAgainstResend(m_handle, m_resendGuard));
  // A failed setup yields CURLE_BAD_FUNCTION_ARGUMENT without performing anything.
  CURLcode code = ok ? curl_easy_perform(m_handle) : CURLE_BAD_FUNCTION_ARGUMENT;
  curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, nullptr);
  // Counts only when setup succeeded; the guard records whether the request may have left.
  m_requestSent = ok && CurlRequestMayHaveBeenSent(m_handle, code, &m_resendGuard);
  if (m_autoCookies) {
    // Set-Cookie lines are merged even from a failed transfer.
    m_jar.MergeSetCookieHeaders(m_headers);
  }
  if (code != CURLE_OK) {
    // A message set by a callback, such as the body limit, wins over libcurl's generic error text.
    if (m_lastError.empty()) {
      m_lastError = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    }
    return false;
  }
  return true;
}

int CurlHttpClient::StatusCode() const {
  long status = 0;
  if (m_handle == nullptr ||
      curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
    // 0 when there is no handle or no response code.
    return 0;
  }
  return static_cast<int>(status);
}

size_t CurlHttpClient::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* client = static_cast<CurlHttpClient*>(self);
  if (client == nullptr) {
    return 0;  // a duplicated handle that no client owns
  }
  if (client->m_bodyHook.routine != nullptr) {
    // A hook takes over the body entirely, size limit included.
    return client->m_bodyHook.routine(data, size, count, client->m_bodyHook.value);
  }
  size_t length = size * count;
  // Example: 4000 bytes held, a limit of 4096 and a 200-byte piece give 4200 > 4096, so the
  // transfer ends.
  if (client->m_body.size() + length > client->m_maxBodyBytes) {
    client->m_lastError = "reply body larger than allowed";
    return 0;  // libcurl ends the transfer with a write error
  }
  try {
    client->m_body.append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

size_t CurlHttpClient::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* client = static_cast<CurlHttpClient*>(self);
  if (client == nullptr) {
    return 0;
  }
  if (client->m_headerHook.routine != nullptr) {
    return client->m_headerHook.routine(data, size, count, client->m_headerHook.value);
  }
  // libcurl passes the headers of every response it reads, redirects included, so all of them
  // gather here.
  size_t length = size * count;
  if (client->m_headers.size() + length > client->m_maxHeaderBytes) {
    client->m_lastError = "reply headers larger than allowed";
    return 0;
  }
  try {
    client->m_headers.append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

size_t CurlHttpClient::OnUpload(char* buffer, size_t size, size_t count, void* self) {
  auto* client = static_cast<CurlHttpClient*>(self);
  if (client == nullptr) {
    return CURL_READFUNC_ABORT;
  }
  if (client->m_uploadHook.routine != nullptr) {
    return client->m_uploadHook.routine(buffer, size, count, client->m_uploadHook.value);
  }
  // Hands out the rest of m_upload piece by piece; returning 0 once all of it is sent ends the
  // upload.
  size_t left = client->m_upload.size() - client->m_uploadPos;
  size_t length = std::min(size * count, left);
  client->m_upload.copy(buffer, length, client->m_uploadPos);
  client->m_uploadPos += length;
  return length;
}

bool PrepareCurlClient(CurlHttpClient& client) {
  // Set before opening, because OpenOnKeptHandle leases the handle with this CA file.
  client.SetExtraCaFile(CurrentServiceConfig().caFile);
  bool ok = client.OpenOnKeptHandle();
  // Every step runs; the result is false when opening or setting the encoding failed, and auto
  // cookies are on either way.
  ok = client.SetAcceptEncoding(true) && ok;
  client.SetAutoCookies(true);
  return ok;
}
