#pragma once
// The local emulator of the cloud-disk service for tests and for trying the
// program without an account. One object is one HTTPS server on 127.0.0.1 with
// a CA made for this run; point the program at it with BaseUrl()/Host() and
// CaFile() (QUILLMERE_WEB_HOST, QUILLMERE_CA_FILE).
//
// Every request is recorded before it is answered. Answers come from, in this
// order: the per-test hook, the fault table, the in-memory service model, and
// finally a fallback that answers 500 and records a failure. The emulator
// never aborts the test process: tests assert Failures() is empty. Besides
// the fault table it can be unreachable for a while (PlanOutage) and forget
// its tasks as after a restart (PlanTaskLoss).
//
// Thread-safety: the accessors may be called from any thread while requests
// are being served; the hook runs on the serving threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakeservice/fault_table.h"
#include "fakeservice/http_exchange.h"
#include "fakeservice/https_listener.h"
#include "fakeservice/service_model.h"
#include "fakeservice/test_certificates.h"

struct FakeServiceOptions {
  // Serve a self-signed certificate that the test CA did not sign, so that a
  // client trusting CaFile() must refuse the server.
  bool selfSignedCertificate = false;
  int port = 0;  // 0: a free port picked by the system
  int certificateDays = 2;
};

class FakeService {
 public:
  // Answers a request first when it returns a reply.
  using Hook = std::function<std::optional<FakeReply>(const RecordedRequest&)>;

  explicit FakeService(FakeServiceOptions options = {});
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // Makes the certificates and starts listening. Returns false and fills
  // `error` (when given) on failure.
  [[nodiscard]] bool Start(std::string* error = nullptr);
  void Stop();

  int Port() const { return m_listener.Port(); }
  std::string Host() const;     // "127.0.0.1:<port>", the value for the web host
  std::string BaseUrl() const;  // "https://127.0.0.1:<port>"
  const std::string& CaFile() const { return m_certificates.CaFile(); }

  // Connections opened and requests read off them since Start, as the
  // connection layer sees them. A kept connection carries many requests. A
  // request closed unread by CloseKeptAt, and one an outage answered with a
  // reset, is counted here but not recorded, so this can be above
  // ReceivedRequests (the requests the service itself took).
  int Connections() const { return m_listener.Connections(); }
  int RequestsReceived() const { return m_listener.RequestsReceived(); }
  // The first request from number `fromRequest` on that arrives on a kept
  // connection, with a target beginning with `targetPrefix`, finds that
  // connection closed: it is not read on, not recorded and not acted on (as
  // when the service closed the idle connection just as the request went
  // out). Once; 0 disarms. See HttpsListener::CloseKeptAt.
  void CloseKeptAt(int fromRequest, std::string targetPrefix = {},
                   HttpsListener::KeptCloseSink onClosed = {}) {
    m_listener.CloseKeptAt(fromRequest, std::move(targetPrefix), std::move(onClosed));
  }
  // Closes the kept connections that wait for their next request, as an idle
  // time-out of the service does; returns how many, once they are closed.
  int CloseIdleConnections() { return m_listener.CloseIdleConnections(); }

  std::vector<RecordedRequest> Requests() const;
  // The recorded requests whose path (without query) equals `path`.
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  void ClearRequests();

  void SetHook(Hook hook);
  void ClearHook() { SetHook(nullptr); }

  // What went wrong on the server side: unexpected requests, chunked or short
  // bodies, malformed requests. Empty in a passing test.
  std::vector<std::string> Failures() const;
  void ClearFailures();
  void AddFailure(const std::string& failure);

  FaultTable& Faults() { return m_faults; }
  ServiceModel& Model() { return *m_model; }

  // The clock outages are measured on, in milliseconds (default: the steady
  // clock). A test gives the time its fake clock shows, so that an outage of
  // a minute passes with the waits of the program under test.
  void SetClock(std::function<std::int64_t()> nowMs);
  // An outage of `durationMs` that begins with the `atRequest`-th request
  // from now on (1: the next one); the requests before it are served as
  // usual. During the outage every new connection is reset as soon as it is
  // accepted, before a byte is read, so that the client meets a connection
  // that failed before its request went out; a request that still arrives on
  // a connection made earlier is cut without a reply. None of them is
  // recorded, counted or acted on. A durationMs of 0 cancels the plan.
  void PlanOutage(int atRequest, std::int64_t durationMs);
  // The service forgets every task it made (ServiceModel::ForgetTasks), as
  // after a restart, right before the `atRequest`-th request from now on
  // reaches it. 0 cancels the plan.
  void PlanTaskLoss(int atRequest);
  // Requests the service itself took since it started (each one recorded and
  // answered): unlike RequestsReceived, neither those an outage refused nor
  // those CloseKeptAt closed unread.
  int ReceivedRequests() const;
  // Connections and requests the outages refused so far.
  int RefusedConnections() const;

 private:
  FakeReply Answer(RecordedRequest&& request);
  // True while a planned outage runs; counts the refusal. Takes m_mutex.
  bool Refuse();
  bool InOutageLocked() const;

  FakeServiceOptions m_options;
  TestCertificates m_certificates;
  HttpsListener m_listener;
  FaultTable m_faults;
  std::unique_ptr<ServiceModel> m_model;
  mutable std::mutex m_mutex;  // guards the members below
  std::vector<RecordedRequest> m_requests;
  std::vector<std::string> m_failures;
  Hook m_hook;
  std::function<std::int64_t()> m_nowMs;
  int m_received = 0;
  int m_refused = 0;
  int m_outageAt = 0;  // number of the first refused request; 0: no outage planned
  std::int64_t m_outageMs = 0;
  std::optional<std::int64_t> m_outageStartMs;
  int m_taskLossAt = 0;  // number of the request the tasks are forgotten before; 0: none
};
