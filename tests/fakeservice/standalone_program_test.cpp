// The standalone emulator program as a person runs it: it starts, prints the
// settings and the cookie text needed to reach it, serves its sample account
// with them, and ends cleanly on SIGTERM, taking its CA folder with it.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fakeservice/http_exchange.h"
#include "fakeservice/json_text.h"
#include "fakeservice/remote_tree.h"
#include "fakeservice/test_client.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Waits for output at most this many times 100 ms; the program prints its
// settings as soon as its listener runs.
constexpr int kOutputPolls = 300;

// The program running with its standard output in a pipe; killed and reaped
// when the test ends early.
class RunningProgram {
 public:
  explicit RunningProgram(std::vector<std::string> options = {}) {
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    options.insert(options.begin(), "quillmere-fakeservice");
    std::vector<char*> arguments;
    for (std::string& option : options) {
      arguments.push_back(option.data());
    }
    arguments.push_back(nullptr);
    if (posix_spawn(&m_pid, FAKESERVICE_PROGRAM, &actions, nullptr, arguments.data(), environ) !=
        0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
  }
  ~RunningProgram() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0) {
      close(m_output);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return m_pid > 0 && m_output >= 0; }

  // The output up to and including the first line holding `marker`; all
  // that came when the program ended or stayed silent too long.
  std::string ReadUntil(const std::string& marker) {
    for (int poll = 0; poll < kOutputPolls && m_text.find(marker) == std::string::npos; ++poll) {
      pollfd entry{m_output, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(m_output, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      m_text.append(buffer, static_cast<size_t>(got));
    }
    return m_text;
  }

  // Sends `signal` and returns the exit status, -1 when it did not exit normally.
  int StopWith(int signal) {
    kill(m_pid, signal);
    int status = 0;
    const pid_t reaped = waitpid(m_pid, &status, 0);
    m_pid = -1;
    return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_output = -1;
  std::string m_text;
};

// The text after `key` up to the end of its line; empty when absent.
std::string ValueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) {
    return {};
  }
  const size_t start = at + key.size();
  return text.substr(start, text.find('\n', start) - start);
}

// How to reach a running program, read from what it printed.
struct Reach {
  std::string host;
  std::string caFile;
  std::string cookie;
};

Reach ReachOf(const std::string& printed) {
  // The cookie text stands indented on the line after its heading.
  const size_t heading = printed.find("Cookie text of account");
  return {ValueAfter(printed, "export QUILLMERE_WEB_HOST="),
          ValueAfter(printed, "export QUILLMERE_CA_FILE="),
          heading == std::string::npos ? "" : ValueAfter(printed.substr(heading), "\n  ")};
}

// The body of the reply to `target` on the running program; a POST when
// `body` is given.
std::string Send(const Reach& reach, const std::string& target,
                 const std::optional<std::string>& body = std::nullopt) {
  ClientRequest request;
  request.url = "https://" + reach.host + target;
  request.caFile = reach.caFile;
  request.headers = {"Cookie: " + reach.cookie};
  if (body) {
    request.method = "POST";
    request.body = *body;
  }
  const ClientReply reply = Fetch(request);
  EXPECT_EQ(reply.code, CURLE_OK);
  return reply.body;
}

// The body of the listing of `encodedDir` (percent-encoded).
std::string Listing(const Reach& reach, const std::string& encodedDir) {
  return Send(reach, "/api/list?order=name&desc=0&page=1&num=100&dir=" + encodedDir);
}

TEST(StandaloneProgram, PrintsHowToReachItServesItsAccountAndStopsOnSigterm) {
  RunningProgram program;
  ASSERT_TRUE(program.Started());
  const std::string printed = program.ReadUntil("Requests:");
  const Reach reach = ReachOf(printed);
  ASSERT_THAT(reach.host, StartsWith("pan.quill.localhost:")) << printed;
  ASSERT_TRUE(std::filesystem::exists(reach.caFile)) << printed;
  EXPECT_THAT(printed, HasSubstr("export QUILLMERE_PASSPORT_HOST=passport.quill.localhost:"));
  EXPECT_THAT(reach.cookie, HasSubstr("BDUSS="));

  const std::string body = Listing(reach, "%2F");
  EXPECT_THAT(body, StartsWith("{\"errno\":0,\"list\":[{\"server_filename\":"));
  EXPECT_THAT(body, HasSubstr("\"path\":\"/docs\""));
  EXPECT_THAT(program.ReadUntil("GET /api/list"), HasSubstr("GET /api/list?order=name"));

  EXPECT_EQ(program.StopWith(SIGTERM), 0);
  EXPECT_FALSE(std::filesystem::exists(reach.caFile));
}

// A tree of one's own: the paths of a file (instead of the sample tree) and
// those added one by one, names with "%", "'", Hangul and an emoji included.
TEST(StandaloneProgram, ServesTheTreeItWasStartedWith) {
  const std::filesystem::path list =
      std::filesystem::temp_directory_path() / ("fakeservice-tree-" + std::to_string(getpid()));
  std::ofstream(list) << "/my folder/\r\n"
                      << "/my folder/100% it's.txt:2048\n"
                      << "\n"
                      << U8(u8"/한글/😀 note.txt\n") << "/a:b\n";
  RunningProgram program(
      {"--tree", list.string(), "--add", U8(u8"/added/하나/"), "--add", "/added/%41.txt"});
  ASSERT_TRUE(program.Started());
  const Reach reach = ReachOf(program.ReadUntil("Requests:"));
  std::filesystem::remove(list);
  ASSERT_FALSE(reach.host.empty());
  struct Row {
    const char* name;
    const char* encodedDir;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Row rows[] = {
      {"the root: the file's folders, the added one, a name with a colon, no sample",
       "%2F",
       {"/my folder", U8(u8"/한글"), "/added", "/a:b"},
       {"/docs"}},
      {"a folder of the file", "%2Fmy%20folder", {"/my folder/100% it's.txt"}, {}},
      {"Hangul and an emoji", "%2F%ED%95%9C%EA%B8%80", {U8(u8"/한글/😀 note.txt")}, {}},
      {"added paths", "%2Fadded", {U8(u8"/added/하나"), "/added/%41.txt"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string body = Listing(reach, row.encodedDir);
    for (const std::string& path : row.present) {
      EXPECT_THAT(body, HasSubstr("\"path\":" + JsonQuote(path))) << body;
    }
    for (const std::string& path : row.absent) {
      EXPECT_THAT(body, ::testing::Not(HasSubstr("\"path\":" + JsonQuote(path)))) << body;
    }
  }
  EXPECT_THAT(Listing(reach, "%2Fmy%20folder"), HasSubstr("\"size\":2048"));
  EXPECT_EQ(program.StopWith(SIGTERM), 0);
}

TEST(StandaloneProgram, ATreeFileThatCannotBeReadEndsItAtOnce) {
  RunningProgram program({"--tree", "/nonexistent/tree.txt"});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.StopWith(0), 2);  // signal 0: only waits for its exit
}

TEST(StandaloneProgram, HelpListsEveryOptionAndAWrongOptionIsRefused) {
  RunningProgram help({"--help"});
  ASSERT_TRUE(help.Started());
  const std::string text = help.ReadUntil("--help ");
  for (const char* option :
       {"--port N", "--numeric-uk", "--tree FILE", "--add PATH", "--strict", "--signed-out",
        "--task-delay N", "--lose-replies N", "--late-replies N", "--fail-tasks N", "--outage-at K",
        "--outage-seconds N", "--forget-tasks-at K", "--log-bodies", "--help"}) {
    EXPECT_THAT(text, HasSubstr("  " + std::string(option) + " ")) << text;
  }
  EXPECT_EQ(help.StopWith(0), 0);

  struct Row {
    const char* name;
    std::vector<std::string> options;
  };
  const Row rows[] = {
      {"unknown option", {"--verbose"}},
      {"delay without its count", {"--task-delay"}},
      {"delay that is no count", {"--task-delay", "-1"}},
      {"delay with trailing text", {"--task-delay", "3x"}},
      {"lost replies of every 0th operation", {"--lose-replies", "0"}},
      {"lost replies without their count", {"--lose-replies"}},
      {"late replies of every 0th operation", {"--late-replies", "0"}},
      {"failed tasks that are no count", {"--fail-tasks", "x"}},
      {"an outage without its length", {"--outage-at", "3"}},
      {"an outage without its start", {"--outage-seconds", "60"}},
      {"an outage at request 0", {"--outage-at", "0", "--outage-seconds", "60"}},
      {"tasks forgotten at request 0", {"--forget-tasks-at", "0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunningProgram refused(row.options);
    ASSERT_TRUE(refused.Started());
    EXPECT_EQ(refused.ReadUntil("Requests:"), "");
    EXPECT_EQ(refused.StopWith(0), 2);
  }
}

// Each option changes what the running program answers, and the body log
// shows what a request carried, names included.
TEST(StandaloneProgram, OptionsChangeItsAnswersAsTheHelpSays) {
  const std::string rename =
      "filelist=" +
      PercentEncode(U8(u8"[{\"path\":\"/readme.txt\",\"newname\":\"한 % it's.txt\"}]"));
  const std::string renameTarget = "/api/filemanager?opera=rename&async=0&bdstoken=wrong";
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string target;
    std::optional<std::string> body;
    std::string replyStart;
  };
  const Row rows[] = {
      {"signed in", {}, "/mbox/relation/getfollowlist?web=1", std::nullopt, "{\"errno\":0,"},
      {"signed out",
       {"--signed-out"},
       "/mbox/relation/getfollowlist?web=1",
       std::nullopt,
       "{\"errno\":-6,"},
      {"signed out, the listing still answers",
       {"--signed-out"},
       "/api/list?dir=%2F",
       std::nullopt,
       "{\"errno\":0,\"list\":["},
      {"a wrong bdstoken passes", {}, renameTarget, rename, "{\"errno\":0,\"info\":[{\"errno\":0,"},
      {"strict: a wrong bdstoken is refused", {"--strict"}, renameTarget, rename, "{\"errno\":-6,"},
      {"strict: a wrong logid is refused",
       {"--strict"},
       "/api/list?dir=%2F&logid=QUJD",
       std::nullopt,
       "{\"errno\":-6,"},
      {"strict: the root listing's empty logid passes",
       {"--strict"},
       "/api/list?dir=%2F&bdstoken=&logid=&clienttype=0",
       std::nullopt,
       "{\"errno\":0,"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunningProgram program(row.options);
    ASSERT_TRUE(program.Started());
    const Reach reach = ReachOf(program.ReadUntil("Requests:"));
    ASSERT_FALSE(reach.host.empty());
    EXPECT_THAT(Send(reach, row.target, row.body), StartsWith(row.replyStart));
    EXPECT_EQ(program.StopWith(SIGTERM), 0);
  }

  RunningProgram delayed({"--task-delay", "2", "--log-bodies"});
  ASSERT_TRUE(delayed.Started());
  const Reach reach = ReachOf(delayed.ReadUntil("Requests:"));
  ASSERT_FALSE(reach.host.empty());
  const std::string deleteBody = "filelist=%5B%22%2Fdocs%22%5D";
  EXPECT_THAT(Send(reach, "/api/filemanager?opera=delete&async=2", deleteBody),
              StartsWith("{\"errno\":0,\"info\":[],"));
  EXPECT_THAT(Listing(reach, "%2F"), HasSubstr("\"path\":\"/docs\""));
  EXPECT_THAT(Listing(reach, "%2F"), ::testing::Not(HasSubstr("\"path\":\"/docs\"")));
  Send(reach, "/api/filemanager?opera=rename&async=0", rename);
  const std::string log = delayed.ReadUntil("  decoded: filelist=[{");
  EXPECT_THAT(log, HasSubstr("POST /api/filemanager?opera=delete&async=2\n  body: " + deleteBody +
                             "\n  decoded: filelist=[\"/docs\"]\n"));
  EXPECT_THAT(log, HasSubstr(U8(u8"  decoded: filelist=[{\"path\":\"/readme.txt\","
                                "\"newname\":\"한 % it's.txt\"}]\n")));
  EXPECT_THAT(log, HasSubstr("GET /api/list?order=name&desc=0&page=1&num=100&dir=%2F\nGET"));
  EXPECT_EQ(delayed.StopWith(SIGTERM), 0);
}

// Every second file operation is done, and its connection closes without a
// reply; the other requests are answered as usual, and the end says how many
// replies were lost.
TEST(StandaloneProgram, LostRepliesComeAfterTheOperationWasDone) {
  RunningProgram program({"--lose-replies", "2"});
  ASSERT_TRUE(program.Started());
  const Reach reach = ReachOf(program.ReadUntil("Requests:"));
  ASSERT_FALSE(reach.host.empty());
  const auto rename = [&reach](const std::string& from, const std::string& to) {
    ClientRequest request;
    request.url = "https://" + reach.host + "/api/filemanager?opera=rename&async=0";
    request.caFile = reach.caFile;
    request.headers = {"Cookie: " + reach.cookie};
    request.method = "POST";
    request.body =
        "filelist=" + PercentEncode("[{\"path\":\"" + from + "\",\"newname\":\"" + to + "\"}]");
    return Fetch(request);
  };
  const ClientReply answered = rename("/readme.txt", "a.txt");
  EXPECT_EQ(answered.code, CURLE_OK);
  EXPECT_THAT(answered.body, StartsWith("{\"errno\":0,\"info\":[{\"errno\":0,"));
  const ClientReply lost = rename("/a.txt", "b.txt");
  EXPECT_NE(lost.code, CURLE_OK);
  EXPECT_EQ(lost.body, "");
  EXPECT_THAT(Listing(reach, "%2F"), HasSubstr("\"path\":\"/b.txt\""));
  EXPECT_THAT(rename("/a.txt", "c.txt").body, HasSubstr("\"errno\":-9,"));
  EXPECT_EQ(program.StopWith(SIGTERM), 0);
  EXPECT_THAT(program.ReadUntil("lost: 1\n"),
              HasSubstr("file operations: 3, done with their reply lost: 1\n"));
}

// The fault switches, each on a program of its own: what a client meets, what
// the service did meanwhile (the listing after it), and the lines the log and
// the end add.
TEST(StandaloneProgram, FaultSwitchesActAsTheHelpSays) {
  const std::string renameBody =
      "filelist=" + PercentEncode("[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]");
  const std::string failedTask = ",\"task_errno\":4,\"status\":\"failed\"}";
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string async;    // of the rename
    bool answered;        // the rename's reply reached the client
    bool polled;          // its task is queried, and answers failed without a list
    bool listed;          // the listing after it is served, showing the rename done
    std::string logLine;  // text the request log holds
    std::string endLine;  // text printed at the end ("": none)
  };
  // Request 1 is a listing, request 2 the rename, then its task query, then a listing.
  const Row rows[] = {
      {"late replies",
       {"--late-replies", "1"},
       "0",
       false,
       false,
       true,
       "POST /api/filemanager",
       "file operations: 1, done with their reply late: 1\n"},
      {"failed tasks", {"--fail-tasks", "1"}, "2", true, true, true, "GET /share/taskquery", ""},
      {"forgotten tasks",
       {"--forget-tasks-at", "3", "--task-delay", "9"},
       "2",
       true,
       true,
       true,
       "-- the service forgot its tasks, as after a restart\nGET /share/taskquery",
       ""},
      {"an outage from the rename on",
       {"--outage-at", "2", "--outage-seconds", "600"},
       "0",
       false,
       false,
       false,
       "-- from the next request on the service is unreachable for 600 s\n",
       "connections refused during the outage: 2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunningProgram program(row.options);
    ASSERT_TRUE(program.Started());
    const Reach reach = ReachOf(program.ReadUntil("Requests:"));
    ASSERT_FALSE(reach.host.empty());
    ClientRequest request;
    request.caFile = reach.caFile;
    request.headers = {"Cookie: " + reach.cookie};
    request.url = "https://" + reach.host + "/api/list?dir=%2F";
    EXPECT_THAT(Fetch(request).body, StartsWith("{\"errno\":0,"));
    request.url = "https://" + reach.host + "/api/filemanager?opera=rename&async=" + row.async;
    request.method = "POST";
    request.body = renameBody;
    // A reply held back comes after 120 s: five seconds tell it from one a
    // loaded machine is slow to give.
    request.timeoutMs = row.answered ? 30000 : 5000;
    const ClientReply renamed = Fetch(request);
    EXPECT_EQ(renamed.code == CURLE_OK, row.answered) << curl_easy_strerror(renamed.code);
    request.timeoutMs = 30000;
    request.method = "GET";
    request.body.clear();
    if (row.polled) {
      const size_t at = renamed.body.find("\"taskid\":");
      ASSERT_NE(at, std::string::npos) << renamed.body;
      request.url = "https://" + reach.host + "/share/taskquery?taskid=" +
                    renamed.body.substr(at + 9, renamed.body.find('}', at) - at - 9);
      const std::string polled = Fetch(request).body;
      EXPECT_THAT(polled, StartsWith("{\"errno\":0,\"request_id\":"));
      EXPECT_THAT(polled, ::testing::EndsWith(failedTask));
    }
    request.url = "https://" + reach.host + "/api/list?dir=%2F";
    const ClientReply listed = Fetch(request);
    EXPECT_EQ(listed.code == CURLE_OK, row.listed);
    if (row.listed) {
      EXPECT_THAT(listed.body, HasSubstr("\"path\":\"/r.txt\""));
    }
    EXPECT_THAT(program.ReadUntil(row.logLine), HasSubstr(row.logLine));
    EXPECT_EQ(program.StopWith(SIGTERM), 0);
    // Everything it printed, up to its end.
    EXPECT_THAT(program.ReadUntil("\n\x01"), HasSubstr(row.endLine));
  }
}

}  // namespace
