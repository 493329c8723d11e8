// quillmere-fakeservice: the service emulator as a program, so that a person
// can try Quillmere without an account of the real service. Serves the sample
// tree under one account, prints the settings to export and the cookie text
// to paste, logs each request, and runs until interrupted. --help lists the
// options (kHelp below).

#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakeservice/fake_service.h"
#include "fakeservice/fault_switches.h"
#include "fakeservice/request_record.h"
#include "fakeservice/starting_trees.h"

namespace {

// Certificate validity in days for a run by hand, used in place of the options' default of 2.
constexpr int kCertificateDays = 30;
const char* const kUserName = "demo*01";
// Every option listed here has a branch in main's parsing loop. This text is also printed after
// each usage error.
const char* const kHelp =
    "usage: quillmere-fakeservice [OPTION]...\n"
    "Runs a local emulator of the cloud-disk service with one account.\n"
    "\n"
    "  --port N          listen on port N (default: a free port)\n"
    "  --numeric-uk      the home page gives \"uk\" as a bare number and the user\n"
    "                    name \\u-escaped\n"
    "  --tree FILE       the account's tree is the paths in FILE (UTF-8, one a line:\n"
    "                    \"/a/\" a folder, \"/a/x.txt\" a file, \"/a/x.txt:1024\" a file\n"
    "                    of 1024 bytes) instead of the sample tree\n"
    "  --add PATH        one more path of that form; may be given several times\n"
    "  --strict          refuse as signed out (-6) a wrong bdstoken, a file operation\n"
    "                    or folder creation without one, and a non-empty logid that\n"
    "                    is not the Base64 of the BAIDUID cookie\n"
    "  --signed-out      the sign-in probe answers that the account is signed out\n"
    "                    (-6): its session keeps the user name but no bdstoken\n"
    "  --task-delay N    a file operation answered with a task takes effect only\n"
    "                    after N further requests; its task runs until then\n"
    "  --lose-replies N  every N-th file operation (rename, delete, copy, move) is\n"
    "                    done, then its connection closes without a reply, as when\n"
    "                    a reply is lost on its way back\n"
    "  --late-replies N  every N-th file operation is done, and its reply is held\n"
    "                    back 120 s, longer than Quillmere waits for any reply\n"
    "  --fail-tasks N    every N-th task a file operation is answered with does its\n"
    "                    work, then each query of it answers failed without a list:\n"
    "                    {\"errno\":0,...,\"task_errno\":4,\"status\":\"failed\"}\n"
    "  --outage-at K     with --outage-seconds: the service is unreachable from the\n"
    "                    K-th request on (the first is 1): each connection is reset\n"
    "                    as soon as it is made, before a request is read, and\n"
    "                    nothing is done; refused connections are not counted\n"
    "  --outage-seconds N  how long that outage lasts\n"
    "  --forget-tasks-at K  right before the K-th request, the service forgets every\n"
    "                    task it made, as after a restart: their work stays done,\n"
    "                    each query of one answers as for an unknown task (failed\n"
    "                    without a list); with --outage-at K it is a restart\n"
    "  --close-kept-at K the K-th request, or the first after it that comes on a kept\n"
    "                    connection, finds that connection closed: no reply and\n"
    "                    nothing done, as when the service closed the idle\n"
    "                    connection just as the request went out\n"
    "  --log-bodies      log each request's body (and its decoded form) too\n"
    "  --record FILE     at the end, write every request received (method, target,\n"
    "                    header lines, body) to FILE, for a program that sends the\n"
    "                    same requests again (bench/item_jobs_bench)\n"
    "  --help            show this help and exit\n";

// The text of a logged body with control bytes written as \xNN, so that a
// request cannot move the terminal's cursor or split a log line.
std::string Printable(const std::string& text) {
  // Worked example: ESC (0x1B) gives index 1 and index 11, so it is written as \x1B. Bytes from
  // 0x80 up pass through unchanged, which keeps UTF-8 text readable.
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The non-negative count in `text`, nullopt when it is not one.
std::optional<int> Count(const char* text) {
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  // Rejected inputs include "12x" (parsing stops early), "-3" (negative), "" and "+5" (nothing
  // parsed) and values too large for int (out of range).
  if (error != std::errc() || at != end || value < 0 || at == text) {
    return std::nullopt;
  }
  return value;
}

// When argv[i] is `option` and a count above 0 follows it: stores the count
// in `value`, steps `i` over it and returns true.
bool PositiveCount(char** argv, int& i, const char* option, int& value) {
  // argv[argc] is a null pointer, so the last argument finds no value here. A count of 0 or an
  // unreadable one returns false, and main then reports the option as unknown or incomplete.
  if (std::strcmp(argv[i], option) != 0 || argv[i + 1] == nullptr ||
      Count(argv[i + 1]).value_or(0) <= 0) {
    return false;
  }
  value = *Count(argv[++i]);
  return true;
}

// Adds every line of the file at `path` to `tree`; false when it cannot be read.
bool AddTreeFile(const char* path, RemoteTree& tree) {
  // Each line is handed to AddPathLine exactly as read.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    tree.AddPathLine(line);
  }
  // Reaching end of file also sets the fail state, so only a read error counts as failure.
  return !in.bad();
}

// The lines that tell, in the request log, where the outage ended and where
// the tasks were forgotten: both come right before the request that meets them.
void PrintFaultNotices(const FaultSwitches& faults, const FakeService& service) {
  // The hook runs after Answer has counted the request, so `received` is the number of the request
  // being logged. Requests refused by the outage are not counted, so the first one served after it
  // carries the outage's number.
  const int received = service.ReceivedRequests();
  if (faults.outageAtRequest > 0 && received == faults.outageAtRequest) {
    std::cout << "-- the outage is over; connections refused: " << service.RefusedConnections()
              << "\n";
  }
  if (faults.forgetTasksAtRequest > 0 && received == faults.forgetTasksAtRequest) {
    std::cout << "-- the service forgot its tasks, as after a restart\n";
  }
}

}  // namespace

// main parses the options, builds the account's tree, blocks the stop signals and starts the
// emulator. It then sets up the model, faults and logging hook, prints the settings and waits for
// a signal. After that it prints a summary and writes the record.
int main(int argc, char** argv) {
  FakeServiceOptions options;
  options.certificateDays = kCertificateDays;
  ModelOptions modelOptions;
  const char* treeFile = nullptr;
  std::vector<std::string> added;
  bool signedOut = false;
  bool logBodies = false;
  const char* recordFile = nullptr;
  FaultSwitches faults;
  int outageSeconds = 0;
  int closeKeptAt = 0;
  for (int i = 1; i < argc; ++i) {
    // Options that take a value require it to exist. Otherwise they fall through to the
    // unknown-or-incomplete error.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
      // atoi gives 0 for text that is not a number, so such a value also means a free port.
      options.port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--numeric-uk") == 0) {
      modelOptions.numericUkEscapedName = true;
    } else if (std::strcmp(argv[i], "--tree") == 0 && hasValue) {
      treeFile = argv[++i];
    } else if (std::strcmp(argv[i], "--add") == 0 && hasValue) {
      added.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--strict") == 0) {
      modelOptions.strictBdstoken = true;
      modelOptions.strictLogid = true;
    } else if (std::strcmp(argv[i], "--signed-out") == 0) {
      signedOut = true;
    } else if (std::strcmp(argv[i], "--task-delay") == 0 && hasValue && Count(argv[i + 1])) {
      modelOptions.taskDelayRequests = *Count(argv[++i]);
    } else if (PositiveCount(argv, i, "--lose-replies", faults.loseRepliesEvery) ||
               PositiveCount(argv, i, "--late-replies", faults.lateRepliesEvery) ||
               PositiveCount(argv, i, "--fail-tasks", faults.failedTaskEvery) ||
               PositiveCount(argv, i, "--outage-at", faults.outageAtRequest) ||
               PositiveCount(argv, i, "--outage-seconds", outageSeconds) ||
               PositiveCount(argv, i, "--forget-tasks-at", faults.forgetTasksAtRequest) ||
               PositiveCount(argv, i, "--close-kept-at", closeKeptAt)) {
    } else if (std::strcmp(argv[i], "--log-bodies") == 0) {
      logBodies = true;
    } else if (std::strcmp(argv[i], "--record") == 0 && hasValue) {
      recordFile = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << kHelp;
      return 0;
    } else {
      std::cerr << "quillmere-fakeservice: unknown or incomplete option " << argv[i] << "\n\n"
                << kHelp;
      return 2;
    }
  }
  // Worked example: --outage-seconds 60 gives 60000 ms.
  faults.outageMs = std::int64_t{1000} * outageSeconds;
  // Each of these two options is meaningless without the other, so giving only one is a usage
  // error.
  if ((faults.outageAtRequest > 0) != (outageSeconds > 0)) {
    std::cerr << "quillmere-fakeservice: --outage-at and --outage-seconds go together\n\n" << kHelp;
    return 2;
  }
  // --tree replaces the sample tree, and each --add is applied on top of whichever tree results.
  RemoteTree tree = treeFile != nullptr ? RemoteTree() : SampleTree();
  if (treeFile != nullptr && !AddTreeFile(treeFile, tree)) {
    std::cerr << "quillmere-fakeservice: cannot read " << treeFile << "\n";
    return 2;
  }
  for (const std::string& path : added) {
    tree.AddPathLine(path);
  }
  // Block the stop signals before any thread starts, so that every thread
  // inherits the mask and sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  FakeService service(options);
  std::string error;
  if (!service.Start(&error)) {
    std::cerr << "quillmere-fakeservice: " << error << "\n";
    return 1;
  }
  service.Model().SetOptions(modelOptions);
  service.Model().AddAccount(FakeAccount::Make(kUserName, std::move(tree)));
  if (signedOut) {
    // The sign-in probe's path is answered from the fault table with InvalidReply, so the
    // account's session is left untouched.
    FaultRule probe;
    probe.name = "signed out";
    probe.path = "/mbox/relation/getfollowlist";
    probe.reply = FakeReply::Json(InvalidReply());
    service.Faults().Add(probe);
  }
  ApplyFaultSwitches(faults, service);
  // The close sink and the hook both print from serving threads. One mutex keeps the lines of
  // different requests from interleaving.
  std::mutex printMutex;
  if (closeKeptAt > 0) {
    service.CloseKeptAt(closeKeptAt, {}, [&printMutex](int number, const std::string& target) {
      std::lock_guard lock(printMutex);
      std::cout << "request " << number << " (" << target
                << "): its kept connection closed, no reply" << std::endl;
    });
  }
  // The hook always returns nullopt, so it only logs, and the answers still come from the fault
  // table and the model. It can call service.ReceivedRequests because Answer invokes the hook
  // outside the service's lock.
  service.SetHook([&printMutex, logBodies, &faults,
                   &service](const RecordedRequest& request) -> std::optional<FakeReply> {
    std::lock_guard lock(printMutex);
    PrintFaultNotices(faults, service);
    std::cout << request.method << " " << request.target << (request.tls ? "" : " (plain)") << "\n";
    if (logBodies && !request.body.empty()) {
      const std::string decoded = PercentDecode(request.body, true);
      std::cout << "  body: " << Printable(request.body) << "\n";
      if (decoded != request.body) {
        std::cout << "  decoded: " << Printable(decoded) << "\n";
      }
    }
    // The notice is printed while logging the request just before the outage's number. With K = 1
    // the outage starts before any request, so there is nothing to log it with.
    if (faults.outageAtRequest > 1 && service.ReceivedRequests() + 1 == faults.outageAtRequest) {
      std::cout << "-- from the next request on the service is unreachable for "
                << faults.outageMs / 1000 << " s\n";
    }
    std::cout << std::flush;
    return std::nullopt;
  });

  // The sign-in windows keep the service's hosts apart, as the real service
  // does: named hosts under one parent, which resolve to loopback by themselves.
  const std::string host = service.Host();
  const std::string port = std::to_string(service.Port());
  std::cout << "Service emulator listening on " << service.BaseUrl() << "\n\n"
            << "Start Quillmere with:\n"
            << "  export QUILLMERE_WEB_HOST=pan.quill.localhost:" << port << "\n"
            << "  export QUILLMERE_PASSPORT_HOST=passport.quill.localhost:" << port << "\n"
            << "  export QUILLMERE_PORTAL_HOST=portal.quill.localhost:" << port << "\n"
            << "  export QUILLMERE_UPDATE_HOST=" << host << "\n"
            << "  export QUILLMERE_CA_FILE=" << service.CaFile() << "\n\n"
            << "Cookie text of account " << kUserName << " (send it as the Cookie header):\n"
            << "  " << service.Model().CookieText(kUserName) << "\n\n"
            << "Stop with Ctrl+C. Requests:" << std::endl;

  int received = 0;
  // sigwait blocks until SIGINT or SIGTERM arrives and stores the signal's number in `received`.
  sigwait(&stopSignals, &received);
  // Serving stops before the counts are read, so the summary figures no longer change.
  service.Stop();
  if (faults.loseRepliesEvery > 0) {
    const int operations = service.Faults().Picked(kLostRepliesRule);
    // Worked example: with 7 file operations matched and --lose-replies 3, the reply was lost for
    // 7 / 3 = 2 of them.
    std::cout << "file operations: " << operations
              << ", done with their reply lost: " << operations / faults.loseRepliesEvery << "\n";
  }
  if (faults.lateRepliesEvery > 0) {
    const int operations = service.Faults().Picked(kLateRepliesRule);
    std::cout << "file operations: " << operations
              << ", done with their reply late: " << operations / faults.lateRepliesEvery << "\n";
  }
  if (faults.outageAtRequest > 0) {
    std::cout << "connections refused during the outage: " << service.RefusedConnections() << "\n";
  }
  std::cout << "connections: " << service.Connections()
            << ", requests: " << service.RequestsReceived() << "\n";
  // The failures are printed to stdout and then cleared, so the destructor does not print them a
  // second time to stderr.
  for (const std::string& failure : service.Failures()) {
    std::cout << "unexpected: " << failure << "\n";
  }
  service.ClearFailures();
  // Only requests the service took are in this record. Those refused by the outage or closed
  // unread by CloseKeptAt are left out.
  if (recordFile != nullptr && !WriteRequestRecord(recordFile, service.Requests())) {
    std::cerr << "quillmere-fakeservice: cannot write " << recordFile << "\n";
    return 1;
  }
  std::cout << std::flush;
  return 0;
}
