// Faults planted where the program's own code runs under a library's frames,
// so that every report has the library's frames below ours, as a report of a
// fault in a queued call, a slot or a browser override of the program would:
//
//   planted_faults race                 a global written by a plain thread and
//                                       by a Qt timer callback, with nothing
//                                       ordering the two writes
//   planted_faults leak                 a block a Qt timer callback allocates
//                                       and drops
//   planted_faults font-leak            a font pattern a Qt timer callback has
//                                       the font library make and drops
//   planted_faults xcb-leak             an X connection (on an X server of
//                                       its own) a Qt timer callback opens
//                                       and drops
//   planted_faults float-cast-overflow  a Qt timer callback makes a double
//                                       too large for a 64-bit integer one
//   planted_faults float-divide-by-zero a Qt timer callback divides a double
//                                       by zero
//   planted_faults use-after-return     a Qt timer callback reads a local of
//                                       a function that has returned, through
//                                       the address that function kept
//   planted_faults vector-overflow      a Qt timer callback reads past the
//                                       end of a vector, inside its capacity
//   planted_faults thread-leak          a Qt timer callback starts a thread
//                                       that ends and is never joined
//   planted_faults navigation-race      the same race, written by a page's
//                                       navigation override (called by the
//                                       browser engine) and by a thread that
//                                       the override starts
//   planted_faults navigation-leak      a QObject the navigation override
//                                       makes and drops
//   planted_faults navigation-crash     a write to an address in the first
//                                       page of memory in the navigation
//                                       override
//   planted_faults navigation-mismatch  an object the navigation override
//                                       deletes with the size of its base
//   planted_faults navigation-kept-request
//                                       a request object the navigation
//                                       override has the engine make, whose
//                                       destructor never runs: what the
//                                       engine allocated for it is kept
//   planted_faults interceptor-thread-leak
//                                       a request interceptor (called by the
//                                       browser engine) starts a std::thread
//                                       that ends and is never joined; the
//                                       report names PlantThreadInInterceptor,
//                                       the function that ran the engine (the
//                                       override's own frame is not on the
//                                       stack: std::thread's constructor is
//                                       inlined into it and calls libstdc++)
//
// And faults in a module loaded from a copy, as the sign-in tests load the
// WebView2 bridge (planted_bridge.cpp), whose callback the engine calls with
// no frame of this program in between:
//
//   planted_faults bridge-leak          its callback's leak; the copy's
//                                       folder is handed to the tests' own
//                                       removal (tests/support/
//                                       loaded_module_folders.h), so the
//                                       report names the callback
//   planted_faults bridge-leak-removed  the same, with the copy removed at
//                                       once, so its frames have no names
//   planted_faults bridge-race-removed  a race wholly inside the module,
//                                       with the copy removed at once
//   planted_faults bridge-leak-no-lines the leak of a copy of the module
//                                       built without line tables, kept, so
//                                       its frames have names and no lines
//
// Under a sanitizer that can see these faults the program is stopped with a
// report, or its exit status or its report log says so; it exits 0 only when
// nothing was seen, or when the run's options leave the verdict to the log.

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loaded_module_folders.h"
#include "support/own_x_server.h"

namespace {

int g_plantedRace = 0;
// Relaxed: tells the second writer the first has written, without ordering
// the writes.
std::atomic<bool> g_threadWrote{false};
void* volatile g_plantedLeak = nullptr;

[[gnu::noinline]] void WritePlantedRace(int value) {
  g_plantedRace = value;
}

[[gnu::noinline]] void AllocatePlantedLeak() {
  char* block = new char[64];
  std::memset(block, 1, 64);
  g_plantedLeak = block;
  g_plantedLeak = nullptr;
}

[[gnu::noinline]] void DropFontPattern() {
  g_plantedLeak = FcNameParse(reinterpret_cast<const FcChar8*>("Sans-12:bold"));
  g_plantedLeak = nullptr;
}

[[gnu::noinline]] void DropXcbConnection() {
  g_plantedLeak = xcb_connect(nullptr, nullptr);
  g_plantedLeak = nullptr;
}

// Volatile, so that the conversions happen when the program runs.
volatile double g_plantedDouble = 1e308;
volatile double g_plantedZero = 0;
volatile std::int64_t g_plantedInteger = 0;
volatile double g_plantedQuotient = 0;

[[gnu::noinline]] void TruncatePlantedDouble() {
  g_plantedInteger = static_cast<std::int64_t>(g_plantedDouble);
}

[[gnu::noinline]] void DividePlantedDoubleByZero() {
  g_plantedQuotient = g_plantedDouble / g_plantedZero;
}

int* volatile g_returnedLocal = nullptr;
volatile int g_plantedRead = 0;

[[gnu::noinline]] void KeepAddressOfLocal() {
  int local = 5;
  g_returnedLocal = &local;
  g_plantedRead = local;
}

[[gnu::noinline]] void ReadLocalAfterReturn() {
  KeepAddressOfLocal();
  g_plantedRead = *g_returnedLocal;
}

[[gnu::noinline]] void ReadPastVectorEnd() {
  std::vector<int> values;
  values.reserve(8);
  values.push_back(1);
  // Through the data pointer: inside the capacity, past the end.
  const int* data = values.data();
  g_plantedRead = data[values.size() + 1];
}

std::atomic<pid_t> g_unjoinedThread{0};

// Returns once the thread that stored its id in g_unjoinedThread has ended
// (its task is gone), so that the tool sees a finished thread nobody joined
// at exit.
[[gnu::noinline]] void WaitUntilUnjoinedThreadEnds() {
  while (g_unjoinedThread.load() == 0) {
    std::this_thread::yield();
  }
  const std::string task = "/proc/self/task/" + std::to_string(g_unjoinedThread.load());
  while (std::filesystem::exists(task)) {
    std::this_thread::yield();
  }
}

// Starts a thread and leaves it unjoined; returns once it has ended.
[[gnu::noinline]] void StartUnjoinedThread() {
  pthread_t thread;
  const auto body = [](void*) -> void* {
    g_unjoinedThread.store(gettid());
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, body, nullptr) != 0) {
    std::perror("planted_faults: pthread_create");
    return;
  }
  WaitUntilUnjoinedThreadEnds();
}

int g_navigationRace = 0;

[[gnu::noinline]] void WriteRaceInNavigation(int value) {
  g_navigationRace = value;
}

[[gnu::noinline]] void AllocateLeakInNavigation() {
  g_plantedLeak = new QObject;
  g_plantedLeak = nullptr;
}

// No object is there; not null either, which the undefined-behaviour checks
// would stop at before the crash.
int* volatile g_crashTarget = reinterpret_cast<int*>(16);

[[gnu::noinline]] void WriteCrashInNavigation() {
  *g_crashTarget = 1;
}

struct PlantedBase {
  int value = 0;
};
struct PlantedDerived : PlantedBase {
  char more[40] = {};
};

[[gnu::noinline]] void DeleteWithWrongSizeInNavigation() {
  g_plantedLeak = new PlantedDerived;
  // Deleted through the base, which has no virtual destructor: the deletion
  // passes the base's size.
  delete static_cast<PlantedBase*>(g_plantedLeak);
  g_plantedLeak = nullptr;
}

const QUrl kPlantedPage(QStringLiteral("data:text/html,<p>planted</p>"));

[[gnu::noinline]] void KeepEngineRequestInNavigation() {
  // Made in place and never destroyed; its bytes then reused, so that nothing
  // points at what the engine allocated for it. The page's address is shared,
  // not copied: the engine's allocation is the only one kept.
  alignas(QWebEngineHttpRequest) unsigned char storage[sizeof(QWebEngineHttpRequest)];
  new (storage) QWebEngineHttpRequest(kPlantedPage);
  volatile unsigned char* reused = storage;
  for (size_t i = 0; i < sizeof storage; ++i) {
    reused[i] = 0;
  }
}

enum class NavigationFault { kRace, kLeak, kCrash, kMismatch, kKeptRequest };

int PlantRace(QCoreApplication& app) {
  std::thread writer([] {
    WritePlantedRace(1);
    g_threadWrote.store(true, std::memory_order_relaxed);
  });
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &app, [&app] {
    if (g_threadWrote.load(std::memory_order_relaxed)) {
      WritePlantedRace(2);
      app.quit();
    }
  });
  timer.start(1);
  const int status = app.exec();
  writer.join();
  // Read, so that the writes are kept.
  std::printf("planted_faults: %d\n", g_plantedRace);
  return status;
}

// Runs `plant` in a Qt timer callback.
int PlantInTimer(QCoreApplication& app, void (*plant)()) {
  QTimer::singleShot(0, &app, [&app, plant] {
    plant();
    app.quit();
  });
  return app.exec();
}

// A page whose navigation override, called by the browser engine for the
// page's first load, holds the planted fault.
class PlantedPage : public QWebEnginePage {
 public:
  explicit PlantedPage(NavigationFault fault) : m_fault(fault) {}
  ~PlantedPage() override {
    if (m_writer.joinable()) {
      m_writer.join();
    }
  }

 protected:
  bool acceptNavigationRequest(const QUrl&, NavigationType, bool) override {
    if (m_fault == NavigationFault::kLeak) {
      AllocateLeakInNavigation();
    } else if (m_fault == NavigationFault::kCrash) {
      WriteCrashInNavigation();
    } else if (m_fault == NavigationFault::kMismatch) {
      DeleteWithWrongSizeInNavigation();
    } else if (m_fault == NavigationFault::kKeptRequest) {
      KeepEngineRequestInNavigation();
    } else if (!m_writer.joinable()) {
      m_writer = std::thread([] {
        WriteRaceInNavigation(1);
        g_threadWrote.store(true, std::memory_order_relaxed);
      });
      while (!g_threadWrote.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
      }
      WriteRaceInNavigation(2);
    }
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return false;
  }

 private:
  NavigationFault m_fault;
  std::thread m_writer;
};

// Starts the engine offscreen (its sandbox does not start as root).
void PrepareEngine() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (geteuid() == 0) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int PlantInNavigation(NavigationFault fault, int argc, char** argv) {
  PrepareEngine();
  QGuiApplication app(argc, argv);
  int status = 0;
  {
    PlantedPage page(fault);
    page.load(kPlantedPage);
    status = app.exec();
  }
  std::printf("planted_faults: %d\n", g_navigationRace);
  return status;
}

// A request interceptor that, on the first request, starts a thread with
// std::thread and never joins it, blocks the request and quits.
class ThreadStartingInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    info.block(true);
    if (m_thread != nullptr) {
      return;
    }
    // Constructed here, so that the constructor is inlined into the override.
    m_thread = new std::thread([] { g_unjoinedThread.store(gettid()); });
    WaitUntilUnjoinedThreadEnds();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  std::thread* m_thread = nullptr;
};

// Runs the engine until the program quits. Not inlined: ThreadSanitizer's
// stacks hold the call sites of our instrumented functions, and this call
// site in the caller is the frame of ours below the engine's on every stack
// the engine's callbacks make.
[[gnu::noinline]] int RunEngine(QGuiApplication& app) {
  return app.exec();
}

// Loads a page whose requests go through ThreadStartingInterceptor. The
// request is blocked before it reaches the network; should the interceptor
// not run, the failed load ends the program and nothing is reported.
[[gnu::noinline]] int PlantThreadInInterceptor(int argc, char** argv) {
  PrepareEngine();
  QGuiApplication app(argc, argv);
  int status = 0;
  {
    ThreadStartingInterceptor interceptor;
    QWebEnginePage page;
    page.setUrlRequestInterceptor(&interceptor);
    QObject::connect(&page, &QWebEnginePage::loadFinished, &app, &QCoreApplication::quit);
    page.load(QUrl(QStringLiteral("http://127.0.0.1:9/planted")));
    status = RunEngine(app);
  }
  return status;
}

// Loads a copy of the planted module `original` from a folder of its own, and
// has the engine call its callback `plant`. The folder goes as a test's folder
// goes, or at once when `removeAtOnce` (as the tests' folders did).
int PlantInBridge(const char* original, const char* plant, bool removeAtOnce, int argc,
                  char** argv) {
  PrepareEngine();
  std::string folder = (std::filesystem::temp_directory_path() / "planted-bridge.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("planted_faults: mkdtemp");
    return 2;
  }
  const std::filesystem::path copy = std::filesystem::path(folder) / "planted_bridge_copy.so";
  std::filesystem::copy_file(original, copy);
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* planting = module != nullptr
                       ? reinterpret_cast<void (*)(QWebEnginePage*)>(dlsym(module, plant))
                       : nullptr;
  if (removeAtOnce) {
    std::filesystem::remove_all(folder);
  } else {
    RemoveFolderOnceModulesUnload(folder);
  }
  if (planting == nullptr) {
    std::fprintf(stderr, "planted_faults: %s\n", dlerror());
    return 2;
  }
  QGuiApplication app(argc, argv);
  int status = 0;
  {
    QWebEnginePage page;
    planting(&page);
    page.load(kPlantedPage);
    status = app.exec();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc == 2 ? argv[1] : "";
  const struct {
    const char* name;
    NavigationFault fault;
  } navigation[] = {
      {"navigation-race", NavigationFault::kRace},
      {"navigation-leak", NavigationFault::kLeak},
      {"navigation-crash", NavigationFault::kCrash},
      {"navigation-mismatch", NavigationFault::kMismatch},
      {"navigation-kept-request", NavigationFault::kKeptRequest},
  };
  for (const auto& plant : navigation) {
    if (what == plant.name) {
      return PlantInNavigation(plant.fault, argc, argv);
    }
  }
  if (what == "interceptor-thread-leak") {
    return PlantThreadInInterceptor(argc, argv);
  }
  if (what == "bridge-leak" || what == "bridge-leak-removed") {
    return PlantInBridge(PLANTED_BRIDGE, "PlantLeakInBridge", what == "bridge-leak-removed", argc,
                         argv);
  }
  if (what == "bridge-race-removed") {
    return PlantInBridge(PLANTED_BRIDGE, "PlantRaceInBridge", true, argc, argv);
  }
  if (what == "bridge-leak-no-lines") {
    return PlantInBridge(PLANTED_BRIDGE_NO_LINES, "PlantLeakInBridge", false, argc, argv);
  }
  std::optional<OwnXServer> server;
  if (what == "xcb-leak") {
    server.emplace();
    if (!server->Running()) {
      std::fprintf(stderr, "planted_faults: no X server: Xvfb did not start\n");
      return 2;
    }
  }
  QCoreApplication app(argc, argv);
  if (what == "race") {
    return PlantRace(app);
  }
  const struct {
    const char* name;
    void (*plant)();
  } inTimer[] = {
      {"leak", AllocatePlantedLeak},
      {"font-leak", DropFontPattern},
      {"xcb-leak", DropXcbConnection},
      {"float-cast-overflow", TruncatePlantedDouble},
      {"float-divide-by-zero", DividePlantedDoubleByZero},
      {"use-after-return", ReadLocalAfterReturn},
      {"vector-overflow", ReadPastVectorEnd},
      {"thread-leak", StartUnjoinedThread},
  };
  for (const auto& plant : inTimer) {
    if (what == plant.name) {
      return PlantInTimer(app, plant.plant);
    }
  }
  std::fprintf(stderr,
               "usage: planted_faults race|leak|font-leak|xcb-leak|float-cast-overflow|"
               "float-divide-by-zero|use-after-return|vector-overflow|thread-leak|"
               "navigation-race|navigation-leak|navigation-crash|navigation-mismatch|"
               "navigation-kept-request|interceptor-thread-leak|bridge-leak|bridge-leak-removed|"
               "bridge-leak-no-lines|"
               "bridge-race-removed\n");
  return 2;
}
