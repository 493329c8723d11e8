#include "platform/kept_curl_handle.h"

#include <poll.h>

#include <cstdint>
#include <limits>

#include "platform/curl_support.h"
#include "platform/shared_trust_store.h"

namespace {

// The trust a handle's connections were verified under.
struct TrustKey {
  std::string extraCaFile;
  uint64_t generation = 0;
  bool operator==(const TrustKey&) const = default;
};

// An unreadable extra file has no generation: nothing is kept under it.
constexpr uint64_t kNoGeneration = std::numeric_limits<uint64_t>::max();

TrustKey CurrentTrust(const std::string& extraCaFile) {
  CURLcode error = CURLE_OK;
  uint64_t generation = 0;
  X509_STORE* store = AcquireTrustStore(extraCaFile, error, &generation);
  if (store == nullptr) {
    return {extraCaFile, kNoGeneration};
  }
  X509_STORE_free(store);
  return {extraCaFile, generation};
}

// Whether the connection of the handle's last transfer has input waiting or
// its end arrived while it was idle: a clean kept connection reads nothing
// until it is sent a request.
bool LastConnectionUnclean(CURL* handle) {
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
      socket == CURL_SOCKET_BAD) {
    return false;
  }
  pollfd entry{socket, POLLIN | POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

struct ThreadSlot {
  CURL* handle = nullptr;
  TrustKey trust;
  bool lent = false;
  ThreadSlot() = default;
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;
  ~ThreadSlot() { LetGo(); }
  void LetGo() {
    if (handle != nullptr) {
      curl_easy_cleanup(handle);  // closes its connections
      handle = nullptr;
    }
  }
};

thread_local ThreadSlot t_slot;

}  // namespace

KeptCurlHandle::KeptCurlHandle(const std::string& extraCaFile) {
  InitializeCurlOnce();
  ThreadSlot& slot = t_slot;
  TrustKey trust = CurrentTrust(extraCaFile);
  if (trust.generation != kNoGeneration) {
    m_trustGeneration = trust.generation;
  }
  if (slot.lent || trust.generation == kNoGeneration) {
    m_handle = curl_easy_init();
    return;
  }
  if (slot.handle != nullptr && (!(slot.trust == trust) || LastConnectionUnclean(slot.handle))) {
    slot.LetGo();
  }
  if (slot.handle == nullptr) {
    slot.handle = curl_easy_init();
    slot.trust = std::move(trust);
    if (slot.handle == nullptr) {
      return;
    }
  }
  slot.lent = true;
  m_handle = slot.handle;
  m_kept = true;
}

KeptCurlHandle::~KeptCurlHandle() {
  if (m_handle == nullptr) {
    return;
  }
  if (!m_kept) {
    curl_easy_cleanup(m_handle);
    return;
  }
  curl_easy_reset(m_handle);
  t_slot.lent = false;
}
