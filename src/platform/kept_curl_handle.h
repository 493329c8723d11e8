#pragma once
// KeptCurlHandle: the calling thread's libcurl handle, kept between requests.
// libcurl keeps the connections a handle made (one per host, port and
// setting) open after a transfer, so the next request of the same thread to
// the same host goes out on the open connection: one round trip instead of a
// connect, a TLS resumption and the request. Each thread has its own handle,
// so a connection serves one request at a time; the TLS session cache and the
// trust store stay shared by every handle (curl_support.h).
//
// A handle set up under one trust (the extra CA file and the generation of
// its content, shared_trust_store.h) is never leased under another: its
// connections were verified under the old trust, so it is let go with them
// and a fresh one made. A kept connection that already shows input or its
// end before a request (the server closed it while it was idle) is not used:
// the handle is let go with it, and the request connects afresh.
//
// A request inside a request on the same thread, or a lease while the
// thread's handle is lent, gets a fresh handle of its own that nothing keeps.

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>

class KeptCurlHandle {
 public:
  // Leases the thread's handle for the trust of `extraCaFile` (empty: the
  // system's authorities alone), with libcurl's default options. Get() is null
  // when libcurl gives no handle.
  explicit KeptCurlHandle(const std::string& extraCaFile);
  // Gives the handle back to the thread with every option reset (so nothing
  // of the caller's is left pointed at), its connections kept.
  ~KeptCurlHandle();
  KeptCurlHandle(const KeptCurlHandle&) = delete;
  KeptCurlHandle& operator=(const KeptCurlHandle&) = delete;

  CURL* Get() const { return m_handle; }
  // Whether Get() is the thread's kept handle (false: a handle of its own).
  bool IsKept() const { return m_kept; }
  // The generation of the extra CA file's content settled when the handle was
  // leased (shared_trust_store.h), for the lease's first request
  // (ApplyCommonCurlOptions), so that the file is looked at once per request;
  // nullopt when the file could not be read then.
  std::optional<uint64_t> LeasedTrustGeneration() const { return m_trustGeneration; }

 private:
  CURL* m_handle = nullptr;
  bool m_kept = false;
  std::optional<uint64_t> m_trustGeneration;
};
