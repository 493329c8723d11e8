// SendHttpRequest against the local service emulator, the same behaviour table
// run once per back end (request object and libcurl client).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/emulator_fixture.h"
#include "fakeservice/fake_service.h"
#include "web/http_request.h"
#include "web/http_request_internal.h"
#include "web/service_config.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// One parameter of the suite. The name labels each instance, and the flag is copied into
// g_useCurl, where nonzero selects the libcurl client and zero the request object.
struct Backend {
  const char* name;
  int useCurl;
};

// googletest calls this overload when it prints a parameter in a failure message, so the back end
// shows by its name rather than as raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

// The first 12 characters of the default header line are cut.
// FillsInTheDefaultLineAndCompletedValues compares the rest with the User-Agent header the service
// receives when the caller leaves the header string empty.
const std::string kDefaultUserAgent = std::string(kDefaultHttpHeaderLine).substr(12);

// The emulator in s_service is shared by every test of the suite. Its recorded requests, failures
// and hook therefore carry over from one test to the next unless SetUp wipes them.
class HttpBackendTest : public EmulatorFixture<::testing::TestWithParam<Backend>> {
 protected:
  // Runs once for the whole suite. The base's setup runs first; SetUp later asserts that the
  // shared service it leaves behind is there, and only then is the service configuration loaded.
  static void SetUpTestSuite() {
    EmulatorFixture::SetUpTestSuite();
    LoadServiceConfig();
  }
  // Chooses the back end for this test by writing the global flag. It then clears whatever an
  // earlier test left in the shared service, so requests, injected faults and hooks never leak
  // across tests or parameters.
  void SetUp() override {
    ASSERT_NE(s_service, nullptr);
    g_useCurl = GetParam().useCurl;
    s_service->ClearRequests();
    s_service->ClearFailures();
    s_service->ClearHook();
  }
  // Puts g_useCurl back to zero after the base teardown, so code that runs outside this suite
  // starts on the request object again.
  void TearDown() override {
    EmulatorFixture::TearDown();
    g_useCurl = 0;
  }
  // Decides which of a row's two expected columns applies to the current instance.
  bool Curl() const { return GetParam().useCurl != 0; }
  static std::string Url(const std::string& target) { return s_service->BaseUrl() + target; }
  // The reply is captured by value, and every request, whatever its path, is answered with a copy
  // of it until the hook is replaced or cleared.
  static void ReplyWith(FakeReply reply) {
    s_service->SetHook([reply](const RecordedRequest&) { return std::optional<FakeReply>(reply); });
  }
  // Expects exactly one recorded request. With none it returns a default RecordedRequest, so the
  // checks that follow fail instead of indexing an empty vector; with several it returns the first
  // after the failed expectation.
  static RecordedRequest OnlyRequest() {
    std::vector<RecordedRequest> requests = s_service->Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest() : requests[0];
  }
};

// Each row gives the received order of header names for each back end. The request object adds
// Referer and sends no Accept-Encoding; libcurl adds Accept-Encoding and no Referer.
TEST_P(HttpBackendTest, SendsHeadersInEachBackEndsOrder) {
  struct Row {
    const char* name;
    int method;
    std::string headers;
    std::string body;
    std::vector<std::string> winHttp;
    std::vector<std::string> curl;
  };
  const Row rows[] = {
      {"GET with the default header line",
       kHttpGet,
       "",
       "",
       {"Host", "Cookie", "User-Agent", "Accept", "Referer", "Accept-Language"},
       {"Host", "Accept-Encoding", "Cookie", "User-Agent", "Accept", "Accept-Language"}},
      {"POST with the default header line",
       kHttpPost,
       "",
       "x=1",
       {"Host", "Cookie", "User-Agent", "Accept", "Referer", "Accept-Language", "Content-Type",
        "Content-Length"},
       {"Host", "Accept-Encoding", "Cookie", "User-Agent", "Content-Type", "Accept",
        "Accept-Language", "Content-Length"}},
      {"caller's own line without a user agent",
       kHttpGet,
       "A: 1",
       "",
       {"Host", "Cookie", "A", "Accept", "Referer", "Accept-Language", "User-Agent"},
       {"Host", "Accept-Encoding", "Cookie", "A", "User-Agent", "Accept", "Accept-Language"}},
      {"lower-case names; keep-alive only dropped by the request object",
       kHttpGet,
       "accept: text/html\r\nconnection: keep-alive\r\nuser-agent: U",
       "",
       {"Host", "Cookie", "Accept", "User-Agent", "Referer", "Accept-Language"},
       {"Host", "Accept-Encoding", "Cookie", "accept", "connection", "user-agent",
        "Accept-Language"}},
      {"keep-alive in other letters is sent",
       kHttpGet,
       "User-Agent: U\r\nConnection: Keep-Alive",
       "",
       {"Host", "Cookie", "User-Agent", "Connection", "Accept", "Referer", "Accept-Language"},
       {"Host", "Accept-Encoding", "Cookie", "User-Agent", "Connection", "Accept",
        "Accept-Language"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row must see only its own request, or OnlyRequest would count the previous row's as
    // well.
    s_service->ClearRequests();
    ReplyWith(FakeReply::Json("{}"));
    std::string cookies = "a=1; b=2";
    // A copy is passed because SendHttpRequest writes the header string back: an empty one becomes
    // the default line.
    std::string headers = row.headers;
    int status = -1;
    std::string body = SendHttpRequest(Url("/h?q=1"), {.method = row.method,
                                                       .body = row.body,
                                                       .cookies = &cookies,
                                                       .headers = &headers,
                                                       .status = &status});
    EXPECT_EQ(body, "{}");
    EXPECT_EQ(status, 200);
    RecordedRequest got = OnlyRequest();
    EXPECT_EQ(got.version, "HTTP/1.1");
    EXPECT_EQ(got.method, row.method == kHttpPost ? "POST" : "GET");
    // ElementsAreArray checks the order as well as the names, which is the point of the table.
    EXPECT_THAT(got.HeaderNames(), ElementsAreArray(Curl() ? row.curl : row.winHttp));
    EXPECT_EQ(got.Header("Cookie"), "a=1; b=2");
    EXPECT_EQ(got.body, row.body);
    std::string expectedHeaders = row.headers.empty() ? kDefaultHttpHeaderLine : row.headers;
    // The libcurl client leaves a trailing CRLF on the line it writes back; the request object
    // leaves it without one.
    EXPECT_EQ(headers, Curl() ? expectedHeaders + "\r\n" : expectedHeaders);
  }
}

// No cookies pointer is given here, so no Cookie header is expected. The Referer becomes the
// request URL only on the request object, and Accept-Encoding gzip appears only with libcurl.
TEST_P(HttpBackendTest, FillsInTheDefaultLineAndCompletedValues) {
  ReplyWith(FakeReply::Json("{}"));
  std::string headers;
  SendHttpRequest(Url("/v"), {.method = kHttpPost, .body = "k=v", .headers = &headers});
  RecordedRequest got = OnlyRequest();
  EXPECT_EQ(got.Header("User-Agent"), kDefaultUserAgent);
  EXPECT_EQ(got.Header("Accept"), "*/*");
  EXPECT_EQ(got.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.Header("Content-Length"), "3");
  EXPECT_EQ(got.Header("Referer"), Curl() ? std::nullopt : std::optional(Url("/v")));
  EXPECT_EQ(got.Header("Accept-Encoding"),
            Curl() ? std::optional<std::string>("gzip") : std::nullopt);
  EXPECT_EQ(got.Header("Cookie"), std::nullopt);
}

// A POST with no body must declare Content-Length 0 on both back ends, rather than switching to
// chunked transfer.
TEST_P(HttpBackendTest, PostWithoutBodyStatesLengthZeroNeverChunked) {
  ReplyWith(FakeReply::Json("{}"));
  int status = 0;
  SendHttpRequest(Url("/empty"), {.method = kHttpPost, .status = &status});
  EXPECT_EQ(status, 200);
  RecordedRequest got = OnlyRequest();
  EXPECT_FALSE(got.chunked);
  EXPECT_EQ(got.Header("Transfer-Encoding"), std::nullopt);
  EXPECT_EQ(got.Header("Content-Length"), "0");
}

// Example, first row: the request object reports "a=1; b=", with attributes cut and the lower-case
// set-cookie ignored. libcurl drops the empty b= and merges the rest into the sent jar, giving
// "sid=old; x=1; a=1; c=3". The caller's cookie string is never changed by libcurl.
TEST_P(HttpBackendTest, ReceivedCookiesFollowEachBackEndsRules) {
  struct Row {
    const char* name;
    std::string cookies;
    std::vector<std::pair<std::string, std::string>> setCookies;
    // nullopt leaves merging at the back end's default. Only the merge row, on the request object,
    // rewrites the caller's string, to "sid=abc".
    std::optional<bool> merge;
    std::string winHttpReceived;
    std::string curlReceived;
    std::string winHttpCookiesAfter;
    std::string sentWinHttp;
    std::string sentCurl;
  };
  const Row rows[] = {
      {"attributes cut; empty value and lower-case name per back end",
       "sid=old; x=1",
       {{"Set-Cookie", "a=1; path=/"}, {"Set-Cookie", "b="}, {"set-cookie", "c=3"}},
       std::nullopt,
       "a=1; b=",
       "sid=old; x=1; a=1; c=3",
       "sid=old; x=1",
       "sid=old; x=1",
       "sid=old; x=1"},
      {"a reply cookie replaces the sent one",
       "sid=old; x=1",
       {{"Set-Cookie", "sid=abc; Path=/"}},
       std::nullopt,
       "sid=abc",
       "sid=abc; x=1",
       "sid=old; x=1",
       "sid=old; x=1",
       "sid=old; x=1"},
      {"merge asked: the request object merges too",
       "sid=old; x=1",
       {{"Set-Cookie", "sid=abc; Path=/"}, {"Set-Cookie", "x=deleted"}},
       true,
       "sid=abc",
       "sid=abc; x=deleted",
       "sid=abc",
       "sid=old; x=1",
       "sid=old; x=1"},
      {"an empty reply value removes the cookie from the jar",
       "a=1; b=2",
       {{"Set-Cookie", "a=; Max-Age=0"}},
       std::nullopt,
       "a=",
       "b=2",
       "a=1; b=2",
       "a=1; b=2",
       "a=1; b=2"},
      {"Cookie: prefix is removed by the request object only",
       "Cookie: a=1",
       {},
       std::nullopt,
       "",
       "Cookie: a=1",
       " a=1",
       "a=1",
       "Cookie: a=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    s_service->ClearRequests();
    FakeReply reply = FakeReply::Json("{}");
    for (const auto& header : row.setCookies) {
      reply.headers.push_back(header);
    }
    ReplyWith(reply);
    std::string cookies = row.cookies;
    // Seeded with "stale" so each row proves the call overwrites it, even when the result is
    // empty, as in the last row on the request object.
    std::string received = "stale";
    SendHttpRequest(Url("/c"),
                    {.cookies = &cookies, .receivedCookies = &received, .mergeCookies = row.merge});
    EXPECT_EQ(received, Curl() ? row.curlReceived : row.winHttpReceived);
    EXPECT_EQ(cookies, Curl() ? row.cookies : row.winHttpCookiesAfter);
    EXPECT_EQ(OnlyRequest().Header("Cookie"), Curl() ? row.sentCurl : row.sentWinHttp);
  }
}

// Traced with one unit set to 100 ms: a timeout of 2 allows 200 ms, so a 1200 ms delay goes
// unanswered. A timeout of 60 allows 6 s and outlasts 2500 ms. The value -3, like 0, falls back to
// the 1.5 s default.
TEST_P(HttpBackendTest, TimeOutRuleAgainstASlowReply) {
  // One "second" of the rule lasts 100 ms here, so the default is 1.5 s.
  // Every reply comes a second or more away from its limit, on either side,
  // since other programs may be loading the machine; one that must not be
  // answered is held until the program hangs up.
  SetHttpSecondMsForTesting(100);
  struct Row {
    const char* name;
    int timeoutSeconds;
    long delayMs;
    bool answered;
  };
  const Row rows[] = {
      {"left out: the default outlasts a short delay", 0, 100, true},
      {"left out: the default ends a longer delay", 0, 2500, false},
      {"below one second counts as left out", -3, 2500, false},
      {"two seconds end a delay the default would outlast", 2, 1200, false},
      {"sixty seconds outlast a delay the default would end", 60, 2500, true},
      {"-1 keeps the back end's own longer limits", -1, 2500, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReplyWith(FakeReply::Slow(row.delayMs, FakeReply::Json("{\"late\":1}")));
    int status = -1;
    std::string body =
        SendHttpRequest(Url("/slow"), {.status = &status, .timeoutSeconds = row.timeoutSeconds});
    // An unanswered request reports status 0 and an empty body, not a timeout code.
    EXPECT_EQ(status, row.answered ? 200 : 0);
    EXPECT_EQ(body, row.answered ? "{\"late\":1}" : "");
  }
  // Restores the real length of a second for the tests that follow. Every check in the loop is an
  // EXPECT, so this line is always reached.
  SetHttpSecondMsForTesting(1000);
}

TEST_P(HttpBackendTest, NoRedirectReturnsTheRedirectItself) {
  // Only /start redirects, and it sets the hop cookie on the 302 itself. Every other path, /final
  // included, gets the "final" body.
  s_service->SetHook([](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/start") {
      FakeReply reply = FakeReply::Redirect(302, "/final");
      reply.headers.emplace_back("Set-Cookie", "hop=1; path=/");
      return reply;
    }
    return FakeReply::Json("final");
  });
  struct Row {
    const char* name;
    bool noRedirect;
    int status;
    std::string body;
    size_t requests;
  };
  const Row rows[] = {
      {"followed by default", false, 200, "final", 2},
      {"returned with no-redirect", true, 302, "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    s_service->ClearRequests();
    std::string headers;
    std::string received;
    std::string cookies;
    int status = 0;
    std::string body = SendHttpRequest(Url("/start"), {.cookies = &cookies,
                                                       .receivedCookies = &received,
                                                       .receivedHeaders = &headers,
                                                       .status = &status,
                                                       .noRedirect = row.noRedirect});
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(s_service->Requests().size(), row.requests);
    // Without following, both back ends hand back the 302's own headers and cookie, and its body
    // is empty.
    if (row.noRedirect) {
      EXPECT_THAT(headers, HasSubstr("Location: /final\r\n"));
      EXPECT_EQ(received, "hop=1");
    } else {
      EXPECT_EQ(body, row.body);
      // The request object shows the final reply only; the libcurl client
      // every reply of the transfer, and its jar keeps the redirect's cookie.
      if (Curl()) {
        EXPECT_THAT(headers, HasSubstr("Location: /final\r\n"));
        EXPECT_EQ(received, "hop=1");
      } else {
        EXPECT_THAT(headers, Not(HasSubstr("Location:")));
        EXPECT_EQ(received, "");
      }
    }
  }
}

// Each fault must leave status 0 and an empty body, whether the connection closed, was reset, or
// broke off after a valid header block.
TEST_P(HttpBackendTest, ARequestWithoutACompleteReplyGivesEmptyBodyAndStatusZero) {
  struct Row {
    const char* name;
    FakeReply reply;
  };
  FakeReply promised = FakeReply::Json("{\"errno\":0,\"list\":[]}");
  // The headers promise a JSON body, but the connection is dropped before any of it is sent.
  promised.fault = ReplyFault::kDropAfterHeaders;
  const Row rows[] = {
      {"closed without a reply", FakeReply::Fault(ReplyFault::kCloseWithoutReply)},
      {"connection reset", FakeReply::Fault(ReplyFault::kResetConnection)},
      {"head sent, body never came", promised},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReplyWith(row.reply);
    int status = -1;
    std::string received = "stale";
    std::string body =
        SendHttpRequest(Url("/gone"), {.receivedCookies = &received, .status = &status});
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, 0);
  }
}

TEST_P(HttpBackendTest, RepliesComeBackDecodedAsAsked) {
  // The reply body is sent deflate-encoded, and the test expects plain text back from
  // SendHttpRequest on both back ends.
  FakeReply reply = FakeReply::Json(
      std::string("\x78\x9C\xCB\x48\xCD\xC9\xC9\x57\xC8\x40\x90\x00\x3A\x2E\x06\x7D", 16));
  reply.headers.emplace_back("Content-Encoding", "deflate");
  ReplyWith(reply);
  std::string headers = "User-Agent: U\r\nAccept-Encoding: deflate, compress";
  std::string body = SendHttpRequest(Url("/z"), {.headers = &headers});
  EXPECT_EQ(body, "hello hello hello");
  // The caller asked for deflate and compress, but the header that reaches the service carries
  // only deflate.
  EXPECT_EQ(OnlyRequest().Header("Accept-Encoding"), "deflate");
}

TEST_P(HttpBackendTest, ProxyVariablesOfTheEnvironmentAreIgnoredAGivenProxyIsUsed) {
  ReplyWith(FakeReply::Json("{}"));
  // Both spellings point at a port with no listener. The request still succeeds, which shows the
  // environment is not consulted.
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
  int status = 0;
  std::string body = SendHttpRequest(Url("/p"), {.status = &status});
  // Cleared right after the call so that later tests run without the variables.
  unsetenv("https_proxy");
  unsetenv("HTTPS_PROXY");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "{}");

  // Port 9 (discard) on loopback has no listener: the request cannot pass.
  status = -1;
  body = SendHttpRequest(Url("/p"), {.status = &status, .proxy = "127.0.0.1:9"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(body, "");
}

// With PUT, the libcurl path still writes the default header line back, but it sends nothing.
// Body, status and received cookies stay as the caller left them, and the emulator records no
// request.
TEST_P(HttpBackendTest, CurlBackEndSendsOnlyGetAndPost) {
  ReplyWith(FakeReply::Json("{}"));
  std::string headers;
  std::string received = "untouched";
  int status = -7;
  std::string body = SendHttpRequest(
      Url("/m"),
      {.method = kHttpPut, .receivedCookies = &received, .headers = &headers, .status = &status});
  EXPECT_EQ(headers, kDefaultHttpHeaderLine);
  if (Curl()) {
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, -7);
    EXPECT_EQ(received, "untouched");
    EXPECT_THAT(s_service->Requests(), IsEmpty());
  } else {
    EXPECT_EQ(status, 200);
    EXPECT_EQ(OnlyRequest().method, "PUT");
  }
  s_service->ClearRequests();
  // The method code 9 is none of the named ones; the request object sends it as GET.
  SendHttpRequest(Url("/m"), {.method = 9});
  if (!Curl()) {
    EXPECT_EQ(OnlyRequest().method, "GET");
  }
}

TEST_P(HttpBackendTest, ACertificateNotFromTheTrustedCaIsRefused) {
  // A separate service with a self-signed certificate, leaving the shared emulator untouched.
  FakeService stranger(FakeServiceOptions{.selfSignedCertificate = true});
  std::string error;
  ASSERT_TRUE(stranger.Start(&error)) << error;
  stranger.SetHook([](const RecordedRequest&) { return std::optional(FakeReply::Json("{}")); });
  int status = -1;
  std::string body = SendHttpRequest(stranger.BaseUrl() + "/", {.status = &status});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(body, "");
  // The connection is refused before any request is recorded.
  EXPECT_THAT(stranger.Requests(), IsEmpty());
}

TEST_P(HttpBackendTest, ByteBodyReplacesTheTextBodyOnlyInTheRequestObject) {
  ReplyWith(FakeReply::Json("{}"));
  SendHttpRequest(Url("/b"),
                  {.method = kHttpPost, .body = "text=1", .byteBody = std::string("a\0b", 3)});
  // Only the request object sends byteBody in place of the text body. Its embedded NUL survives
  // because the length is given explicitly.
  EXPECT_EQ(OnlyRequest().body, Curl() ? "text=1" : std::string("a\0b", 3));
}

TEST_P(HttpBackendTest, ConcurrentCallsShareNothing) {
  // Each reply echoes the Cookie header as its body and sets echo to the path without its slash,
  // so any crossed state between threads shows up as a mismatch.
  s_service->SetHook([](const RecordedRequest& request) -> std::optional<FakeReply> {
    FakeReply reply = FakeReply::Json(request.Header("Cookie").value_or("none"));
    reply.headers.emplace_back("Set-Cookie", "echo=" + request.Path().substr(1) + "; path=/");
    return reply;
  });
  constexpr int kThreads = 8;
  constexpr int kRounds = 2;
  // Each thread writes only its own slot, so the vector needs no lock.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < kRounds; ++round) {
        std::string tag = std::to_string(t) + "-" + std::to_string(round);
        std::string cookies = "t=" + tag;
        std::string received;
        int status = 0;
        std::string body = SendHttpRequest(
            Url("/" + tag), {.cookies = &cookies, .receivedCookies = &received, .status = &status});
        std::string expectedReceived = "echo=" + tag;
        // body == cookies proves the Cookie header sent was this thread's own. find is used for
        // the received cookies because libcurl reports its whole jar, the sent t= cookie included.
        bool ok = status == 200 && body == cookies &&
                  received.find(expectedReceived) != std::string::npos;
        mismatches[t] += ok ? 0 : 1;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_THAT(mismatches, ::testing::Each(0));
  // Sixteen recorded requests (8 threads × 2 rounds) show that no call was lost or sent twice.
  EXPECT_EQ(s_service->Requests().size(), size_t{kThreads * kRounds});
}

// The generator names each instance by the Backend name, so tests run as .../RequestObject and
// .../Curl.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, HttpBackendTest,
                         ::testing::Values(Backend{"RequestObject", 0}, Backend{"Curl", 1}),
                         [](const ::testing::TestParamInfo<Backend>& backend) {
                           return std::string(backend.param.name);
                         });

}  // namespace
