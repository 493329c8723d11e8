#pragma once
// Settings that every libcurl transfer of the program shares, whichever HTTP
// back end runs it: one-time library set-up, verified TLS with an optional
// extra CA file, HTTP/1.1 only, no proxy taken from the environment, and
// content decoding limited to what this libcurl build can decode.
//
// Thread-safe: the set-up runs once; the other routines work on the handle
// they are given, which belongs to the calling thread.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Runs curl_global_init exactly once for the process (the TLS library set up
// without its exit handler first). Call it at start-up,
// before any thread sends a request; the request routines call it too, so a
// forgotten start-up call costs nothing but a late initialisation.
void InitializeCurlOnce();

// The content encodings this libcurl build decodes, in the order they are
// offered ("gzip, deflate, br, zstd" when all are present).
std::string DecodableContentEncodings();

// Keeps from an Accept-Encoding value only the codings we can decode (and
// "identity"), preserving order and quality parameters. Returns "identity" when
// nothing is left, so the server never sends a body we cannot read.
std::string FilterAcceptEncoding(std::string_view value);

// The options every transfer sets on a fresh handle: HTTP/1.1, http and https
// only (redirects to https only), no proxy unless one is set later, no signals, certificates and
// host names always verified. `*extraCaFile` (read at each handshake, may be empty or null; must
// outlive the handle) is trusted in addition to the system's authorities. The trust store is not
// loaded by libcurl for each handle but shared by all of them (see shared_trust_store.h); the CA
// folder and CA material that a caller sets on the handle afterwards still count. TLS sessions are
// shared by every handle of the process with the same trust setting (extra CA file and its
// content), so a request to a host resumes the session of an earlier one instead of a full
// handshake; libcurl offers a session only to the host, port and TLS settings it was made with.
// `trustGeneration`, when given, is the generation of the extra CA file's content that the caller
// settled just before (KeptCurlHandle::LeasedTrustGeneration): the file is then not looked at a
// second time for the same request.
[[nodiscard]] CURLcode ApplyCommonCurlOptions(
    CURL* handle, const std::string* extraCaFile,
    std::optional<uint64_t> trustGeneration = std::nullopt);

// A progress callback (CURLOPT_XFERINFOFUNCTION) whose data is a
// `const std::atomic<bool>*`: it ends the transfer once the flag is true.
// libcurl calls it at least about once a second, also while a reply is
// awaited, so a job's stop reaches a request in flight within about a second.
// The data may be null (no stop flag). Each call first runs the thread's
// transfer wait routine (transfer_wait_tick.h).
int AbortWhenStopFlagSet(void* stopFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// Keeps libcurl from sending one request twice. When a kept connection ends
// without a byte of reply (the server closed it as the request went out, or
// after acting on it), libcurl sends the request again on a fresh connection
// without telling; for a request that acts that would be a second action. With
// the guard a transfer sends a request once per reply: a redirect still leads
// on once its reply arrived, a sending with no reply byte since the one before
// is refused, and the transfer ends with CURLE_ABORTED_BY_CALLBACK and
// `resendRefused` set. The first sending went out: the server may have acted
// on it. A connection that was found closed before the request went out is
// not such a case: libcurl connects afresh for it and sends once.
struct CurlResendGuard {
  CURL* handle = nullptr;
  int sendings = 0;
  long replyHeaderBytes = 0;
  bool resendRefused = false;
};
// Installs `guard` on `handle` (CURLOPT_PREREQFUNCTION) and starts it afresh;
// call it before each transfer. `guard` must outlive the transfer.
[[nodiscard]] CURLcode GuardAgainstResend(CURL* handle, CurlResendGuard& guard);

// Whether the transfer that just ended on `handle` with `code` may have put
// its request before the server: false only when it ended before any byte of
// the request was written (the name did not resolve, the connection was
// refused or timed out, the TLS handshake failed, or the transfer never
// reached the point of sending); true for every other end, a complete reply
// included, whenever a redirect was followed (a request went out), and when
// `guard` refused a resend (the request had gone out on a kept connection that
// then ended without a reply, even when the fresh connection for the resend
// could not be made).
bool CurlRequestMayHaveBeenSent(CURL* handle, CURLcode code,
                                const CurlResendGuard* guard = nullptr);
