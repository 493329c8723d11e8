// Sequential requests through a stage that holds every piece of data 10 ms
// in each direction (a small delay proxy in front of the local emulator), as
// a distant service would: SendHttpRequest, with each back end, against a raw
// libcurl loop on one kept handle, in the same run. A request on a kept
// connection costs one round trip (20 ms here); one on a new connection pays
// for the connect and the TLS resumption too. Items are requests; the ratio
// printed at the end is requests per second and CPU per request of the
// calling thread against the raw loop's, and `conn_per_1000` the connections
// the emulator saw per 1,000 requests. QUILLMERE_BENCH_REQUESTS sets the
// requests per benchmark (default 1000).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_ratio.h"
#include "fakeservice/fake_service.h"
#include "platform/curl_support.h"
#include "raw_curl_handle.h"
#include "web/http_request.h"
#include "web/service_config.h"

namespace {

constexpr auto kOneWay = std::chrono::milliseconds(10);

int Requests() {
  const char* text = std::getenv("QUILLMERE_BENCH_REQUESTS");
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : 1000;
}

// Forwards each piece read from `from` to `to` kOneWay after it arrived,
// keeping their order; a reader and a writer thread, so pieces in flight
// overlap as on a network.
void Pump(int from, int to) {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<Clock::time_point, std::string>> pieces;
  bool ended = false;
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    while (true) {
      ready.wait(lock, [&] { return ended || !pieces.empty(); });
      if (pieces.empty()) {
        break;
      }
      auto [due, data] = std::move(pieces.front());
      pieces.pop_front();
      lock.unlock();
      std::this_thread::sleep_until(due);
      for (size_t at = 0; at < data.size();) {
        const ssize_t sent = send(to, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) {
          break;
        }
        at += static_cast<size_t>(sent);
      }
      lock.lock();
    }
    shutdown(to, SHUT_WR);
  });
  char buffer[65536];
  while (true) {
    const ssize_t got = recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) {
      break;
    }
    std::lock_guard lock(mutex);
    pieces.emplace_back(Clock::now() + kOneWay, std::string(buffer, static_cast<size_t>(got)));
    ready.notify_one();
  }
  {
    std::lock_guard lock(mutex);
    ended = true;
    ready.notify_one();
  }
  writer.join();
}

// A TCP proxy on 127.0.0.1 in front of `targetPort`; runs for the process.
int StartDelayProxy(int targetPort) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 64) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return 0;
  }
  std::thread([listener, targetPort] {
    while (true) {
      const int client = accept(listener, nullptr, nullptr);
      if (client < 0) {
        continue;
      }
      std::thread([client, targetPort] {
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(targetPort));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
          std::thread back([client, server] { Pump(server, client); });
          Pump(client, server);
          back.join();
        }
        close(server);
        close(client);
      }).detach();
    }
  }).detach();
  return ntohs(address.sin_port);
}

struct Stage {
  std::unique_ptr<FakeService> service;
  std::string url;
};

Stage* TheStage() {
  static std::once_flag s_once;
  static Stage s_stage;
  std::call_once(s_once, [] {
    auto service = std::make_unique<FakeService>();
    if (!service->Start()) {
      return;
    }
    service->SetHook([](const RecordedRequest&) { return std::optional(FakeReply::Json("{}")); });
    const int port = StartDelayProxy(service->Port());
    if (port == 0) {
      return;
    }
    setenv("QUILLMERE_CA_FILE", service->CaFile().c_str(), 1);
    LoadServiceConfig();
    InitializeCurlOnce();
    s_stage.url = "https://127.0.0.1:" + std::to_string(port) + "/api/bench";
    s_stage.service = std::move(service);
  });
  return s_stage.service != nullptr ? &s_stage : nullptr;
}

void CountConnections(benchmark::State& state, int before, int after) {
  state.counters["conn_per_1000"] =
      1000.0 * (after - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

// Argument: 0 the request-object back end, 1 the libcurl client.
void BM_SendHttpRequest(benchmark::State& state) {
  Stage* stage = TheStage();
  if (stage == nullptr) {
    state.SkipWithError("the emulator or the proxy did not start");
    return;
  }
  g_useCurl = static_cast<int>(state.range(0));
  const int before = stage->service->Connections();
  for (auto _ : state) {
    int status = 0;
    std::string body = SendHttpRequest(stage->url, {.status = &status});
    if (status != 200) {
      state.SkipWithError("the request failed");
      break;
    }
    benchmark::DoNotOptimize(body);
  }
  CountConnections(state, before, stage->service->Connections());
}

// The reference: plain libcurl on one handle kept for every request, its
// connection kept, certificates verified against the emulator's CA file.
void BM_RawKeptHandle(benchmark::State& state) {
  Stage* stage = TheStage();
  if (stage == nullptr) {
    state.SkipWithError("the emulator or the proxy did not start");
    return;
  }
  const int before = stage->service->Connections();
  const std::string caFile = stage->service->CaFile();
  std::string body;
  CURL* handle = OpenRawHandle(caFile, &body);
  curl_easy_setopt(handle, CURLOPT_URL, stage->url.c_str());
  for (auto _ : state) {
    body.clear();
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK ||
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
      state.SkipWithError("the request failed");
      break;
    }
    benchmark::DoNotOptimize(body);
  }
  curl_easy_cleanup(handle);
  CountConnections(state, before, stage->service->Connections());
}

BENCHMARK(BM_SendHttpRequest)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(Requests())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKeptHandle)->Iterations(Requests())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string iterations = "/iterations:" + std::to_string(Requests());
  const std::string raw = "BM_RawKeptHandle" + iterations + "/real_time";
  return RunBenchmarksWithRatios(
      argc, argv,
      {{"request object", "BM_SendHttpRequest/0" + iterations + "/real_time", raw, true,
        "conn_per_1000"},
       {"libcurl client", "BM_SendHttpRequest/1" + iterations + "/real_time", raw, true,
        "conn_per_1000"}});
}
