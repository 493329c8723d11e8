// Whole jobs that send one request per item, run as the program runs them:
// run mode B (the traversal renaming every file of a folder with a prefix
// rule) started by the start button's handler in the default rename mode
// (asynchronous) and in the synchronous one, run mode B deleting every file
// of a folder by a keyword (no other rule: one delete per file), and the
// archive job (every file of a folder moved into a folder of its own name)
// started on its own thread as its button starts it, with the Qt desktop and
// the main window (its real
// status line, offscreen) on this process's user-interface thread, whose
// events run while the job does, and its boxes answered as they open. The
// emulator is a process of its own (quillmere-fakeservice), started afresh for
// every run from the same tree, and records what it received.
//
// The reference of each run, in the same pair: a raw libcurl loop on one kept
// handle that sends the very requests the job sent (method, target, header
// block, body) to a fresh emulator with the same tree; the run stops with an
// error when that emulator did not receive the same requests. The archive's
// floor is its reference plus the pauses the job keeps by design (its waits
// on the clock, counted).
//
// Printed per run: wall seconds of the program and of the reference and their
// ratio, the job's waits, the CPU seconds of the user-interface thread and of
// the whole process (without the emulator) during the job and of the
// reference's thread during the reference, the CPU seconds of the emulator
// serving each of the two, the connections per 1,000 requests, and the waits
// (each ended by a wake-up) of the user-interface thread and of the program's
// threads per 1,000 requests; then the medians over the pairs. The user
// interface is offscreen unless QT_QPA_PLATFORM names another platform (xcb
// on an X display, as the program's window runs). QUILLMERE_BENCH_ITEMS sets the files per job
// (default 2000), QUILLMERE_BENCH_PAIRS the pairs of each job (default 3),
// QUILLMERE_BENCH_ONLY a part of the one job's label to run;
// QUILLMERE_FAKESERVICE another emulator program than the one built with it,
// QUILLMERE_BENCH_EMULATOR_CPUS the CPUs the emulator runs on.
//
// QUILLMERE_BENCH_REPLAY names a record file of the emulator (--record) of a
// run elsewhere, such as the program driven in its window: the reference alone
// is run on it, QUILLMERE_BENCH_PAIRS times, against a fresh emulator with the
// tree of QUILLMERE_BENCH_TREE (the emulator's --tree file), from request
// QUILLMERE_BENCH_REPLAY_FROM on (default 1: all of them; the requests before
// it are sent first, untimed, as the run sent them).
#include <curl/curl.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakeservice/request_record.h"
#include "fakeservice/service_model.h"
#include "foundation/thread_start.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job_state.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "platform/clock.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/curl_support.h"
#include "platform/qt/qt_desktop.h"
#include "raw_curl_handle.h"
#include "ui/main_window.h"
#include "web/account_session.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"
#include "web/service_config.h"

extern char** environ;

namespace {

int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

int Items() {
  return EnvCount("QUILLMERE_BENCH_ITEMS", 2000);
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double UsageSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return UsageSeconds(usage);
}

// The times a thread (RUSAGE_THREAD) or the process's threads (RUSAGE_SELF)
// gave up the processor to wait: each is a wake-up when the wait ends.
long Waits(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_nvcsw;
}

// The real clock, counting the milliseconds waited on it.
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

std::string ScratchFolder() {
  static const std::string folder = [] {
    static char path[] = "/tmp/quillmere-item-jobs-bench-XXXXXX";
    return std::string(mkdtemp(path) != nullptr ? path : "/tmp");
  }();
  return folder;
}

std::string EmulatorProgram() {
  if (const char* given = std::getenv("QUILLMERE_FAKESERVICE"))
    return given;
  return FAKESERVICE_PROGRAM;
}

// QUILLMERE_BENCH_EMULATOR_CPUS ("3" or "3,5"): the CPUs every emulator runs
// on. With the benchmark itself kept on others (taskset), the program's
// threads and the emulator's stay where they are for both runs of a pair
// instead of wherever the scheduler wakes them; a hand run in the window is
// pinned the same way to be compared with it. False when not set.
bool EmulatorCpus(cpu_set_t& cpus) {
  const char* given = std::getenv("QUILLMERE_BENCH_EMULATOR_CPUS");
  if (given == nullptr || *given == '\0')
    return false;
  CPU_ZERO(&cpus);
  std::stringstream list(given);
  std::string cpu;
  while (std::getline(list, cpu, ','))
    CPU_SET(std::atoi(cpu.c_str()), &cpus);
  return true;
}

// One run of the emulator program with the tree in `treeFile`; it records
// what it received into a file of its own.
class Emulator {
 public:
  explicit Emulator(const std::string& treeFile, const std::string& name)
      : m_log(ScratchFolder() + "/" + name + ".log"),
        m_record(ScratchFolder() + "/" + name + ".record") {
    const std::string program = EmulatorProgram();
    std::vector<std::string> args = {program, "--tree", treeFile, "--record", m_record};
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The emulator inherits the spawning thread's CPUs, every thread of it
    // from its start: this thread takes the emulator's for the spawn.
    cpu_set_t own;
    cpu_set_t emulators;
    const bool pinned = EmulatorCpus(emulators) && sched_getaffinity(0, sizeof own, &own) == 0;
    if (pinned && sched_setaffinity(0, sizeof emulators, &emulators) != 0)
      std::fprintf(stderr, "cannot run the emulator on CPUs %s: %s\n",
                   std::getenv("QUILLMERE_BENCH_EMULATOR_CPUS"), std::strerror(errno));
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      m_pid = -1;
    if (pinned)
      sched_setaffinity(0, sizeof own, &own);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Emulator() { Stop(); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Waits for the settings it prints and exports them; false when it ended
  // or never printed them.
  bool Ready() {
    for (int tries = 0; tries < 2000 && m_pid > 0; ++tries) {
      std::ifstream in(m_log);
      std::string line;
      bool cookie = false;
      while (std::getline(in, line)) {
        const auto at = line.find("export ");
        if (at != std::string::npos) {
          const std::string assignment = line.substr(at + 7);
          const auto equals = assignment.find('=');
          setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
          if (assignment.rfind("QUILLMERE_CA_FILE=", 0) == 0)
            m_caFile = assignment.substr(equals + 1);
        }
        cookie = cookie || line.find("Stop with Ctrl+C") != std::string::npos;
      }
      if (cookie && !m_caFile.empty()) {
        m_baseUrl = "https://" + std::string(std::getenv("QUILLMERE_WEB_HOST"));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // A CA file younger than a second is read again at every handshake and
  // lease until it is a second old (shared_trust_store.h), which a program
  // started against a running emulator never meets: runs start with the
  // file a second old.
  void WaitForAnOldCaFile() const {
    struct stat info {};
    if (stat(m_caFile.c_str(), &info) != 0)
      return;
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    const auto due = written + std::chrono::milliseconds(1100);
    if (std::chrono::system_clock::now() < due)
      std::this_thread::sleep_until(due);
  }
  // Ends it; what it received, and its connections.
  bool Stop() {
    if (m_pid <= 0)
      return m_stopped;
    kill(m_pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(m_pid, &status, 0, &usage);
    m_cpuSeconds = UsageSeconds(usage);
    m_pid = -1;
    std::optional<std::vector<RecordedRequest>> record = ReadRequestRecord(m_record);
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("connections: ", 0) == 0)
        m_connections = std::atoi(line.c_str() + 13);
    }
    m_stopped = record.has_value() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (record)
      m_requests = std::move(*record);
    return m_stopped;
  }
  const std::string& CaFile() const { return m_caFile; }
  const std::string& BaseUrl() const { return m_baseUrl; }
  const std::vector<RecordedRequest>& Requests() const { return m_requests; }
  int Connections() const { return m_connections; }
  // The CPU seconds the emulator's process spent, known once it was stopped.
  double CpuSeconds() const { return m_cpuSeconds; }

 private:
  std::string m_log;
  std::string m_record;
  pid_t m_pid = -1;
  std::string m_caFile;
  std::string m_baseUrl;
  std::vector<RecordedRequest> m_requests;
  int m_connections = 0;
  double m_cpuSeconds = 0;
  bool m_stopped = false;
};

std::string TreeFile(const std::string& folder) {
  const std::string path = ScratchFolder() + "/tree" + folder.substr(1) + ".txt";
  std::ofstream out(path, std::ios::trunc);
  out << folder << "/\n";
  char name[32];
  for (int i = 0; i < Items(); ++i) {
    std::snprintf(name, sizeof name, "/f%05d.txt:%d", i, i + 1);
    out << folder << name << "\n";
  }
  return path;
}

// Answers every box of the desktop as it opens: Yes where it asks, else its
// only button.
class BoxAnswerer : public QObject {
 public:
  int answered = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() == QEvent::Show && box != nullptr &&
        box->objectName() == QStringLiteral("quillmere_message_box")) {
      QTimer::singleShot(0, box, [this, box] {
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (button == nullptr)
          button = box->button(QMessageBox::Ok);
        if (button == nullptr && !box->buttons().isEmpty())
          button = box->buttons().front();
        if (std::getenv("QUILLMERE_BENCH_BOXES") != nullptr)
          std::fprintf(stderr, "box: %s\n", box->text().toStdString().c_str());
        if (button != nullptr) {
          ++answered;
          button->click();
        }
      });
    }
    return QObject::eventFilter(watched, event);
  }
};

// Longer than the status line's least time between two shows of a worker's
// text (qt_desktop.h).
constexpr int kStatusSettleMs = 300;

struct Job {
  const char* label;
  const char* folder;
  const char* renameMode;     // a rename mode radio; null: the archive
  const char* deleteKeyword;  // mode B deletes the files holding it; null: a prefix rule
  std::string tree;
};

struct Figures {
  double programS = 0;
  double rawS = 0;
  double waitedS = 0;
  double guiCpuS = 0;
  double processCpuS = 0;
  double rawCpuS = 0;          // the reference's thread
  double emulatorCpuS = 0;     // the emulator serving the program
  double rawEmulatorCpuS = 0;  // the emulator serving the reference
  double connPer1000 = 0;
  long guiWaits = 0;      // the user-interface thread's waits during the job
  long processWaits = 0;  // the waits of the program's threads during the job
  std::string lastStatus;
};

// Runs `job` as its button runs it, processing the user-interface events
// until it has ended.
bool RunProgram(const Job& job, const QLabel* line, const std::vector<RecordedRequest>*& sent,
                Emulator& emulator, Figures& figures) {
  if (!emulator.Ready()) {
    std::fprintf(stderr, "%s: the emulator did not start\n", job.label);
    return false;
  }
  LoadServiceConfig();
  const FakeAccount account = FakeAccount::Make("demo*01", RemoteTree());
  SetAccountSession({account.userName, account.CookieText(), account.bdstoken});
  emulator.WaitForAnOldCaFile();

  ControlStore& store = GetControlStore();
  FolderTreeModel& tree = GetFolderTree();
  tree.Clear();
  const int root = tree.Add(-1, Utf16ToLeBytes(u"demo的网盘"), kRootImage, kRootItemData);
  const std::string folderName = std::string(job.folder).substr(1);
  const int folder =
      tree.Add(root, Utf16ToLeBytes(std::u16string(folderName.begin(), folderName.end())), 0,
               kFolderItemData);
  ThreadHandle archive;
  CountingClock clock;
  ScopedClock counted(clock);
  std::function<bool()> ended;
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  const double guiBefore = CpuSeconds(RUSAGE_THREAD);
  const long guiWaitsBefore = Waits(RUSAGE_THREAD);
  const long processWaitsBefore = Waits(RUSAGE_SELF);
  const double start = SteadySeconds();
  if (job.renameMode != nullptr) {
    store.SetChecked(kModifyAllRadio, true);
    store.SetChecked(job.renameMode, true);
    store.SetChecked(kSortNameAscRadio, true);
    store.SetChecked(kIncludeSubfoldersRadio, true);
    // Either the prefix rule alone or the delete keyword alone.
    store.SetChecked(kPrefixRuleBox, job.deleteKeyword == nullptr);
    store.SetText(kPrefixEdit, job.deleteKeyword == nullptr ? "P_" : "");
    store.SetChecked(kDeleteFilesBox, job.deleteKeyword != nullptr);
    store.SetText(kDeleteFilesKeywordsEdit, job.deleteKeyword != nullptr ? job.deleteKeyword : "");
    // Run mode B: neither the prefetch run (mode C) nor its fast mode.
    store.SetChecked(kPrefetchBox, false);
    store.SetChecked(kFastModeBox, false);
    store.SetEnabled(kStartRenameButton, true);
    tree.SetChecked(folder, true);
    OnStartRenameClicked();
    ended = [] { return RenameTasksEnded() && GetControlStore().Enabled(kStartRenameButton); };
  } else {
    store.SetEnabled(kArchiveButton, false);
    const AccountSession session = GetAccountSession();
    archive = StartThreadWithTexts(
        [session](int, const std::string& path, const std::string&, const std::string&,
                  const std::string&) { RunArchiveJob(session, path); },
        0, job.folder);
    ended = [archive] { return IsThreadRunning(archive) != 1; };
  }
  // The job's end is looked for every 20 ms, as a person would see it.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (ended())
      loop.quit();
  });
  poll.start(20);
  loop.exec();
  figures.programS = SteadySeconds() - start;
  figures.guiCpuS = CpuSeconds(RUSAGE_THREAD) - guiBefore;
  figures.processCpuS = CpuSeconds(RUSAGE_SELF) - cpuBefore;
  figures.guiWaits = Waits(RUSAGE_THREAD) - guiWaitsBefore;
  figures.processWaits = Waits(RUSAGE_SELF) - processWaitsBefore;
  figures.waitedS = static_cast<double>(clock.m_waitedMs) / 1000.0;
  poll.stop();
  // The last text stays: let the status line take it.
  QTimer::singleShot(kStatusSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
  figures.lastStatus = line != nullptr ? line->text().toStdString() : std::string();
  if (!emulator.Stop()) {
    std::fprintf(stderr, "%s: the emulator did not end with its record\n", job.label);
    return false;
  }
  sent = &emulator.Requests();
  figures.emulatorCpuS = emulator.CpuSeconds();
  figures.connPer1000 =
      sent->empty() ? 0 : 1000.0 * emulator.Connections() / static_cast<double>(sent->size());
  return true;
}

// The header lines that make libcurl send the header block `request` came
// with: every header as received (the cookie among them), and an empty line
// for each header libcurl would add of its own that the request did not hold.
std::vector<std::string> SameHeaderLines(const RecordedRequest& request) {
  std::vector<std::string> lines;
  const auto held = [&request](const char* name) {
    for (const auto& header : request.headers) {
      if (strcasecmp(header.first.c_str(), name) == 0)
        return true;
    }
    return false;
  };
  for (const auto& [name, value] : request.headers)
    lines.push_back(name + ": " + value);
  for (const char* name : {"Host", "Accept", "Expect", "Content-Type", "Content-Length"}) {
    if (!held(name))
      lines.push_back(std::string(name) + ":");
  }
  return lines;
}

bool SameRequests(const std::vector<RecordedRequest>& a, const std::vector<RecordedRequest>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].method != b[i].method || a[i].target != b[i].target || a[i].headers != b[i].headers ||
        a[i].body != b[i].body)
      return false;
  }
  return true;
}

// The reference: the job's requests sent again in order on one kept handle;
// those before `timedFrom` are sent first and not timed.
bool RunRaw(const Job& job, const std::vector<RecordedRequest>& requests, Figures& figures,
            size_t timedFrom = 0) {
  Emulator emulator(job.tree, std::string("raw-") + (job.folder + 1));
  if (!emulator.Ready())
    return false;
  std::vector<std::vector<std::string>> headerLines;
  for (const RecordedRequest& request : requests)
    headerLines.push_back(SameHeaderLines(request));
  std::string body;
  double cpuBefore = CpuSeconds(RUSAGE_THREAD);
  double start = SteadySeconds();
  CURL* handle = OpenRawHandle(emulator.CaFile(), &body);
  bool ok = true;
  for (size_t i = 0; i < requests.size() && ok; ++i) {
    if (i == timedFrom && i > 0) {
      cpuBefore = CpuSeconds(RUSAGE_THREAD);
      start = SteadySeconds();
    }
    const RecordedRequest& request = requests[i];
    const std::string url = emulator.BaseUrl() + request.target;
    curl_slist* headers = nullptr;
    for (const std::string& line : headerLines[i])
      headers = curl_slist_append(headers, line.c_str());
    if (request.method == "POST") {
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
      curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    body.clear();
    ok = curl_easy_perform(handle) == CURLE_OK;
    curl_slist_free_all(headers);
  }
  curl_easy_cleanup(handle);
  figures.rawS = SteadySeconds() - start;
  figures.rawCpuS = CpuSeconds(RUSAGE_THREAD) - cpuBefore;
  if (!ok) {
    std::fprintf(stderr, "%s: a request of the reference failed\n", job.label);
    return false;
  }
  if (!emulator.Stop() || !SameRequests(emulator.Requests(), requests)) {
    std::fprintf(stderr, "%s: the reference did not send the job's requests\n", job.label);
    return false;
  }
  figures.rawEmulatorCpuS = emulator.CpuSeconds();
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void PrintLoad() {
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// The reference alone on a record of another run (QUILLMERE_BENCH_REPLAY).
int Replay(const char* recordFile, int pairs) {
  const std::optional<std::vector<RecordedRequest>> record = ReadRequestRecord(recordFile);
  if (!record || record->empty() || std::getenv("QUILLMERE_BENCH_TREE") == nullptr) {
    std::fprintf(stderr, "%s: no record, or QUILLMERE_BENCH_TREE is not set\n", recordFile);
    return 1;
  }
  const size_t from = static_cast<size_t>(EnvCount("QUILLMERE_BENCH_REPLAY_FROM", 1)) - 1;
  const Job job{"replay", "/replay", nullptr, nullptr, std::getenv("QUILLMERE_BENCH_TREE")};
  std::printf("replay of %s: %zu requests, timed from request %zu; ", recordFile, record->size(),
              from + 1);
  PrintLoad();
  std::vector<double> seconds;
  for (int pair = 0; pair < pairs; ++pair) {
    Figures figures;
    if (!RunRaw(job, *record, figures, from))
      return 1;
    std::printf("raw %8.2fs  raw_cpu %7.2fs  emulator cpu %7.2fs\n", figures.rawS, figures.rawCpuS,
                figures.rawEmulatorCpuS);
    seconds.push_back(figures.rawS);
  }
  std::printf("median of %zu: raw %.2fs\n", seconds.size(), Median(seconds));
  PrintLoad();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("QUILLMERE_HOME", ScratchFolder().c_str(), 1);
  QApplication application(argc, argv);
  InitializeCurlOnce();
  QtDesktop desktop;
  ScopedDesktop installed(desktop);
  MainWindow window;
  window.show();
  BoxAnswerer answerer;
  application.installEventFilter(&answerer);
  auto* line = window.statusBar()->findChild<QLabel*>(QString::fromUtf16(u"状态条1:1"));

  const int pairs = EnvCount("QUILLMERE_BENCH_PAIRS", 3);
  if (const char* record = std::getenv("QUILLMERE_BENCH_REPLAY")) {
    const int failed = Replay(record, pairs);
    std::fflush(stdout);
    _exit(failed);
  }
  const char* only = std::getenv("QUILLMERE_BENCH_ONLY");  // a part of a job's label
  std::vector<Job> jobs = {
      {"mode B (asynchronous, the default)", "/top", kRenameAsyncRadio, nullptr, {}},
      {"mode B (synchronous)", "/sync", kRenameSyncRadio, nullptr, {}},
      {"delete by keyword (mode B)", "/del", kRenameAsyncRadio, ".txt", {}},
      {"archive", "/arc", nullptr, nullptr, {}}};
  for (Job& job : jobs)
    job.tree = TreeFile(job.folder);
  std::printf("%d files per job, %d pairs, user interface on %s; ", Items(), pairs,
              qPrintable(QGuiApplication::platformName()));
  if (const char* pinned = std::getenv("QUILLMERE_BENCH_EMULATOR_CPUS"); pinned && *pinned)
    std::printf("emulator on CPUs %s; ", pinned);
  PrintLoad();
  std::printf("%-36s %9s %9s %7s %8s %8s %8s %8s %8s %8s %6s\n", "job", "program", "raw", "ratio",
              "waits", "gui_cpu", "cpu", "raw_cpu", "emu_cpu", "emu_raw", "conn");
  int failures = 0;
  for (const Job& job : jobs) {
    if (only != nullptr && std::strstr(job.label, only) == nullptr)
      continue;
    std::vector<double> ratios;
    std::vector<double> floorRatios;
    std::vector<double> guiPer10000;
    std::vector<double> programs;
    std::vector<double> emulatorCpus;
    std::vector<double> rawEmulatorCpus;
    for (int pair = 0; pair < pairs; ++pair) {
      Figures figures;
      const std::vector<RecordedRequest>* sent = nullptr;
      Emulator emulator(job.tree, std::string("program-") + (job.folder + 1));
      if (!RunProgram(job, line, sent, emulator, figures) || sent->empty()) {
        std::fprintf(stderr, "%s: the job did not run against the emulator\n", job.label);
        ++failures;
        break;
      }
      const std::vector<RecordedRequest> requests = *sent;
      if (!RunRaw(job, requests, figures)) {
        ++failures;
        break;
      }
      std::printf("%-36s %8.2fs %8.2fs %7.3f %7.2fs %7.2fs %7.2fs %7.2fs %7.2fs %7.2fs %6.1f\n",
                  job.label, figures.programS, figures.rawS, figures.programS / figures.rawS,
                  figures.waitedS, figures.guiCpuS, figures.processCpuS, figures.rawCpuS,
                  figures.emulatorCpuS, figures.rawEmulatorCpuS, figures.connPer1000);
      std::printf(
          "  %zu requests; waits (wake-ups) per 1,000 requests: GUI thread %.1f, process %.1f; "
          "the status line ends on: %s\n",
          requests.size(), 1000.0 * static_cast<double>(figures.guiWaits) / requests.size(),
          1000.0 * static_cast<double>(figures.processWaits) / requests.size(),
          figures.lastStatus.c_str());
      programs.push_back(figures.programS);
      ratios.push_back(figures.programS / figures.rawS);
      floorRatios.push_back(figures.programS / (figures.rawS + figures.waitedS));
      guiPer10000.push_back(figures.guiCpuS * 10000.0 / Items());
      emulatorCpus.push_back(figures.emulatorCpuS);
      rawEmulatorCpus.push_back(figures.rawEmulatorCpuS);
    }
    if (!ratios.empty()) {
      std::printf(
          "  median of %zu: program %.2fs, program/raw %.3f, program/(raw + waits) %.3f, "
          "GUI thread %.3f s CPU per 10,000 files\n",
          ratios.size(), Median(programs), Median(ratios), Median(floorRatios),
          Median(guiPer10000));
      std::printf("  emulator CPU: %.2fs serving the program, %.2fs serving the reference\n",
                  Median(emulatorCpus), Median(rawEmulatorCpus));
    }
  }
  PrintLoad();
  std::fflush(stdout);
  // Threads of the program may still hold the shared objects: end as the
  // program ends.
  _exit(failures == 0 ? 0 : 1);
}
