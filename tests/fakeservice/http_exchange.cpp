/*
 * Implements the pure wire helpers behind the HTTP emulator: parsing a request head and a chunked
 * body into a RecordedRequest, building a reply's status line and header block, deciding whether a
 * connection stays open, and percent and form encoding. The query and form accessors share one
 * path: SplitPairs cuts the text into raw pairs and FindPair returns the first exact-key match,
 * decoded or raw. Each FakeReply factory starts from a default reply and sets only the fields it
 * needs. Header names are matched without case through EqualsNoCase.
 */
#include "fakeservice/http_exchange.h"

#include <cctype>
#include <cstdlib>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    // The bytes are cast to unsigned char because std::tolower is undefined for negative char
    // values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Only blanks and tabs are stripped, not CR or LF. Header values pass through here after the
// colon.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  // A -1 lets PercentDecode keep a bad escape such as "%G1" as literal text.
  return -1;
}

std::string_view ReasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 414:
      return "Request-URI Too Large";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    // Unlisted codes still get a phrase, so 418 serializes as "HTTP/1.1 418 Status".
    default:
      return "Status";
  }
}

std::optional<std::string> FindPair(std::string_view text, std::string_view key, bool decode) {
  for (const auto& [name, value] : SplitPairs(text)) {
    // Keys match by exact case and the first match wins, so later duplicates are ignored. A key
    // written without "=" yields an empty string, not nullopt: in "a&b=2", key "a" gives "".
    if (name == key) {
      return decode ? PercentDecode(value, true) : value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string RecordedRequest::Path() const {
  // Without "?", find returns npos and substr(0, npos) keeps the whole target.
  return target.substr(0, target.find('?'));
}

std::string RecordedRequest::Query() const {
  const size_t mark = target.find('?');
  return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

std::optional<std::string> RecordedRequest::QueryValue(std::string_view key) const {
  return FindPair(Query(), key, true);
}

std::optional<std::string> RecordedRequest::RawQueryValue(std::string_view key) const {
  return FindPair(Query(), key, false);
}

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [headerName, value] : headers) {
    if (EqualsNoCase(headerName, name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) {
    names.push_back(header.first);
  }
  return names;
}

std::optional<std::string> RecordedRequest::FormValue(std::string_view key) const {
  // The body is split as pairs whatever its Content-Type says.
  return FindPair(body, key, true);
}

FakeReply FakeReply::Json(std::string body) {
  FakeReply reply;
  reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  reply.body = std::move(body);
  return reply;
}

FakeReply FakeReply::Html(std::string body, int status) {
  FakeReply reply;
  reply.status = status;
  reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  reply.body = std::move(body);
  return reply;
}

FakeReply FakeReply::Redirect(int status, std::string location) {
  FakeReply reply;
  reply.status = status;
  // The body stays empty, and the default withContentLength makes the head carry "Content-Length:
  // 0".
  reply.headers = {{"Location", std::move(location)}};
  return reply;
}

FakeReply FakeReply::Fault(ReplyFault fault) {
  FakeReply reply;
  reply.fault = fault;
  return reply;
}

FakeReply FakeReply::Slow(long delayMs, FakeReply reply) {
  // Only the delay changes; the wrapped reply's status, headers, body and fault are kept.
  reply.delayMs = delayMs;
  return reply;
}

HeadParse ParseRequestHead(std::string_view head, RecordedRequest& request) {
  const size_t lineEnd = head.find("\r\n");
  if (lineEnd == std::string_view::npos) {
    return HeadParse::kNeedMore;
  }
  const std::string_view line = head.substr(0, lineEnd);
  const size_t firstBlank = line.find(' ');
  const size_t lastBlank = line.rfind(' ');
  // The method ends at the first blank and the version begins after the last one, so "GET /a b
  // HTTP/1.1" yields the target "/a b". A line with a single blank, such as "GET /", has no
  // version.
  if (firstBlank == std::string_view::npos || firstBlank == lastBlank) {
    return HeadParse::kMalformed;
  }
  request.method = line.substr(0, firstBlank);
  request.target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
  request.version = line.substr(lastBlank + 1);
  // rfind with position 0 acts as a prefix test.
  if (request.version.rfind("HTTP/1.", 0) != 0 || request.target.empty()) {
    return HeadParse::kMalformed;
  }
  // Clearing the headers keeps a reused request from piling up headers from an earlier parse.
  request.headers.clear();
  size_t position = lineEnd + 2;
  while (true) {
    const size_t end = head.find("\r\n", position);
    if (end == std::string_view::npos) {
      return HeadParse::kNeedMore;
    }
    const std::string_view header = head.substr(position, end - position);
    position = end + 2;
    if (header.empty()) {
      // The first empty line ends the head; any bytes after it are ignored here.
      return HeadParse::kComplete;
    }
    const size_t colon = header.find(':');
    // A leading blank or tab marks a folded continuation line, and a colon at position 0 means an
    // empty name.
    if (colon == std::string_view::npos || colon == 0 || header.front() == ' ' ||
        header.front() == '\t') {
      return HeadParse::kMalformed;
    }
    request.headers.emplace_back(std::string(header.substr(0, colon)),
                                 std::string(Trim(header.substr(colon + 1))));
  }
}

bool DecodeChunkedBody(std::string_view raw, std::string& body, bool& malformed) {
  body.clear();
  malformed = false;
  size_t position = 0;
  while (true) {
    const size_t end = raw.find("\r\n", position);
    if (end == std::string_view::npos) {
      return false;
    }
    const std::string sizeText(raw.substr(position, end - position));
    char* stop = nullptr;
    const unsigned long size = std::strtoul(sizeText.c_str(), &stop, 16);
    // The empty check matters because strtoul("") returns 0, which would otherwise pass as the
    // final chunk. A ';' may start a chunk extension, so "1a;x=y" reads as 26.
    if (sizeText.empty() || (stop != nullptr && *stop != '\0' && *stop != ';')) {
      malformed = true;
      return false;
    }
    position = end + 2;
    if (size == 0) {
      // Trailers are not expected; the final chunk ends with one blank line.
      return raw.find("\r\n", position) != std::string_view::npos;
    }
    // This waits for the chunk's data plus the two bytes that end it, then skips past both. A
    // false result leaves a partial body, which the next call clears and decodes again from the
    // start.
    if (raw.size() < position + size + 2) {
      return false;
    }
    body.append(raw.substr(position, size));
    position += size + 2;
  }
}

bool KeepsConnection(const RecordedRequest& request, const FakeReply& reply) {
  const std::optional<std::string> connection = request.Header("Connection");
  bool replyCloses = false;
  for (const auto& [name, value] : reply.headers) {
    replyCloses = replyCloses || (EqualsNoCase(name, "Connection") && EqualsNoCase(value, "close"));
  }
  // Every condition must hold. HTTP/1.0 requests always close, and a reply without Content-Length
  // ends its body by closing.
  return request.version == "HTTP/1.1" && !(connection && EqualsNoCase(*connection, "close")) &&
         !replyCloses && reply.fault == ReplyFault::kNone && reply.withContentLength;
}

std::string SerializeReplyHead(const FakeReply& reply, bool keepOpen) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
  // A non-empty custom reason takes precedence over the table.
  head += reply.reason.empty() ? std::string(ReasonFor(reply.status)) : reply.reason;
  head += "\r\n";
  bool hasLength = false;
  for (const auto& [name, value] : reply.headers) {
    // If the caller already supplied Content-Length, a second one is not appended.
    hasLength = hasLength || EqualsNoCase(name, "Content-Length");
    head += name + ": " + value + "\r\n";
  }
  if (reply.withContentLength && !hasLength) {
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  }
  // Either way the head ends with the blank line, and a closing reply announces "Connection:
  // close" first.
  head += keepOpen ? "\r\n" : "Connection: close\r\n\r\n";
  return head;
}

void PrintTo(const RecordedRequest& request, std::ostream* out) {
  *out << request.method << " " << request.target << (request.tls ? "" : " (plain)");
  for (const auto& [name, value] : request.headers) {
    *out << "\n  " << name << ": " << value;
  }
  // Only the first 200 characters of the body are printed, to keep failure output short.
  if (!request.body.empty()) {
    *out << "\n  body: " << request.body.substr(0, 200);
  }
}

std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Each other byte becomes two uppercase hex digits: a space becomes "%20" and byte 0xE9
    // becomes "%E9".
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must exist: "%41" (size 3, i 0) decodes to "A", while a trailing "%4" stays
    // literal.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    // The plus rule applies only outside escapes, so "%2B" still decodes to "+".
    out += (plusIsBlank && c == '+') ? ' ' : c;
  }
  return out;
}

HeaderList SplitPairs(std::string_view text) {
  HeaderList pairs;
  size_t position = 0;
  // The empty test keeps "" from yielding a pair. Because empty pieces are skipped, "a=1&&b" gives
  // two pairs and a trailing "&" adds nothing.
  while (position <= text.size() && !text.empty()) {
    size_t end = text.find('&', position);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view pair = text.substr(position, end - position);
    const size_t equals = pair.find('=');
    if (!pair.empty()) {
      if (equals == std::string_view::npos) {
        pairs.emplace_back(std::string(pair), std::string());
      } else {
        pairs.emplace_back(std::string(pair.substr(0, equals)),
                           std::string(pair.substr(equals + 1)));
      }
    }
    // Once past the last piece, end + 1 exceeds the size and the loop stops.
    position = end + 1;
  }
  return pairs;
}
