// Faults planted where the program's own code runs under a library's frames,
// so that every report has the library's frames below ours, as a report of a
// fault in a queued call, a slot or a browser override of the program would:
//
//   planted_faults race              a global written by a plain thread and
//                                    by a Qt timer callback, with nothing
//                                    ordering the two writes
//   planted_faults leak              a block a Qt timer callback allocates
//                                    and drops
//   planted_faults navigation-race   the same race, written by a page's
//                                    navigation override (called by the
//                                    browser engine) and by a thread that the
//                                    override starts
//   planted_faults navigation-leak   a QObject the navigation override makes
//                                    and drops
//
// Under a sanitizer that can see these faults the program is stopped with a
// report, or its exit status or its report log says so; it exits 0 only when
// nothing was seen, or when the run's options leave the verdict to the log.

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

int g_navigationRace = 0;

[[gnu::noinline]] void WriteRaceInNavigation(int value) {
  g_navigationRace = value;
}

[[gnu::noinline]] void AllocateLeakInNavigation() {
  g_plantedLeak = new QObject;
  g_plantedLeak = nullptr;
}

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

int PlantLeak(QCoreApplication& app) {
  QTimer::singleShot(0, &app, [&app] {
    AllocatePlantedLeak();
    app.quit();
  });
  return app.exec();
}

// A page whose navigation override, called by the browser engine for the
// page's first load, holds the planted fault.
class PlantedPage : public QWebEnginePage {
 public:
  explicit PlantedPage(bool race) : m_race(race) {}
  ~PlantedPage() override {
    if (m_writer.joinable()) {
      m_writer.join();
    }
  }

 protected:
  bool acceptNavigationRequest(const QUrl&, NavigationType, bool) override {
    if (!m_race) {
      AllocateLeakInNavigation();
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
  bool m_race;
  std::thread m_writer;
};

int PlantInNavigation(bool race, int argc, char** argv) {
  // The engine runs offscreen here, and its sandbox does not start as root.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (geteuid() == 0) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication app(argc, argv);
  int status = 0;
  {
    PlantedPage page(race);
    page.load(QUrl(QStringLiteral("data:text/html,<p>planted</p>")));
    status = app.exec();
  }
  std::printf("planted_faults: %d\n", g_navigationRace);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "navigation-race") == 0) {
    return PlantInNavigation(true, argc, argv);
  }
  if (argc == 2 && std::strcmp(argv[1], "navigation-leak") == 0) {
    return PlantInNavigation(false, argc, argv);
  }
  QCoreApplication app(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "race") == 0) {
    return PlantRace(app);
  }
  if (argc == 2 && std::strcmp(argv[1], "leak") == 0) {
    return PlantLeak(app);
  }
  std::fprintf(stderr, "usage: planted_faults race|leak|navigation-race|navigation-leak\n");
  return 2;
}
