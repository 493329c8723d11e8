// Whether a request may have reached the service, as each back end reports
// it: a reply lost, cut or later than the time-out after the request went out
// may have acted; a refused connection or a failed TLS handshake sent nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "fakeservice/fake_service.h"
#include "support/closed_port.h"
#include "support/emulator_fixture.h"
#include "web/http_request.h"
#include "web/http_request_internal.h"
#include "web/service_config.h"

namespace {

// A reply whose head promises a body that never comes.
FakeReply CutReply() {
  FakeReply reply = FakeReply::Json("{\"errno\":0}");
  reply.fault = ReplyFault::kDropAfterHeaders;
  return reply;
}

struct Backend {
  const char* name;
  int useCurl;
};

void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

class RequestSentTest : public EmulatorFixture<::testing::TestWithParam<Backend>> {
 protected:
  static void SetUpTestSuite() {
    EmulatorFixture::SetUpTestSuite();
    LoadServiceConfig();
  }
  void SetUp() override {
    ASSERT_NE(s_service, nullptr);
    g_useCurl = GetParam().useCurl;
    s_service->ClearRequests();
    s_service->ClearHook();
  }
  void TearDown() override {
    EmulatorFixture::TearDown();
    SetHttpSecondMsForTesting(1000);
    g_useCurl = 0;
  }
};

TEST_P(RequestSentTest, OnlyARequestThatWentOutMayHaveActed) {
  ClosedPort closed;
  ASSERT_NE(closed.Port(), 0);
  FakeServiceOptions strangerOptions;
  strangerOptions.selfSignedCertificate = true;
  FakeService stranger(strangerOptions);
  std::string error;
  ASSERT_TRUE(stranger.Start(&error)) << error;
  stranger.SetHook([](const RecordedRequest&) { return FakeReply::Json("{\"errno\":0}"); });

  struct Row {
    const char* name;
    std::function<std::string()> url;
    std::optional<FakeReply> reply;  // the emulator's answer
    int timeoutSeconds;
    bool sent;
    int status;
    size_t received;      // requests the emulator read
    bool outage = false;  // the emulator is in an outage
  };
  const Row rows[] = {
      {"answered", [] { return s_service->BaseUrl() + "/api/x"; }, FakeReply::Json("{\"errno\":0}"),
       0, true, 200, 1},
      {"done, connection closed without a reply", [] { return s_service->BaseUrl() + "/api/x"; },
       FakeReply::Fault(ReplyFault::kCloseWithoutReply), 0, true, 0, 1},
      {"reply cut after its head", [] { return s_service->BaseUrl() + "/api/x"; }, CutReply(), 0,
       true, 0, 1},
      {"reply later than the time-out", [] { return s_service->BaseUrl() + "/api/x"; },
       FakeReply::Slow(60000, FakeReply::Json("{\"errno\":0}")), 20, true, 0, 1},
      {"connection refused", [&] { return "https://127.0.0.1:" + std::to_string(closed.Port()); },
       std::nullopt, 0, false, 0, 0},
      {"TLS handshake refused: a certificate nobody trusts",
       [&] { return stranger.BaseUrl() + "/api/x"; }, std::nullopt, 0, false, 0, 0},
      {"the emulator in an outage: the connection reset as it was made",
       [] { return s_service->BaseUrl() + "/api/x"; }, std::nullopt, 0, false, 0, 0, true},
  };
  // A "second" of 100 ms: the late reply's time-out of two seconds still
  // leaves a loaded machine the time to connect and send, and the reply is
  // held until the program hangs up.
  SetHttpSecondMsForTesting(100);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    s_service->ClearRequests();
    s_service->SetClock([] { return std::int64_t{0}; });
    s_service->PlanOutage(1, row.outage ? 60000 : 0);
    if (row.reply) {
      const FakeReply reply = *row.reply;
      s_service->SetHook(
          [reply](const RecordedRequest&) { return std::optional<FakeReply>(reply); });
    }
    int status = -1;
    bool sent = !row.sent;
    SendHttpRequest(row.url(), {.method = kHttpPost,
                                .body = "filelist=%5B%5D",
                                .status = &status,
                                .timeoutSeconds = row.timeoutSeconds,
                                .requestSent = &sent});
    EXPECT_EQ(sent, row.sent);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(s_service->Requests().size(), row.received);
    EXPECT_TRUE(stranger.Requests().empty());
  }
  s_service->PlanOutage(1, 0);
  s_service->SetClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, RequestSentTest,
                         ::testing::Values(Backend{"RequestObject", 0}, Backend{"Curl", 1}),
                         [](const ::testing::TestParamInfo<Backend>& backend) {
                           return std::string(backend.param.name);
                         });

}  // namespace
