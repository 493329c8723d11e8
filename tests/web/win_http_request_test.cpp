// The request object stand-in: what it puts on the wire and what it keeps of
// the reply.

#include "platform/win_http_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fakeservice/fake_service.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A fresh FakeService is started for each test, and its default hook answers every request with
// the JSON body "ok". Each test drives one or more WinHttpRequest objects against that service and
// then reads back what the service recorded. TearDown fails the test if the service logged any
// failures of its own.
class WinHttpRequestTest : public ::testing::Test {
 protected:
  // The ASSERT stops the test when the service cannot start, and the streamed error says why. The
  // default hook gives tests that set no hook of their own a reply body of "ok" to check.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_service.Start(&error)) << error;
    m_service.SetHook([](const RecordedRequest&) { return std::optional(FakeReply::Json("ok")); });
  }
  void TearDown() override { EXPECT_THAT(m_service.Failures(), IsEmpty()); }
  // The service's CA file is handed to the request before Open, so a TLS connection to the
  // service's base URL can succeed. The target is appended to that URL, and the result is whatever
  // Open returns.
  bool OpenTo(WinHttpRequest& request, const std::string& verb, const std::string& target) {
    request.SetExtraCaFile(m_service.CaFile());
    return request.Open(verb, m_service.BaseUrl() + target);
  }
  // The size expectation fails when anything other than one request was recorded. If nothing was
  // recorded, a default RecordedRequest is returned, so the checks that follow fail instead of
  // indexing an empty vector.
  RecordedRequest OnlyRequest() {
    std::vector<RecordedRequest> requests = m_service.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest() : requests[0];
  }
  FakeService m_service;
};

TEST_F(WinHttpRequestTest, KeepsOnlyTheFinalRepliesHeadersAndStatus) {
  // /a answers with a 301 to /b, so one Send yields two replies, each carrying its own marker
  // header.
  m_service.SetHook([](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/a") {
      FakeReply reply = FakeReply::Redirect(301, "/b");
      reply.headers.emplace_back("X-First", "1");
      return reply;
    }
    FakeReply reply = FakeReply::Html("b");
    reply.headers.emplace_back("X-Final", "2");
    return reply;
  });
  WinHttpRequest request;
  ASSERT_TRUE(OpenTo(request, "GET", "/a"));
  ASSERT_TRUE(request.Send()) << request.LastError();
  EXPECT_EQ(request.Status(), 200);
  EXPECT_EQ(request.ResponseBody(), "b");
  // The expected form is one "Name: value\r\n" line per header of the final reply only. It has no
  // status line and no blank line at the end.
  const std::string& headers = request.GetAllResponseHeaders();
  EXPECT_THAT(headers, HasSubstr("X-Final: 2\r\n"));
  EXPECT_THAT(headers, Not(HasSubstr("X-First")));
  EXPECT_THAT(headers, Not(HasSubstr("HTTP/1.1")));
  EXPECT_THAT(headers, Not(HasSubstr("\r\n\r\n")));
}

TEST_F(WinHttpRequestTest, HeadersAreReplacedByNameRemovedWhenEmptyAndSentInFirstSetOrder) {
  WinHttpRequest request;
  ASSERT_TRUE(OpenTo(request, "GET", "/h"));
  // "b" replaces the value set under "B" while keeping B's first position. An empty value deletes
  // "Gone", and an empty name is refused.
  request.SetRequestHeader("B", "1");
  request.SetRequestHeader("A", "1");
  request.SetRequestHeader("b", "2");
  request.SetRequestHeader("Gone", "x");
  request.SetRequestHeader("Gone", "");
  EXPECT_FALSE(request.SetRequestHeader("", "x"));
  ASSERT_TRUE(request.Send()) << request.LastError();
  RecordedRequest got = OnlyRequest();
  // Host comes first, followed by the caller's headers in the order they were first set.
  EXPECT_THAT(got.HeaderNames(), ElementsAre("Host", "B", "A"));
  EXPECT_EQ(got.Header("B"), "2");
}

TEST_F(WinHttpRequestTest, VerbsBodiesAndLengthsOnTheWire) {
  struct Row {
    const char* name;
    std::string verb;
    std::string body;
    std::string contentLengthHeader;  // set by the caller; empty: none
    // nullopt means no Content-Length header must reach the wire.
    std::optional<std::string> sentLength;
    bool replyBody;
  };
  // The NUL in "a\0b" must still count toward a length of 3. A caller's length of 99 is replaced
  // by the body's real 4 bytes.
  const Row rows[] = {
      {"GET without body has no length", "GET", "", "", std::nullopt, true},
      {"POST with bytes", "POST", std::string("a\0b", 3), "", "3", true},
      {"POST without body states 0", "POST", "", "", "0", true},
      {"a wrong caller length is corrected", "POST", "abcd", "99", "4", true},
      {"DELETE without body", "DELETE", "", "", "0", true},
      {"PUT with body", "PUT", "xy", "", "2", true},
      {"HEAD has no reply body", "HEAD", "", "", std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Requests are cleared for each row, so OnlyRequest sees only this row's send.
    m_service.ClearRequests();
    WinHttpRequest request;
    ASSERT_TRUE(OpenTo(request, row.verb, "/v"));
    if (!row.contentLengthHeader.empty()) {
      request.SetRequestHeader("Content-Length", row.contentLengthHeader);
    }
    ASSERT_TRUE(request.Send(row.body)) << request.LastError();
    EXPECT_EQ(request.ResponseBody(), row.replyBody ? "ok" : "");
    RecordedRequest got = OnlyRequest();
    EXPECT_EQ(got.method, row.verb);
    EXPECT_EQ(got.body, row.body);
    // The body goes length-delimited, never chunked.
    EXPECT_FALSE(got.chunked);
    EXPECT_EQ(got.Header("Content-Length"), row.sentLength);
    // libcurl's own additions stay off: only what the caller set is sent.
    EXPECT_EQ(got.Header("Accept"), std::nullopt);
    EXPECT_EQ(got.Header("Content-Type"), std::nullopt);
    EXPECT_EQ(got.Header("Expect"), std::nullopt);
  }
}

// A signed-in session's cookie line runs to a few kilobytes: the header lines
// of such a request, past the room first kept for them, reach the service
// byte for byte, in the order set.
TEST_F(WinHttpRequestTest, HeaderLinesOfSeveralKilobytesReachTheServiceWhole) {
  struct Row {
    const char* name;
    std::string verb;
    size_t cookieBytes;
  };
  const Row rows[] = {
      {"short", "GET", 90},
      {"about the first room", "POST", 900},
      {"a real session's", "GET", 2200},
      {"four kilobytes", "POST", 4000},
      {"many kilobytes", "GET", 30000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string cookie;
    // Each pair is "K<i>=" followed by 40 letters, with odd j lowercased by adding 32. The loop
    // stops once the target is reached, so a cookie may exceed it. For example, 90 bytes gives 43,
    // then 88, then 133 bytes.
    for (int i = 0; cookie.size() < row.cookieBytes; ++i) {
      cookie += (i == 0 ? "" : "; ") + ("K" + std::to_string(i)) + "=";
      for (int j = 0; j < 40; ++j)
        cookie += static_cast<char>('A' + (i * 7 + j) % 26 + (j % 2 ? 32 : 0));
    }
    // The long Referer, the cookie and the 300-byte X-Last together push the header block past the
    // sizes listed in the rows.
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
         "Gecko) Chrome/120.0.0.0 Safari/537.36"},
        {"Referer", m_service.BaseUrl() + "/disk/home?from=" + std::string(200, 'r')},
        {"Cookie", cookie},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Accept-Language", "zh-CN,zh;q=0.9"},
        {"X-Last", std::string(300, 'z')},
    };
    m_service.ClearRequests();
    WinHttpRequest request;
    ASSERT_TRUE(OpenTo(request, row.verb, "/h"));
    for (const auto& [name, value] : headers)
      ASSERT_TRUE(request.SetRequestHeader(name, value));
    // Only a POST carries the "a=1" body, so only a POST gains a Content-Length header after the
    // caller's headers.
    ASSERT_TRUE(request.Send(row.verb == "POST" ? "a=1" : "")) << request.LastError();
    const RecordedRequest got = OnlyRequest();
    // The expected order is Host, then the caller's headers as set, then Content-Length for a
    // POST.
    std::vector<std::string> names = {"Host"};
    for (const auto& [name, value] : headers) {
      names.push_back(name);
      EXPECT_EQ(got.Header(name), value) << name;
    }
    if (row.verb == "POST")
      names.push_back("Content-Length");
    EXPECT_EQ(got.HeaderNames(), names);
  }
}

TEST_F(WinHttpRequestTest, ProxyCredentialsNeverReachTheServer) {
  WinHttpRequest request;
  ASSERT_TRUE(OpenTo(request, "GET", "/p"));
  // A Proxy-Authorization header set by the caller must not be among the headers the service
  // receives.
  request.SetRequestHeader("Proxy-Authorization", "Basic dTpw");
  ASSERT_TRUE(request.Send()) << request.LastError();
  EXPECT_EQ(OnlyRequest().Header("Proxy-Authorization"), std::nullopt);
}

TEST_F(WinHttpRequestTest, SendBeforeOpenFailsWithoutAReply) {
  WinHttpRequest request;
  // Before Open, setting a header and sending both fail, the status stays 0 and nothing reaches
  // the service.
  EXPECT_FALSE(request.SetRequestHeader("A", "1"));
  EXPECT_FALSE(request.Send("x"));
  EXPECT_EQ(request.Status(), 0);
  EXPECT_THAT(m_service.Requests(), IsEmpty());
  // Open given true as its third argument returns false.
  EXPECT_FALSE(request.Open("GET", m_service.BaseUrl() + "/", true));
}

}  // namespace
