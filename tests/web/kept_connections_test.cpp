// Connections kept between requests, on both back ends: a thread's requests to
// the service share one connection; a connection the service closed while it
// was idle costs one reconnect; a request written into a kept connection that
// then ends without a reply is reported sent and never sent a second time; a
// change of the trusted CA file's content is never served by a connection
// verified under the old content; each thread keeps its own connection.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "fakeservice/fake_service.h"
#include "platform/fake_clock.h"
#include "platform/shared_trust_store.h"
#include "support/emulator_fixture.h"
#include "support/scratch_folder.h"
#include "web/http_request.h"
#include "web/service_config.h"

namespace {

struct Backend {
  const char* name;
  int useCurl;
};

void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

class KeptConnectionsTest : public EmulatorFixture<::testing::TestWithParam<Backend>> {
 protected:
  static void SetUpTestSuite() {
    EmulatorFixture::SetUpTestSuite();
    LoadServiceConfig();
  }
  void SetUp() override {
    ASSERT_NE(s_service, nullptr);
    g_useCurl = GetParam().useCurl;
    s_service->ClearHook();
    s_service->ClearRequests();
    // What earlier tests left kept is closed, so every count starts from none.
    s_service->CloseIdleConnections();
  }
  void TearDown() override {
    EmulatorFixture::TearDown();
    s_service->CloseKeptAt(0);
    g_useCurl = 0;
  }

  struct Result {
    int status = -1;
    bool sent = false;
    std::string body;
  };
  static Result Send(const std::string& target, int method = kHttpGet) {
    Result result;
    result.body = SendHttpRequest(s_service->BaseUrl() + target,
                                  {.method = method,
                                   .body = method == kHttpPost ? "filelist=%5B%5D" : "",
                                   .status = &result.status,
                                   .requestSent = &result.sent});
    return result;
  }
  static void AnswerEverything() {
    s_service->SetHook([](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (request.Path() == "/api/moved") {
        return FakeReply::Redirect(302, "/api/x");
      }
      return FakeReply::Json("{\"errno\":0}");
    });
  }
};

TEST_P(KeptConnectionsTest, AThreadsRequestsShareOneConnection) {
  AnswerEverything();
  const int before = s_service->Connections();
  const struct {
    const char* target;
    int method;
  } requests[] = {{"/api/a", kHttpGet},  {"/api/b", kHttpPost}, {"/api/moved", kHttpGet},
                  {"/api/c", kHttpPost}, {"/api/d", kHttpGet},  {"/api/moved", kHttpPost}};
  for (const auto& request : requests) {
    SCOPED_TRACE(request.target);
    const Result result = Send(request.target, request.method);
    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(result.sent);
  }
  EXPECT_EQ(s_service->Connections() - before, 1);
  const std::vector<RecordedRequest> recorded = s_service->Requests();
  ASSERT_EQ(recorded.size(), 8u);  // both redirects followed
  for (size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(recorded[i].onConnection, static_cast<int>(i) + 1);
  }
}

// A kept connection ended by the service, at each moment that differs. The
// request after the fault is answered: nothing stays broken.
TEST_P(KeptConnectionsTest, AKeptConnectionClosedByTheServiceCostsOneReconnect) {
  struct Row {
    const char* name;
    int method;
    std::function<void()> fault;
    int status;
    size_t recorded;  // requests the service acted on
    int received;     // requests that reached the service, read or not
  };
  const auto closeNextUnread = [] { s_service->CloseKeptAt(s_service->RequestsReceived() + 1); };
  const auto actThenClose = [] {
    s_service->SetHook([](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (request.Path() == "/api/x") {
        return FakeReply::Fault(ReplyFault::kCloseWithoutReply);
      }
      return FakeReply::Json("{\"errno\":0}");
    });
  };
  const Row rows[] = {
      {"closed while idle, a POST", kHttpPost, [] { s_service->CloseIdleConnections(); }, 200, 1,
       1},
      {"closed while idle, a GET", kHttpGet, [] { s_service->CloseIdleConnections(); }, 200, 1, 1},
      {"closed as a POST arrives", kHttpPost, closeNextUnread, 0, 0, 1},
      {"closed as a GET arrives", kHttpGet, closeNextUnread, 0, 0, 1},
      {"a POST acted on, closed before the answer", kHttpPost, actThenClose, 0, 1, 1},
      {"a GET acted on, closed before the answer", kHttpGet, actThenClose, 0, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AnswerEverything();
    ASSERT_EQ(Send("/api/warm").status, 200);  // the connection to be kept
    s_service->ClearRequests();
    const int received = s_service->RequestsReceived();
    const int connections = s_service->Connections();
    row.fault();
    const Result result = Send("/api/x", row.method);
    EXPECT_EQ(result.status, row.status);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(s_service->Requests().size(), row.recorded);
    EXPECT_EQ(s_service->RequestsReceived() - received, row.received);
    // The request went out on the kept connection; an answered one came on a
    // new one after the idle close.
    EXPECT_EQ(s_service->Connections() - connections, row.status == 200 ? 1 : 0)
        << "no connection is made for a resend";
    AnswerEverything();
    EXPECT_EQ(Send("/api/after").status, 200);
    EXPECT_EQ(s_service->Connections() - connections, 1);
  }
}

// A connection verified under one content of the extra CA file never serves a
// request once the content changed.
TEST_P(KeptConnectionsTest, ANewContentOfTheCaFileTakesANewConnection) {
  AnswerEverything();
  FakeClock clock;
  ScopedClock installed(clock);
  ScratchFolder folder;
  const std::string caCopy = (folder.Path() / "ca.pem").string();
  std::ostringstream pem;
  pem << std::ifstream(s_service->CaFile()).rdbuf();
  std::ofstream(caCopy) << pem.str();
  setenv("QUILLMERE_CA_FILE", caCopy.c_str(), 1);
  LoadServiceConfig();
  const int before = s_service->Connections();
  EXPECT_EQ(Send("/api/a").status, 200);
  EXPECT_EQ(Send("/api/b").status, 200);
  EXPECT_EQ(s_service->Connections() - before, 1);
  // The same authority twice: other bytes, the same trust.
  std::ofstream(caCopy, std::ios::trunc) << pem.str() << pem.str();
  std::filesystem::last_write_time(
      caCopy, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  // A new content is looked for once a second.
  clock.Advance(1000);
  EXPECT_EQ(Send("/api/c").status, 200);
  EXPECT_EQ(Send("/api/d").status, 200);
  EXPECT_EQ(s_service->Connections() - before, 2);
  setenv("QUILLMERE_CA_FILE", s_service->CaFile().c_str(), 1);
  LoadServiceConfig();
}

// The CA file is looked at on disk about once a second of the clock, not at
// every request; a new content is still picked up within that second.
TEST_P(KeptConnectionsTest, TheCaFileIsLookedAtOnceASecond) {
  AnswerEverything();
  FakeClock clock;
  ScopedClock installed(clock);
  ScratchFolder folder;
  const std::string caCopy = (folder.Path() / "ca.pem").string();
  std::ofstream(caCopy) << std::ifstream(s_service->CaFile()).rdbuf();
  setenv("QUILLMERE_CA_FILE", caCopy.c_str(), 1);
  LoadServiceConfig();
  const std::uint64_t before = TrustFileLookUps();
  // 1,000 requests over ten seconds of the clock.
  int answered = 0;
  for (int i = 0; i < 1000; ++i) {
    answered += Send("/api/x", i % 2 == 0 ? kHttpGet : kHttpPost).status == 200 ? 1 : 0;
    clock.Advance(10);
  }
  EXPECT_EQ(answered, 1000);
  EXPECT_LE(TrustFileLookUps() - before, 11u);
  // Not a certificate any more: refused once the second is over.
  std::ofstream(caCopy, std::ios::trunc) << "not a certificate\n";
  std::filesystem::last_write_time(
      caCopy, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  clock.Advance(1000);
  EXPECT_NE(Send("/api/y").status, 200);
  setenv("QUILLMERE_CA_FILE", s_service->CaFile().c_str(), 1);
  LoadServiceConfig();
}

TEST_P(KeptConnectionsTest, EachThreadKeepsItsOwnConnection) {
  AnswerEverything();
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  const int before = s_service->Connections();
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        answered += Send("/api/x", i % 2 == 0 ? kHttpGet : kHttpPost).status == 200 ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(answered.load(), kThreads * kEach);
  EXPECT_EQ(s_service->Connections() - before, kThreads);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, KeptConnectionsTest,
                         ::testing::Values(Backend{"RequestObject", 0}, Backend{"Curl", 1}),
                         [](const ::testing::TestParamInfo<Backend>& backend) {
                           return std::string(backend.param.name);
                         });

}  // namespace
