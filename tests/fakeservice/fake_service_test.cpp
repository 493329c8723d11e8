// The emulator's transport: what it records, the replies and faults it serves,
// and its certificates, seen through an ordinary libcurl client.

#include "fakeservice/fake_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fakeservice/test_client.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

class FakeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_service.Start(&error)) << error;
  }

  ClientRequest To(const std::string& target) {
    ClientRequest request;
    request.url = m_service.BaseUrl() + target;
    request.caFile = m_service.CaFile();
    return request;
  }

  FakeService m_service;
};

// Target and body are chosen so decoded and raw values differ: QueryValue turns "%2F+x" into "/
// x", while RawQueryValue keeps "QUJD+/=" exactly as sent, plus sign included. The empty "Accept:"
// line makes libcurl leave out its own Accept header, so Accept is absent from the recorded names
// and Header("Accept") is nullopt.
TEST_F(FakeServiceTest, RecordsHeadersInOrderWithCaseTargetAndBody) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest request = To("/api/list?b=2&a=%2F+x&logid=QUJD+/=");
  request.method = "POST";
  request.headers = {"zeta: 1", "User-Agent: UA", "Accept:", "accept-LANGUAGE: zh-cn",
                     "Content-Type: application/x-www-form-urlencoded"};
  request.body = "path=%E4%B8%AD&x=1";
  const ClientReply reply = Fetch(request);
  ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
  EXPECT_EQ(reply.status, 200);

  const std::vector<RecordedRequest> requests = m_service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& got = requests[0];
  EXPECT_TRUE(got.tls);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, "/api/list?b=2&a=%2F+x&logid=QUJD+/=");
  EXPECT_EQ(got.Path(), "/api/list");
  EXPECT_EQ(got.QueryValue("a"), "/ x");
  EXPECT_EQ(got.RawQueryValue("logid"), "QUJD+/=");
  // FormValue percent-decodes the form body, so the three escaped bytes come back as the bytes of
  // the u8 literal; the cast is needed because a u8 literal is not a plain char array in C++20.
  EXPECT_EQ(got.FormValue("path"), reinterpret_cast<const char*>(u8"中"));
  EXPECT_EQ(got.body, "path=%E4%B8%AD&x=1");
  // Names are kept as they arrived, in their order and spelling, including the Host and
  // Content-Length headers libcurl adds itself.
  EXPECT_THAT(got.HeaderNames(), ElementsAre("Host", "zeta", "User-Agent", "accept-LANGUAGE",
                                             "Content-Type", "Content-Length"));
  // Lookup ignores case: "ACCEPT-language" finds the header sent as "accept-LANGUAGE".
  EXPECT_EQ(got.Header("ACCEPT-language"), "zh-cn");
  EXPECT_EQ(got.Header("Accept"), std::nullopt);
  EXPECT_THAT(m_service.Failures(), IsEmpty());

  m_service.ClearRequests();
  EXPECT_THAT(m_service.Requests(), IsEmpty());
}

// Three cookie headers, two spelled "Set-Cookie" and one "set-cookie", must reach the client as
// three separate lines in hook order; merging by name or sorting would break the HasSubstr check
// below.
TEST_F(FakeServiceTest, HookRepliesKeepHeaderOrderAndRepeatedSetCookie) {
  m_service.SetHook([](const RecordedRequest&) {
    FakeReply reply = FakeReply::Html("<p>hi</p>");
    reply.headers.emplace_back("Set-Cookie", "BDUSS=b1; path=/; HttpOnly");
    reply.headers.emplace_back("set-cookie", "STOKEN=s1; path=/");
    reply.headers.emplace_back("Set-Cookie", "BAIDUID=x:FG=1; path=/");
    return std::optional<FakeReply>(reply);
  });
  const ClientReply reply = Fetch(To("/"));
  ASSERT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.body, "<p>hi</p>");
  EXPECT_THAT(reply.head, HasSubstr("Set-Cookie: BDUSS=b1; path=/; HttpOnly\r\n"
                                    "set-cookie: STOKEN=s1; path=/\r\n"
                                    "Set-Cookie: BAIDUID=x:FG=1; path=/\r\n"));
}

// Each row pairs a reply or fault with the libcurl result the client sees. Status is 0 where no
// status line arrived, and an empty headHolds matches any head.
TEST_F(FakeServiceTest, FaultsReachTheClientAsTheirTransportErrors) {
  struct Row {
    const char* name;
    FakeReply reply;
    CURLcode code;
    long status;
    const char* headHolds;
  };
  // The JSON text is 11 bytes, which is why the head still announces "Content-Length: 11" although
  // the connection drops before the body.
  FakeReply dropped = FakeReply::Json(R"({"errno":0})");
  dropped.fault = ReplyFault::kDropAfterHeaders;
  const Row rows[] = {
      {"close without a byte", FakeReply::Fault(ReplyFault::kCloseWithoutReply), CURLE_GOT_NOTHING,
       0, ""},
      {"reset", FakeReply::Fault(ReplyFault::kResetConnection), CURLE_RECV_ERROR, 0, ""},
      {"drop after headers", dropped, CURLE_PARTIAL_FILE, 200, "Content-Length: 11\r\n"},
      {"empty 200", FakeReply::Json(""), CURLE_OK, 200, "Content-Length: 0\r\n"},
      {"redirect", FakeReply::Redirect(302, "/login?x=1"), CURLE_OK, 302,
       "HTTP/1.1 302 Found\r\nLocation: /login?x=1\r\n"},
      {"html error", FakeReply::Html("<title>502</title>", 502), CURLE_OK, 502, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Capturing the row by reference is sound here because the hook is replaced in the next
    // iteration, before the row goes out of scope.
    m_service.SetHook([&row](const RecordedRequest&) { return std::optional(row.reply); });
    const ClientReply reply = Fetch(To("/x"));
    EXPECT_EQ(reply.code, row.code) << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.status, row.status);
    EXPECT_THAT(reply.head, HasSubstr(row.headHolds));
  }
}

// The reply is held for a day: should it keep the server from stopping, the
// stop never returns and the test run's time-out ends the test.
TEST_F(FakeServiceTest, SlowReplyEndsWhenTheClientGivesUp) {
  // 86400000 ms is 24 hours, far beyond any test's run time.
  constexpr long kDayMs = 86400000;
  m_service.SetHook([](const RecordedRequest&) {
    return std::optional(FakeReply::Slow(kDayMs, FakeReply::Json("{}")));
  });
  ClientRequest request = To("/slow");
  // The client gives up after 50 ms. Stop must then return even though the hook's reply is still
  // held back.
  request.timeoutMs = 50;
  EXPECT_EQ(Fetch(request).code, CURLE_OPERATION_TIMEDOUT);
  m_service.Stop();
}

// An outage planned from the third request on: two requests are served, then
// every connection, over TLS or plain, is reset before its request is read,
// until the outage's minute has passed on the service's clock.
TEST_F(FakeServiceTest, AnOutageRefusesConnectionsUntilItsTimeHasPassed) {
  // The service reads time from this injected clock rather than the wall clock. It is atomic
  // because the test writes it while the service reads it.
  std::atomic<std::int64_t> now{5000};
  m_service.SetClock([&now] { return now.load(); });
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  // From the third request on, for 60000 ms. The third request comes at 6000, so connections are
  // refused up to 65999 and served again from 66000.
  m_service.PlanOutage(3, 60000);
  ClientRequest plain = To("/plain");
  // The same port also speaks plain HTTP, so only the scheme changes; To still supplies the CA
  // file, which plain HTTP does not use.
  plain.url = "http://" + m_service.Host() + "/plain";
  struct Row {
    const char* name;
    ClientRequest request;
    std::int64_t at;  // the clock's time
    bool served;
  };
  const Row rows[] = {
      {"first", To("/one"), 5000, true},
      {"second: the outage begins after it", To("/two"), 6000, true},
      {"third, TLS", To("/three"), 6000, false},
      {"plain HTTP", plain, 20000, false},
      {"the last moment", To("/four"), 65999, false},
      {"the minute has passed", To("/five"), 66000, true},
      {"after it", plain, 70000, true},
  };
  // served is a size_t so it compares directly with Requests().size().
  size_t served = 0;
  int refused = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    now = row.at;
    const ClientReply reply = Fetch(row.request);
    served += row.served ? 1 : 0;
    refused += row.served ? 0 : 1;
    // Only success or failure is checked for each row, so a refused connection may fail with any
    // libcurl code.
    EXPECT_EQ(reply.code == CURLE_OK, row.served) << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.body, row.served ? "{}" : "");
    // Refused connections are neither recorded nor counted as received; only RefusedConnections
    // grows.
    EXPECT_EQ(m_service.Requests().size(), served);
    EXPECT_EQ(m_service.ReceivedRequests(), static_cast<int>(served));
    EXPECT_EQ(m_service.RefusedConnections(), refused);
  }
  EXPECT_THAT(m_service.Failures(), IsEmpty());

  // Planned without a time, it is no outage; planned from the next request, it starts at once.
  m_service.PlanOutage(1, 0);
  EXPECT_EQ(Fetch(To("/six")).code, CURLE_OK);
  m_service.PlanOutage(1, 1000);
  EXPECT_NE(Fetch(To("/seven")).code, CURLE_OK);
}

// No hook is set, so every request is unexpected: the client gets a 500, and a failure naming the
// method and the raw target is kept until ClearFailures.
TEST_F(FakeServiceTest, UnexpectedRequestGets500AndARecordedFailure) {
  const ClientReply reply = Fetch(To("/nowhere?a=1"));
  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 500);
  EXPECT_THAT(m_service.Failures(), ElementsAre("unexpected request: GET /nowhere?a=1"));
  m_service.ClearFailures();
  EXPECT_THAT(m_service.Failures(), IsEmpty());
}

// A chunked body is still read and recorded in its decoded form, with chunked set, but the reply
// is 400 and a failure is recorded.
TEST_F(FakeServiceTest, ChunkedBodyIsRecordedAndRefused) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest request = To("/api/create");
  request.method = "POST";
  request.headers = {"Transfer-Encoding: chunked"};
  request.body = "path=%2Fa";
  const ClientReply reply = Fetch(request);
  EXPECT_EQ(reply.status, 400);
  ASSERT_EQ(m_service.Requests().size(), 1u);
  EXPECT_TRUE(m_service.Requests()[0].chunked);
  EXPECT_EQ(m_service.Requests()[0].body, "path=%2Fa");
  EXPECT_THAT(m_service.Failures(), ElementsAre("chunked request body refused: POST /api/create"));
}

// With "Expect: 100-continue" libcurl waits for an interim reply before sending the body. The
// check is that all 200000 bytes arrive and are recorded.
TEST_F(FakeServiceTest, LargeBodyAfterExpectContinueArrivesWhole) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest request = To("/big");
  request.method = "POST";
  request.headers = {"Expect: 100-continue"};
  request.body = std::string(200000, 'a');
  EXPECT_EQ(Fetch(request).code, CURLE_OK);
  ASSERT_EQ(m_service.Requests().size(), 1u);
  EXPECT_EQ(m_service.Requests()[0].body.size(), 200000u);
}

// One port serves both plain HTTP and TLS, and the certificate must also verify for the name
// localhost. Requests are recorded in arrival order, so index 0 is the plain one.
TEST_F(FakeServiceTest, SamePortServesPlainHttpAndLocalhostName) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest plain;
  plain.url = "http://" + m_service.Host() + "/share/taskquery?taskid=1";
  EXPECT_EQ(Fetch(plain).status, 200);
  ClientRequest named = To("/");
  named.url = "https://localhost:" + std::to_string(m_service.Port()) + "/";
  EXPECT_EQ(Fetch(named).code, CURLE_OK);
  const std::vector<RecordedRequest> requests = m_service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].tls);
  EXPECT_TRUE(requests[1].tls);
}

// The limits are tested just past their edges: a 70 KiB header against 64 KiB, and a declared
// 16777217 bytes, one more than 16 MiB. Both rows get a 400 and one "malformed request" failure,
// and neither is recorded as a request.
TEST_F(FakeServiceTest, OversizedRequestsAreRefusedAndRecordedAsFailures) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  struct Row {
    const char* name;
    std::vector<std::string> headers;
  };
  const Row rows[] = {
      {"header block over 64 KiB", {"X-Big: " + std::string(70 * 1024, 'h')}},
      {"declared body over 16 MiB", {"Content-Length: 16777217"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_service.ClearFailures();
    ClientRequest request = To("/big");
    request.headers = row.headers;
    const ClientReply reply = Fetch(request);
    EXPECT_EQ(reply.status, 400);
    EXPECT_THAT(m_service.Failures(), ElementsAre("malformed request"));
  }
  EXPECT_THAT(m_service.Requests(), IsEmpty());
  m_service.ClearFailures();
}

// Eight threads each send five requests, 40 in all. Each thread uses its own path, so
// RequestsTo("/c3") finds exactly that thread's five.
TEST_F(FakeServiceTest, ConcurrentClientsAreAllRecorded) {
  m_service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  std::vector<std::thread> clients;
  std::atomic<int> answered{0};
  for (int client = 0; client < 8; ++client) {
    clients.emplace_back([&, client] {
      for (int i = 0; i < 5; ++i) {
        if (Fetch(To("/c" + std::to_string(client))).status == 200) {
          ++answered;
        }
      }
    });
  }
  for (std::thread& client : clients) {
    client.join();
  }
  EXPECT_EQ(answered, 40);
  EXPECT_EQ(m_service.Requests().size(), 40u);
  EXPECT_EQ(m_service.RequestsTo("/c3").size(), 5u);
}

// The server's certificate is not signed by the CA in CaFile, so the TLS handshake fails and no
// request is ever recorded.
TEST(FakeServiceCertificateTest, SelfSignedServerIsRefusedByTheTestCa) {
  FakeServiceOptions options;
  options.selfSignedCertificate = true;
  FakeService service(options);
  ASSERT_TRUE(service.Start());
  service.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest request;
  request.url = service.BaseUrl() + "/";
  request.caFile = service.CaFile();
  EXPECT_EQ(Fetch(request).code, CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_THAT(service.Requests(), IsEmpty());
}

// Each service makes its own CA, so the second service's CA cannot verify the first service's
// certificate.
TEST(FakeServiceCertificateTest, TwoServicesHaveDifferentCas) {
  FakeService first;
  FakeService second;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  EXPECT_NE(first.Port(), second.Port());
  first.SetHook([](const RecordedRequest&) { return FakeReply::Json("{}"); });
  ClientRequest request;
  request.url = first.BaseUrl() + "/";
  request.caFile = second.CaFile();
  EXPECT_EQ(Fetch(request).code, CURLE_PEER_FAILED_VERIFICATION);
}

// The delete request fails queryContains, so it is never picked and never counted. The rename's
// body, once percent-decoded, holds "/a/x.txt". With fromOccurrence 2 and times 2, picks 2 and 3
// are answered, and all five renames are counted.
TEST(FaultTableTest, WindowsPickTheNthRequestsOfTheirKind) {
  FaultTable table;
  FaultRule rule;
  rule.name = "second and third rename";
  rule.path = "/api/filemanager";
  rule.queryContains = "opera=rename";
  rule.textContains = "/a/x.txt";
  rule.fromOccurrence = 2;
  rule.times = 2;
  rule.reply = FakeReply::Json("busy");
  table.Add(rule);
  RecordedRequest rename;
  rename.method = "POST";
  rename.target = "/api/filemanager?opera=rename&async=2";
  rename.body = "filelist=%5B%7B%22path%22%3A%22%2Fa%2Fx.txt%22%7D%5D";
  RecordedRequest other = rename;
  other.target = "/api/filemanager?opera=delete";

  std::vector<bool> answered;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(table.Match(other).has_value());
    answered.push_back(table.Match(rename).has_value());
  }
  EXPECT_THAT(answered, ElementsAre(false, true, true, false, false));
  EXPECT_EQ(table.Picked("second and third rename"), 5);
  EXPECT_EQ(table.Picked("none"), -1);
}

// A complete head needs the blank line; without it the result is kNeedMore. Folded lines, lines
// without a colon and any protocol other than HTTP are malformed.
TEST(HttpWireTest, HeadParsing) {
  struct Row {
    const char* name;
    const char* head;
    HeadParse result;
  };
  const Row rows[] = {
      {"complete", "GET /a?b HTTP/1.1\r\nHost: x\r\nX:  y \r\n\r\n", HeadParse::kComplete},
      {"unfinished", "GET /a HTTP/1.1\r\nHost: x\r\n", HeadParse::kNeedMore},
      {"no version", "GET /a\r\n\r\n", HeadParse::kMalformed},
      {"folded line", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", HeadParse::kMalformed},
      {"no colon", "GET / HTTP/1.1\r\nAb\r\n\r\n", HeadParse::kMalformed},
      {"other protocol", "GET / SPDY/3\r\n\r\n", HeadParse::kMalformed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordedRequest request;
    EXPECT_EQ(ParseRequestHead(row.head, request), row.result);
  }
  RecordedRequest request;
  ASSERT_EQ(ParseRequestHead(rows[0].head, request), HeadParse::kComplete);
  // Header values are trimmed: "  y " is recorded as "y".
  EXPECT_THAT(request.headers, ElementsAre(Pair("Host", "x"), Pair("X", "y")));
}

TEST(HttpWireTest, PercentDecodingKeepsBadEscapes) {
  // "+" becomes a blank only when the second argument is true. Invalid escapes such as "%zz" and a
  // cut-off "%4" are kept literally.
  EXPECT_EQ(PercentDecode("a+b%2B%zz%4", true), "a b+%zz%4");
  EXPECT_EQ(PercentDecode("a+b", false), "a+b");
}

TEST(HttpWireTest, PercentEncodingSurvivesFormDecoding) {
  // Form values decode "+" as a blank, so every byte that means something in a
  // query or form must come out escaped.
  using namespace std::string_literals;
  // The s suffix makes the embedded \x00 part of the string instead of ending it. In the expected
  // encoding, "~", ".", "-" and "_" stay as they are, while a blank becomes %20 rather than "+".
  const std::string text = "a b+c&d=e/f%g~h.-_\x00\xB8\xC4"s;
  EXPECT_EQ(PercentEncode(text), "a%20b%2Bc%26d%3De%2Ff%25g~h.-_%00%B8%C4");
  EXPECT_EQ(PercentDecode(PercentEncode(text), true), text);
}

}  // namespace
