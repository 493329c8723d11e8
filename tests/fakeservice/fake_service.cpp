/*
 * Runs an HTTPS emulator whose listener hands each request to Answer and asks Refuse whether to
 * reset each new connection. Answer works through a fixed order: the outage reset, recording and
 * counting, any planned task loss, rejection of chunked or short bodies, the per-test hook, the
 * fault table and the service model. One mutex guards the recorded requests, failures, hook, clock
 * and the outage and task-loss plans. Tests read and change these from their own thread while
 * serving threads answer. The destructor stops the listener and prints any failures a test left
 * uncleared.
 */
#include "fakeservice/fake_service.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

// The default outage clock; SetClock falls back to it when it is given an empty function.
std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FakeService::FakeService(FakeServiceOptions options)
    : m_options(options), m_model(std::make_unique<ServiceModel>()), m_nowMs(SteadyNowMs) {}

FakeService::~FakeService() {
  // Serving stops before the failures are read, and any failure a test never cleared still reaches
  // stderr here.
  Stop();
  std::lock_guard lock(m_mutex);
  for (const std::string& failure : m_failures) {
    std::cerr << "fake service: " << failure << "\n";
  }
}

bool FakeService::Start(std::string* error) {
  // The emulator is usually the first user of the TLS library in a test
  // process, so it sets the library up as the program does: no clean-up in an
  // exit handler, which could run while a job thread of the test is still
  // ending.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  std::string message;
  // The && short-circuits, so no listener starts when the certificates cannot be made, and
  // `message` holds the error of whichever step failed. The callbacks run on serving threads:
  // Answer for each request that is read, AddFailure for listener-side faults, and Refuse for each
  // new connection.
  const bool ok =
      m_certificates.Make(m_options.selfSignedCertificate, m_options.certificateDays, message) &&
      m_listener.Start(
          m_certificates, m_options.port,
          [this](RecordedRequest&& request) { return Answer(std::move(request)); },
          [this](const std::string& failure) { AddFailure(failure); }, message,
          [this] { return Refuse(); });
  if (!ok && error != nullptr) {
    *error = message;
  }
  return ok;
}

void FakeService::Stop() {
  m_listener.Stop();
}

std::string FakeService::Host() const {
  return "127.0.0.1:" + std::to_string(Port());
}

std::string FakeService::BaseUrl() const {
  return "https://" + Host();
}

std::vector<RecordedRequest> FakeService::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

std::vector<RecordedRequest> FakeService::RequestsTo(const std::string& path) const {
  std::vector<RecordedRequest> picked;
  // This loops over a copy taken under the lock, so moving its elements out touches nothing
  // shared.
  for (RecordedRequest& request : Requests()) {
    if (request.Path() == path) {
      picked.push_back(std::move(request));
    }
  }
  return picked;
}

void FakeService::ClearRequests() {
  std::lock_guard lock(m_mutex);
  m_requests.clear();
}

void FakeService::SetHook(Hook hook) {
  std::lock_guard lock(m_mutex);
  m_hook = std::move(hook);
}

std::vector<std::string> FakeService::Failures() const {
  std::lock_guard lock(m_mutex);
  return m_failures;
}

void FakeService::ClearFailures() {
  std::lock_guard lock(m_mutex);
  m_failures.clear();
}

void FakeService::AddFailure(const std::string& failure) {
  std::lock_guard lock(m_mutex);
  m_failures.push_back(failure);
}

void FakeService::SetClock(std::function<std::int64_t()> nowMs) {
  std::lock_guard lock(m_mutex);
  // Because an empty function restores the steady clock, m_nowMs is never empty when
  // InOutageLocked calls it.
  m_nowMs = nowMs ? std::move(nowMs) : SteadyNowMs;
}

void FakeService::PlanOutage(int atRequest, std::int64_t durationMs) {
  std::lock_guard lock(m_mutex);
  m_outageStartMs.reset();
  // Worked example: with 5 requests taken, PlanOutage(3, 60000) sets 8, so requests 6 and 7 are
  // served. An atRequest below 1 counts as 1, and a duration of 0 or less cancels the plan.
  m_outageAt = durationMs > 0 ? m_received + std::max(atRequest, 1) : 0;
  m_outageMs = durationMs;
  // For atRequest 1 no request comes before the outage, so its clock starts now rather than in
  // Answer.
  if (m_outageAt == m_received + 1) {
    m_outageStartMs = m_nowMs();
  }
}

void FakeService::PlanTaskLoss(int atRequest) {
  std::lock_guard lock(m_mutex);
  // Worked example: with 4 requests taken, PlanTaskLoss(2) sets 6, and Answer forgets the tasks
  // while taking the 6th. A value of 0 or below cancels the plan.
  m_taskLossAt = atRequest > 0 ? m_received + atRequest : 0;
}

int FakeService::ReceivedRequests() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

int FakeService::RefusedConnections() const {
  std::lock_guard lock(m_mutex);
  return m_refused;
}

bool FakeService::InOutageLocked() const {
  // An outage that has ended keeps its start time; it simply stops matching once the clock passes
  // start plus length.
  return m_outageStartMs && m_nowMs() < *m_outageStartMs + m_outageMs;
}

bool FakeService::Refuse() {
  std::lock_guard lock(m_mutex);
  if (!InOutageLocked()) {
    return false;
  }
  ++m_refused;
  return true;
}

FakeReply FakeService::Answer(RecordedRequest&& request) {
  const std::string line = request.method + " " + request.target;
  Hook hook;
  bool forgetTasks = false;
  {
    std::lock_guard lock(m_mutex);
    // A request on a connection made before the outage is cut here. It is counted as refused, not
    // recorded and not counted as received.
    if (InOutageLocked()) {
      ++m_refused;
      return FakeReply::Fault(ReplyFault::kResetConnection);
    }
    m_requests.push_back(request);
    ++m_received;
    // The outage clock starts while the request just before the planned one is taken, so the
    // planned one is the first refused. For example, m_outageAt 8 starts it during the 7th
    // request.
    if (m_received + 1 == m_outageAt) {
      m_outageStartMs = m_nowMs();
    }
    forgetTasks = m_received == m_taskLossAt;
    // The hook is copied and then called after the lock is released, so a hook may call this
    // object's accessors, which take the same mutex.
    hook = m_hook;
  }
  if (forgetTasks) {
    // This runs outside the lock and before the model sees the request that triggered it.
    m_model->ForgetTasks();
  }
  // Rejected bodies are still recorded and counted, but neither the hook nor the model sees them.
  if (request.chunked) {
    AddFailure("chunked request body refused: " + line);
    return FakeReply::Html("chunked bodies are not accepted", 400);
  }
  if (request.bodyIncomplete) {
    AddFailure("request body shorter than its Content-Length: " + line);
    return FakeReply::Html("incomplete body", 400);
  }
  if (hook) {
    if (std::optional<FakeReply> reply = hook(request)) {
      return *reply;
    }
  }
  std::optional<FaultMatch> fault = m_faults.Match(request);
  // A matching fault that does not apply first answers without the model acting on the request.
  if (fault && !fault->applyFirst) {
    return fault->reply;
  }
  std::optional<FakeReply> reply = m_model->Handle(request);
  // A late fault keeps the model's own reply and only delays it.
  if (fault && fault->lateMs > 0 && reply) {
    reply->delayMs = fault->lateMs;
    return *reply;
  }
  // Otherwise the fault's reply replaces the model's, although the model has already acted on the
  // request.
  if (fault) {
    return fault->reply;
  }
  if (reply) {
    return *reply;
  }
  AddFailure("unexpected request: " + line);
  return FakeReply::Html("unexpected request", 500);
}
