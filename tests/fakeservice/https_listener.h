#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the emulator. It keeps what general
// servers throw away: the raw header order and case, the raw target and a
// chunked body as such. A connection is kept for the next request as the
// service keeps it (HTTP/1.1 keep-alive), unless the client asks to close it,
// the reply's length is not stated or the reply is a fault (a dropped
// connection, a reply cut after its headers), after which it is closed. It
// counts connections and requests apart, and can close a kept connection while
// it is idle or just as a request arrives on it.
//
// The same port speaks TLS and plain HTTP: the first byte of a connection
// decides (0x16 opens a TLS handshake). One thread accepts; each connection
// gets its own thread, joined on Stop. The handler runs on those threads and
// must be thread-safe.

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "fakeservice/http_exchange.h"

class TestCertificates;

class HttpsListener {
 public:
  using Handler = std::function<FakeReply(RecordedRequest&&)>;
  using ErrorSink = std::function<void(const std::string&)>;
  // Asked for every accepted connection; true resets it at once, before a
  // byte is read, so that the client meets a connection that failed before
  // its request went out.
  using Refusal = std::function<bool()>;

  HttpsListener() = default;
  ~HttpsListener();
  HttpsListener(const HttpsListener&) = delete;
  HttpsListener& operator=(const HttpsListener&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port the system picks) and serves
  // TLS with the server certificate of `certificates`, which must outlive the
  // listener. `onError` hears about malformed requests. Returns false and
  // fills `error` when the socket or the TLS context cannot be set up.
  [[nodiscard]] bool Start(const TestCertificates& certificates, int port, Handler handler,
                           ErrorSink onError, std::string& error, Refusal refuse = nullptr);
  // Stops accepting, cuts open connections (waking delayed replies) and joins
  // every thread. Safe to call twice.
  void Stop();

  int Port() const { return m_port; }

  // Connections opened (TLS handshake or first plain byte done) and requests
  // read, since Start.
  int Connections() const { return m_connections; }
  int RequestsReceived() const { return m_requestsReceived; }

  // The first request numbered `fromRequest` or later (counting every request
  // read, from 1) that arrives on a kept connection and whose target begins
  // with `targetPrefix` is not handed on: its connection is closed without a
  // reply, as when the service closed an idle connection just as the request
  // went out. Once; 0 disarms. `onClosed` (may be empty) hears the request's
  // number and target.
  using KeptCloseSink = std::function<void(int, const std::string&)>;
  void CloseKeptAt(int fromRequest, std::string targetPrefix = {}, KeptCloseSink onClosed = {});
  // Closes every kept connection that is waiting for its next request (TLS
  // close_notify and FIN, as a server's idle time-out does) and returns once
  // they are closed; the number closed.
  int CloseIdleConnections();

 private:
  struct Worker {
    std::thread thread;
    int fd = -1;
    bool done = false;
    bool idle = false;       // waiting for the next request on a kept connection
    bool closeIdle = false;  // asked to close while idle
  };

  void AcceptLoop();
  void Serve(Worker* worker);
  void ReapFinished();
  // Whether request `number` (with `target`, on a kept connection) is the one
  // CloseKeptAt chose; disarms it when so.
  bool TakeKeptClose(int number, const std::string& target);

  SSL_CTX* m_context = nullptr;
  int m_listenFd = -1;
  int m_port = 0;
  Handler m_handler;
  ErrorSink m_onError;
  Refusal m_refuse;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  std::mutex m_workersMutex;
  std::list<Worker> m_workers;
  std::atomic<int> m_connections{0};
  std::atomic<int> m_requestsReceived{0};
  std::mutex m_keptCloseMutex;
  int m_keptCloseFrom = 0;
  std::string m_keptClosePrefix;
  KeptCloseSink m_onKeptClosed;
};
