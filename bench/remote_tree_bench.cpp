// The remote folder tree at 10,000 and 100,000 entries in one folder: the
// folder tree model with the tree widget that shows it (offscreen), driven as
// the program drives them. A worker thread lists the folder (100 entries a
// page, as the listing worker adds them), ticks its files and its sub-folders
// (the menu's tick operations), and empties it (a double-click on the collapsed
// folder); one more run collapses, expands and selects on the user-interface
// thread. Every run waits until the widget shows the outcome.
//
// Per run: `cpu_ns_per_item`, the process's CPU time (worker and user-interface
// thread) per entry (the listing's pauses for the service's answers cost none); `longest_block_ms`,
// the longest single event the user-interface thread handled (or direct call it made), which is how
// long the window could not answer. At the end the CPU per entry at 100,000 is set against that at
// 10,000 for each operation (a linear cost gives 1.0).
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread_start.h"
#include "platform/freed_memory.h"
#include "ui/own_thread.h"
#include "ui/remote_tree.h"
#include "ui/remote_tree_view.h"
#include "web/folder_tree_model.h"

namespace {

constexpr int kPageSize = 100;
constexpr int kFolderEvery = 100;  // every 100th entry is a sub-folder
constexpr auto kPageAnswer = std::chrono::milliseconds(2);

double ProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Times every event the user-interface thread delivers (outermost only).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (m_depth > 0) {
      return QApplication::notify(receiver, event);
    }
    ++m_depth;
    const auto start = std::chrono::steady_clock::now();
    const bool result = QApplication::notify(receiver, event);
    Note(std::chrono::steady_clock::now() - start);
    --m_depth;
    return result;
  }
  void Note(std::chrono::steady_clock::duration block) {
    m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(block).count());
  }
  double TakeLongest() { return std::exchange(m_longest, 0.0); }

 private:
  int m_depth = 0;
  double m_longest = 0;
};

TimedApplication* App() {
  return static_cast<TimedApplication*>(QCoreApplication::instance());
}

std::string Utf16(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

bool IsFolderEntry(int i) {
  return i % kFolderEvery == kFolderEvery / 2;
}

std::string EntryName(int i) {
  const std::string digits = std::to_string(i);
  std::u16string name = IsFolderEntry(i) ? u"目录 " : u"文件 ";
  name.append(digits.begin(), digits.end());
  if (!IsFolderEntry(i)) {
    name += u".txt";
  }
  return Utf16(name);
}

// The widget and its view over the program's tree model.
struct Scene {
  QTreeWidget widget;
  std::unique_ptr<RemoteTreeView> view;
  Scene() {
    widget.resize(420, 640);
    widget.setHeaderHidden(true);
    widget.show();
    view = std::make_unique<RemoteTreeView>(&widget, GetFolderTree());
  }
};

// Made by main() after the application object, ended before it.
std::unique_ptr<Scene> g_scene;

Scene& GetScene() {
  return *g_scene;
}

QTreeWidgetItem* FolderRow() {
  QTreeWidgetItem* root = GetScene().widget.topLevelItem(0);
  return root == nullptr || root->childCount() == 0 ? nullptr : root->child(0);
}

// Runs the user-interface thread's events until `done` holds, timing each.
void RunEventsUntil(const std::function<bool()>& done) {
  QTimer wake;  // bounds each wait, also when nothing else is posted
  wake.start(20);
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents();
}

// Until the widget shows the model, emptied items are deleted and every thread
// started for the tree (the freed memory's return included) has ended.
void Settle() {
  RunEventsUntil([] { return !GetScene().view->Busy() && RunningStartedThreads() == 0; });
}

// Root item 0, folder item 1 below it; the root expanded.
void StartTree() {
  FolderTreeModel& tree = GetFolderTree();
  tree.Clear();
  tree.Add(-1, Utf16(u"bench的网盘"), kRootImage, kRootItemData);
  tree.Add(0, Utf16(u"big 한국 %"), kFolderImage, kFolderItemData);
  tree.Expand(0);
  RunEventsUntil([] { return FolderRow() != nullptr && FolderRow()->childCount() == 0; });
  // What the last run left is gone before the next starts.
  Settle();
}

void AddEntries(int count, int folder) {
  FolderTreeModel& tree = GetFolderTree();
  for (int i = 0; i < count; ++i) {
    tree.Add(folder, EntryName(i), IsFolderEntry(i) ? kFolderImage : 13,
             IsFolderEntry(i) ? kFolderItemData : kFileItemData);
  }
}

// The listing worker's part: `count` entries into the folder, a page at a
// time, then the folder expanded.
void ListFolder(int count) {
  FolderTreeModel& tree = GetFolderTree();
  for (int page = 0; page * kPageSize < count; ++page) {
    for (int i = page * kPageSize; i < std::min(count, (page + 1) * kPageSize); ++i) {
      tree.Add(1, EntryName(i), IsFolderEntry(i) ? kFolderImage : 13,
               IsFolderEntry(i) ? kFolderItemData : kFileItemData);
    }
    // The service's answer to the next page takes a moment.
    std::this_thread::sleep_for(kPageAnswer);
  }
  tree.Expand(1);
}

// The folder listed and expanded, every entry's tick as `ticked` says.
void ListedTree(int count, const std::function<bool(int)>& ticked) {
  StartTree();
  AddEntries(count, 1);
  FolderTreeModel& tree = GetFolderTree();
  for (int i = 0; i < count; ++i) {
    if (ticked(i)) {
      tree.SetChecked(2 + i, true);
    }
  }
  tree.Expand(1);
  RunEventsUntil([count] {
    QTreeWidgetItem* folder = FolderRow();
    return folder != nullptr && folder->isExpanded() && folder->childCount() == count;
  });
  tree.SetCurrent(1);
  RunEventsUntil([] { return GetScene().widget.currentItem() == FolderRow(); });
}

bool RowTicked(int i) {
  return FolderRow()->child(i)->checkState(0) == Qt::Checked;
}

// Times `work` on a worker thread while the user-interface thread runs until
// `done`; records the run's counters.
void Measure(benchmark::State& state, int count, const std::function<void()>& prepare,
             const std::function<void()>& work, const std::function<bool()>& done) {
  double cpu = 0;
  double longest = 0;
  const auto once = [&] {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      work();
      finished = true;
    });
    RunEventsUntil([&] { return finished && done(); });
    worker.join();
  };
  // One run untimed first: the first run of a size grows the heap.
  prepare();
  once();
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    App()->TakeLongest();
    const double cpuStart = ProcessCpuNs();
    state.ResumeTiming();
    once();
    state.PauseTiming();
    cpu += ProcessCpuNs() - cpuStart;
    longest = std::max(longest, App()->TakeLongest());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["cpu_ns_per_item"] = cpu / (static_cast<double>(state.iterations()) * count);
  state.counters["longest_block_ms"] = longest;
}

void BM_List(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Measure(
      state, count, [] { StartTree(); }, [count] { ListFolder(count); },
      [count] {
        QTreeWidgetItem* folder = FolderRow();
        return folder != nullptr && folder->isExpanded() && folder->childCount() == count;
      });
}

void BM_TickFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Measure(
      state, count, [count] { ListedTree(count, [](int) { return false; }); }, &TickFolderFiles,
      [count] { return RowTicked(count - 1) && RowTicked(0) && !RowTicked(kFolderEvery / 2); });
}

void BM_TickFolders(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Measure(
      state, count, [count] { ListedTree(count, [](int i) { return !IsFolderEntry(i); }); },
      &TickFolderSubfolders,
      [count] { return !RowTicked(count - 1) && !RowTicked(0) && RowTicked(kFolderEvery / 2); });
}

void BM_Empty(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Measure(
      state, count,
      [count] {
        ListedTree(count, [](int i) { return i % 3 == 0; });
        GetFolderTree().SetExpanded(1, false);
        RunEventsUntil([] { return !FolderRow()->isExpanded(); });
      },
      [] { ListTreeFolder(1); }, [] { return FolderRow()->childCount() == 0; });
}

// The user's own actions on a listed folder, on the user-interface thread:
// collapse and expand it, select an entry, then another.
void BM_CollapseExpandSelect(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double longest = 0;
  QTreeWidget& widget = GetScene().widget;
  const auto timed = [](const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    App()->Note(std::chrono::steady_clock::now() - start);
  };
  for (auto _ : state) {
    state.PauseTiming();
    ListedTree(count, [](int i) { return i % 2 == 0; });
    App()->TakeLongest();
    state.ResumeTiming();
    timed([&] { widget.collapseItem(FolderRow()); });
    RunEventsUntil([&] { return !GetFolderTree().Item(1).expanded; });
    timed([&] { widget.expandItem(FolderRow()); });
    RunEventsUntil([&] { return GetFolderTree().Item(1).expanded; });
    timed([&] { widget.setCurrentItem(FolderRow()->child(count - 1)); });
    RunEventsUntil([&] { return GetFolderTree().Current() == count + 1; });
    timed([&] { widget.setCurrentItem(FolderRow()->child(count / 2)); });
    RunEventsUntil([&] { return GetFolderTree().Current() == count / 2 + 2; });
    state.PauseTiming();
    longest = std::max(longest, App()->TakeLongest());
    state.ResumeTiming();
  }
  state.counters["longest_block_ms"] = longest;
}

constexpr int kMemoryCycles = 10;

// The same folder listed and emptied ten times as the user does it: each
// listing on a thread of its own (the double-click's), the folder collapsed,
// then emptied by the next double-click's thread. The process's resident size
// after each emptying is printed; the counters are the size it holds after the
// first and after the last emptying over the size before the first listing.
void BM_ListAndEmptyTenTimes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<long> held;
  long before = 0;
  for (auto _ : state) {
    StartTree();
    before = ResidentKib();
    held.clear();
    for (int cycle = 0; cycle < kMemoryCycles; ++cycle) {
      StartOnOwnThread([count] { ListFolder(count); });
      RunEventsUntil([count] {
        QTreeWidgetItem* folder = FolderRow();
        return folder->isExpanded() && folder->childCount() == count;
      });
      Settle();
      GetFolderTree().SetExpanded(1, false);
      StartOnOwnThread([] { ListTreeFolder(1); });
      RunEventsUntil([] { return FolderRow()->childCount() == 0; });
      Settle();
      held.push_back(ResidentKib());
    }
  }
  std::printf("resident after each emptying (KiB; %ld before the first listing):", before);
  for (long kib : held) {
    std::printf(" %ld", kib);
  }
  std::printf("\n");
  state.counters["first_mib"] = static_cast<double>(held.front() - before) / 1024;
  state.counters["last_mib"] = static_cast<double>(held.back() - before) / 1024;
}

BENCHMARK(BM_ListAndEmptyTenTimes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each operation at both sizes; fewer runs of the large one.
#define TREE_BENCHMARK(name)          \
  BENCHMARK(name)                     \
      ->Arg(10000)                    \
      ->Iterations(5)                 \
      ->Unit(benchmark::kMillisecond) \
      ->MeasureProcessCPUTime()       \
      ->UseRealTime();                \
  BENCHMARK(name)                     \
      ->Arg(100000)                   \
      ->Iterations(1)                 \
      ->Unit(benchmark::kMillisecond) \
      ->MeasureProcessCPUTime()       \
      ->UseRealTime()

TREE_BENCHMARK(BM_List);
TREE_BENCHMARK(BM_TickFiles);
TREE_BENCHMARK(BM_TickFolders);
TREE_BENCHMARK(BM_Empty);
TREE_BENCHMARK(BM_CollapseExpandSelect);

// Keeps each run's counters while printing as usual.
class CounterReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      for (const auto& [name, counter] : run.counters) {
        m_counters[run.benchmark_name()][name] = static_cast<double>(counter);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>* Find(const std::string& prefix) const {
    for (const auto& [name, counters] : m_counters) {
      if (name.rfind(prefix, 0) == 0) {
        return &counters;
      }
    }
    return nullptr;
  }

 private:
  std::map<std::string, std::map<std::string, double>> m_counters;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  TimedApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  g_scene = std::make_unique<Scene>();
  CounterReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_scene.reset();
  std::printf(
      "\nCPU per entry at 100,000 over CPU per entry at 10,000 (goal <= 1.2), "
      "longest user-interface block at 100,000:\n");
  for (const char* name :
       {"BM_List", "BM_TickFiles", "BM_TickFolders", "BM_Empty", "BM_CollapseExpandSelect"}) {
    const auto* small = reporter.Find(std::string(name) + "/10000/");
    const auto* large = reporter.Find(std::string(name) + "/100000/");
    if (small == nullptr || large == nullptr) {
      std::printf("  %-26s not run\n", name);
      continue;
    }
    const auto cpu = [](const std::map<std::string, double>& c) {
      const auto it = c.find("cpu_ns_per_item");
      return it == c.end() ? 0.0 : it->second;
    };
    if (cpu(*small) > 0) {
      std::printf("  %-26s %.3f  (%.0f ns against %.0f ns)   longest block %.1f ms\n", name,
                  cpu(*large) / cpu(*small), cpu(*large), cpu(*small),
                  large->at("longest_block_ms"));
    } else {
      std::printf("  %-26s longest block %.1f ms (at 10,000: %.1f ms)\n", name,
                  large->at("longest_block_ms"), small->at("longest_block_ms"));
    }
  }
  if (const auto* memory = reporter.Find("BM_ListAndEmptyTenTimes/100000/")) {
    std::printf(
        "\nHeld after emptying ten listings of 100,000 over before the first (goal: the last as "
        "the first):\n  after the first %.1f MiB, after the tenth %.1f MiB\n",
        memory->at("first_mib"), memory->at("last_mib"));
  }
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
