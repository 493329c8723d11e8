// Whole jobs that send one request per item, against the local emulator:
// run mode B (the traversal renaming every file of a folder with a prefix
// rule) and the archive job (every file of a folder moved into a folder of
// its own name), each against a raw libcurl loop on one kept handle that sends
// the very requests the job sent (method, target, header block, body) to the same
// emulator, starting from the same tree, in the same run. Items are files.
// The ratio printed at the end is items per second and CPU per item of the
// calling thread (the job runs on it; the emulator's threads are not counted)
// against the raw loop's. `pause_ms_per_item` is the time the job waited on
// the clock per item (the pauses it keeps by design), `conn_per_1000` the
// connections the emulator saw per 1,000 requests. QUILLMERE_BENCH_ITEMS sets
// the files per job (default 2000).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_ratio.h"
#include "fakeservice/fake_service.h"
#include "jobs/archive_job.h"
#include "jobs/folder_traversal.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task_controls.h"
#include "platform/clock.h"
#include "platform/control_store.h"
#include "platform/curl_support.h"
#include "platform/scripted_desktop.h"
#include "raw_curl_handle.h"
#include "web/account_session.h"
#include "web/main_window_controls.h"
#include "web/service_config.h"

namespace {

int Items() {
  const char* text = std::getenv("QUILLMERE_BENCH_ITEMS");
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : 2000;
}

RemoteTree FolderOfFiles(const std::string& folder) {
  RemoteTree tree;
  char name[32];
  for (int i = 0; i < Items(); ++i) {
    std::snprintf(name, sizeof name, "/f%05d.txt", i);
    tree.AddFile(folder + name, i);
  }
  return tree;
}

// The real clock, counting the milliseconds waited.
class CountingClock final : public Clock {
 public:
  std::int64_t NowLocalMs() const override { return GetSystemClock().NowLocalMs(); }
  std::int64_t SteadyMs() const override { return GetSystemClock().SteadyMs(); }
  bool SleepFor(std::int64_t ms, const StopCondition& stop) override {
    m_waitedMs += ms > 0 ? ms : 0;
    return GetSystemClock().SleepFor(ms, stop);
  }
  bool IsReal() const override { return true; }
  std::atomic<std::int64_t> m_waitedMs{0};
};

struct Stage {
  std::unique_ptr<FakeService> service;
  std::unique_ptr<ScriptedDesktop> desktop;
  std::unique_ptr<ScopedDesktop> installed;
  // The requests of the last job of each kind, for its raw replay.
  std::vector<RecordedRequest> modeB;
  std::vector<RecordedRequest> archive;
};

Stage* TheStage() {
  static std::once_flag s_once;
  static Stage s_stage;
  std::call_once(s_once, [] {
    auto service = std::make_unique<FakeService>();
    if (!service->Start()) {
      return;
    }
    setenv("QUILLMERE_CA_FILE", service->CaFile().c_str(), 1);
    setenv("QUILLMERE_WEB_HOST", service->Host().c_str(), 1);
    static char home[] = "/tmp/quillmere-item-jobs-bench-XXXXXX";
    if (mkdtemp(home) != nullptr) {
      setenv("QUILLMERE_HOME", home, 1);
    }
    // A CA file younger than a second is read again at every handshake and
    // lease until it is a second old (shared_trust_store.h), which a program
    // started against a running emulator never meets: the job is measured
    // with the file as it is then.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    LoadServiceConfig();
    InitializeCurlOnce();
    s_stage.desktop = std::make_unique<ScriptedDesktop>();
    s_stage.installed = std::make_unique<ScopedDesktop>(*s_stage.desktop);
    s_stage.service = std::move(service);
  });
  return s_stage.service != nullptr ? &s_stage : nullptr;
}

void UseTree(Stage& stage, RemoteTree tree) {
  FakeAccount account = FakeAccount::Make("bench", std::move(tree));
  stage.service->Model().AddAccount(account);
  SetAccountSession({"bench", account.CookieText(), account.bdstoken});
  stage.service->ClearRequests();
}

void Figures(benchmark::State& state, int connections, size_t requests, std::int64_t waitedMs) {
  const double items = static_cast<double>(state.iterations()) * Items();
  state.SetItemsProcessed(static_cast<int64_t>(items));
  state.counters["pause_ms_per_item"] = static_cast<double>(waitedMs) / items;
  state.counters["conn_per_1000"] =
      requests == 0 ? 0 : 1000.0 * connections / static_cast<double>(requests);
}

// Runs `job` over a folder of files made afresh for each iteration and keeps
// its requests in `recorded` for the reference; `donePath` exists once the
// job did its work.
void RunJob(benchmark::State& state, const char* folder, const std::function<void()>& job,
            std::vector<RecordedRequest> Stage::*recorded, const std::string& donePath) {
  Stage* stage = TheStage();
  if (stage == nullptr) {
    state.SkipWithError("the emulator did not start");
    return;
  }
  // The first job of the process also grows the heaps of the program and of
  // the emulator (which keeps every request it took) to their size; the
  // reference comes after it on grown heaps. So the job runs once untimed
  // first, and both are measured as they run in a process that already ran one.
  UseTree(*stage, FolderOfFiles(folder));
  stage->desktop->AnswerNext(kBoxResultOk);
  job();
  CountingClock clock;
  ScopedClock installed(clock);
  int connections = 0;
  size_t requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    UseTree(*stage, FolderOfFiles(folder));
    stage->desktop->AnswerNext(kBoxResultOk);
    const int before = stage->service->Connections();
    state.ResumeTiming();
    job();
    state.PauseTiming();
    connections += stage->service->Connections() - before;
    stage->*recorded = stage->service->Requests();
    requests += (stage->*recorded).size();
    if (stage->service->Model().Tree("bench").FsId(donePath) == std::nullopt) {
      state.SkipWithError("the job did not do its work");
    }
    state.ResumeTiming();
  }
  Figures(state, connections, requests, clock.m_waitedMs);
}

void BM_ModeB(benchmark::State& state) {
  ControlStore& store = GetControlStore();
  store.SetChecked(kModifyAllRadio, true);
  store.SetChecked(kRenameSyncRadio, true);
  store.SetChecked(kSortNameAscRadio, true);
  store.SetChecked(kPrefixRuleBox, true);
  store.SetText(kPrefixEdit, "P_");
  RunJob(
      state, "/top", [] { ProcessRemoteFolder(GetAccountSession(), "/top"); }, &Stage::modeB,
      "/top/P_f00000.txt");
}

void BM_Archive(benchmark::State& state) {
  RunJob(
      state, "/arc", [] { RunArchiveJob(GetAccountSession(), "/arc"); }, &Stage::archive,
      "/arc/f00000/f00000.txt");
}

// The header lines that make libcurl send the header block `request` came
// with: every header as received (the cookie among them), and an empty line
// for each header libcurl would add of its own that the request did not hold.
std::vector<std::string> SameHeaderLines(const RecordedRequest& request) {
  std::vector<std::string> lines;
  const auto held = [&request](const char* name) {
    for (const auto& header : request.headers) {
      if (strcasecmp(header.first.c_str(), name) == 0) {
        return true;
      }
    }
    return false;
  };
  for (const auto& [name, value] : request.headers) {
    lines.push_back(name + ": " + value);
  }
  for (const char* name : {"Host", "Accept", "Expect", "Content-Type", "Content-Length"}) {
    if (!held(name)) {
      lines.push_back(std::string(name) + ":");
    }
  }
  return lines;
}

// Whether `sent` holds the requests of `recorded` with the same method,
// target, header block and body.
bool SameRequests(const std::vector<RecordedRequest>& sent,
                  const std::vector<RecordedRequest>& recorded) {
  if (sent.size() != recorded.size()) {
    return false;
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i].method != recorded[i].method || sent[i].target != recorded[i].target ||
        sent[i].headers != recorded[i].headers || sent[i].body != recorded[i].body) {
      return false;
    }
  }
  return true;
}

// The reference: the job's requests (method, target, header block and body as
// the emulator received them), sent again in order on one kept handle to the
// same emulator from the job's starting tree.
void Replay(benchmark::State& state, std::vector<RecordedRequest> Stage::*recorded,
            const char* folder) {
  Stage* stage = TheStage();
  if (stage == nullptr || (stage->*recorded).empty()) {
    state.SkipWithError("the job did not run before its reference");
    return;
  }
  const std::vector<RecordedRequest> requests = stage->*recorded;
  std::vector<std::vector<std::string>> headerLines;
  for (const RecordedRequest& request : requests) {
    headerLines.push_back(SameHeaderLines(request));
  }
  const std::string caFile = stage->service->CaFile();
  int connections = 0;
  for (auto _ : state) {
    state.PauseTiming();
    UseTree(*stage, FolderOfFiles(folder));
    const int before = stage->service->Connections();
    state.ResumeTiming();
    std::string body;
    CURL* handle = OpenRawHandle(caFile, &body);
    for (size_t i = 0; i < requests.size(); ++i) {
      const RecordedRequest& request = requests[i];
      const std::string url = stage->service->BaseUrl() + request.target;
      curl_slist* headers = nullptr;
      for (const std::string& line : headerLines[i]) {
        headers = curl_slist_append(headers, line.c_str());
      }
      if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
      } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      }
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
      body.clear();
      const CURLcode code = curl_easy_perform(handle);
      curl_slist_free_all(headers);
      if (code != CURLE_OK) {
        state.SkipWithError("a request failed");
        break;
      }
    }
    curl_easy_cleanup(handle);
    state.PauseTiming();
    connections += stage->service->Connections() - before;
    if (!SameRequests(stage->service->Requests(), requests)) {
      state.SkipWithError("the reference did not send the job's requests");
    }
    state.ResumeTiming();
  }
  Figures(state, connections, requests.size() * state.iterations(), 0);
}

void BM_ModeBRaw(benchmark::State& state) {
  Replay(state, &Stage::modeB, "/top");
}

void BM_ArchiveRaw(benchmark::State& state) {
  Replay(state, &Stage::archive, "/arc");
}

BENCHMARK(BM_ModeB)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ModeBRaw)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Archive)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ArchiveRaw)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(argc, argv,
                                 {{"mode B", "BM_ModeB/iterations:1/real_time",
                                   "BM_ModeBRaw/iterations:1/real_time", true, "conn_per_1000"},
                                  {"archive", "BM_Archive/iterations:1/real_time",
                                   "BM_ArchiveRaw/iterations:1/real_time", true, "conn_per_1000"}});
}
