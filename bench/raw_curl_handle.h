#pragma once
// The benchmarks' plain libcurl reference: a handle with HTTP/1.1, no proxy
// and no signals, certificates verified against the emulator's CA file, each
// reply body collected into a text of the caller's.

#include <curl/curl.h>

#include <string>

inline size_t CollectBody(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// A new handle writing reply bodies into `*body` (which must outlive it);
// the caller frees it with curl_easy_cleanup. `caFile` must outlive it too.
inline CURL* OpenRawHandle(const std::string& caFile, std::string* body) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, body);
  return handle;
}
