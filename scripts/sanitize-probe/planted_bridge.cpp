// A module that planted_faults loads from a copy, as the sign-in tests load
// the WebView2 bridge: its callback, connected to a page's signal, runs when
// the browser engine calls it, with no frame of the program in between.
//
//   PlantLeakInBridge(page)   the callback allocates a block and drops it
//   PlantRaceInBridge(page)   the callback writes a global that a thread of
//                             the module writes too, nothing ordering the two
//
// Either callback quits the application afterwards.

#include <QCoreApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

void* volatile g_bridgeLeak = nullptr;
int g_bridgeRace = 0;
std::atomic<bool> g_bridgeThreadWrote{false};
std::thread g_bridgeWriter;

[[gnu::noinline]] void AllocateLeakInBridge() {
  char* block = new char[48];
  std::memset(block, 2, 48);
  g_bridgeLeak = block;
  g_bridgeLeak = nullptr;
}

[[gnu::noinline]] void WriteRaceInBridge(int value) {
  g_bridgeRace = value;
}

void QuitSoon() {
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace

extern "C" [[gnu::visibility("default")]] void PlantLeakInBridge(QWebEnginePage* page) {
  QObject::connect(page, &QWebEnginePage::loadFinished, page, [] {
    AllocateLeakInBridge();
    QuitSoon();
  });
}

extern "C" [[gnu::visibility("default")]] void PlantRaceInBridge(QWebEnginePage* page) {
  QObject::connect(page, &QWebEnginePage::loadFinished, page, [] {
    if (g_bridgeWriter.joinable()) {
      return;
    }
    // Relaxed: tells this callback the thread has written, without ordering
    // the writes.
    g_bridgeWriter = std::thread([] {
      WriteRaceInBridge(1);
      g_bridgeThreadWrote.store(true, std::memory_order_relaxed);
    });
    while (!g_bridgeThreadWrote.load(std::memory_order_relaxed)) {
      std::this_thread::yield();
    }
    WriteRaceInBridge(2);
    g_bridgeWriter.join();
    QuitSoon();
  });
}

extern "C" [[gnu::visibility("default")]] int PlantedBridgeRace() {
  return g_bridgeRace;
}
