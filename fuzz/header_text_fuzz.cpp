// The request's header text on its way to the wire and the reply's header
// block on its way back: completing and normalising the lines, reading names
// and values, the Set-Cookie pairs, and the character-aware searches and
// splits under them. Each is held against a plain form that walks every
// character and builds every piece, so the quick paths (byte searches that
// jump over ASCII runs, views instead of copies) give the very same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_arrays.h"
#include "foundation/text_search.h"
#include "platform/code_page_codec.h"
#include "support/fuzz_support.h"
#include "web/http_header_text.h"
#include "web/http_request.h"
#include "web/http_text_util.h"
#include "web/win_http_backend.h"

namespace {

// A lead byte counts as two bytes only when a second byte follows it, so a lead byte at the very
// end is walked as a one-byte character.
size_t PlainCharLength(std::string_view text, size_t i) {
  return IsCp936LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// `length` comes from PlainCharLength at the same position, so a one-byte character is blank only
// as an ASCII space and a two-byte one only as the pair 0xA1 0xA1; tabs and other bytes are never
// trimmed.
bool PlainBlankAt(std::string_view text, size_t pos, size_t length) {
  if (length == 1)
    return text[pos] == ' ';
  return static_cast<unsigned char>(text[pos]) == 0xA1 &&
         static_cast<unsigned char>(text[pos + 1]) == 0xA1;
}

// Keeps the span from the first non-blank character's start to the last one's end: for " ab "
// begin is 1 and end is 3, giving "ab". A text of blanks only, or an empty one, gives an empty
// string.
std::string PlainTrimBlanks(std::string_view text) {
  size_t begin = std::string_view::npos;
  size_t end = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = PlainCharLength(text, pos);
    if (!PlainBlankAt(text, pos, length)) {
      if (begin == std::string_view::npos)
        begin = pos;
      end = pos + length;
    }
    pos += length;
  }
  return begin == std::string_view::npos ? std::string()
                                         : std::string(text.substr(begin, end - begin));
}

// Folds ASCII letters only; bytes of 0x80 and above compare as they are.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Every character start from `from` on, compared without case.
size_t PlainFindNoCase(std::string_view text, std::string_view needle, size_t from = 0) {
  // The walk always starts at 0, so character starts are counted from the text's beginning;
  // positions before `from`, and second bytes of two-byte characters, are never match starts.
  for (size_t pos = 0; pos < text.size(); pos += PlainCharLength(text, pos)) {
    if (pos < from || text.size() - pos < needle.size())
      continue;
    bool same = true;
    for (size_t i = 0; same && i < needle.size(); ++i)
      same = Lower(text[pos + i]) == Lower(needle[i]);
    if (same)
      return pos;
  }
  // Reached with an empty needle only when no character starts at or after `from`: for "ab" with
  // `from` 2 the answer is 2, and a `from` past the end gives npos.
  return needle.empty() && from <= text.size() ? from : std::string::npos;
}

// The exact search's walk: character starts from `start` (1-based) on.
int PlainFindText(std::string_view text, std::string_view sought, int start) {
  // Unlike PlainFindNoCase, the walk starts at `first` itself, so a start in the middle of a
  // two-byte character shifts the boundaries it steps over.
  const size_t first = static_cast<size_t>(start < 1 ? 1 : start) - 1;
  if (first >= text.size())
    return -1;
  // An empty sought text gives 1 whatever `start` is, once `first` lies inside the text.
  if (sought.empty())
    return 1;
  for (size_t at = first; at + sought.size() <= text.size();
       at += IsCp936LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1) {
    if (text.compare(at, sought.size(), sought) == 0)
      return static_cast<int>(at) + 1;
  }
  return -1;
}

// Pieces come from successive exact hits. Empty pieces between separators are kept and only a
// final empty piece is dropped, so "a\r\n\r\nb\r\n" gives "a", "" and "b". An empty text gives no
// pieces.
std::vector<std::string> PlainSplitItems(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
  } else {
    const int length = static_cast<int>(text.size());
    int from = 1;
    for (int hit = PlainFindText(text, separator, from); hit >= 1 && from <= length;
         hit = PlainFindText(text, separator, from)) {
      pieces.emplace_back(text.substr(static_cast<size_t>(from) - 1, hit - from));
      from = hit + static_cast<int>(separator.size());
    }
    pieces.emplace_back(from <= length ? text.substr(static_cast<size_t>(from) - 1)
                                       : std::string_view());
  }
  if (pieces.back().empty())
    pieces.pop_back();
  return pieces;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0)
      joined += separator;
    joined += items[i];
  }
  return joined;
}

// Lines without a colon, blank ones included, are dropped; the kept lines are rejoined with CRLF
// and no trailing one.
std::string PlainNormalizeHeaderLines(const std::string& headerText) {
  std::vector<std::string> lines;
  for (const std::string& line : PlainSplitItems(headerText, "\r\n")) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    std::string name = line.substr(0, colon);
    // Only a lowercase ASCII letter at the name's start or after a hyphen is raised, so
    // "content-type" becomes "Content-Type" while other letters keep their case.
    for (size_t i = 0; i < name.size(); ++i) {
      if ((i == 0 || name[i - 1] == '-') && name[i] >= 'a' && name[i] <= 'z')
        name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    lines.push_back(name + line.substr(colon));
  }
  return Join(lines, "\r\n");
}

std::string PlainCompleteHeaders(const std::string& headerText, const std::string& url,
                                 int method) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Accept:", "Accept: */*"},
      {"Referer:", "Referer: " + url},
      {"Accept-Language:", "Accept-Language: zh-cn"},
      {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
      {"Content-Type:",
       method == kHttpPost ? "Content-Type: application/x-www-form-urlencoded" : ""},
  };
  std::string text = headerText;
  for (const auto& [tested, line] : rows) {
    // A default line is added unless its name and colon appear anywhere in the text, in any case;
    // for GET the Content-Type row is empty and is skipped. Each addition is preceded by CRLF, so
    // empty headers start with "\r\n".
    if (!line.empty() && PlainFindNoCase(text, tested) == std::string::npos)
      text += "\r\n" + line;
  }
  return text;
}

std::string PlainSetCookiePairs(const std::string& receivedHeaders) {
  std::string pairs;
  for (const std::string& line : PlainSplitItems(receivedHeaders, "\r\n")) {
    // The name before the first ": " must be exactly "Set-Cookie", case included.
    const size_t nameEnd = line.find(": ");
    if (nameEnd == std::string::npos || line.compare(0, nameEnd, "Set-Cookie") != 0)
      continue;
    std::string pair;
    if (line.find(';') != std::string::npos) {
      // The line starts with "Set-Cookie: ", so `start` is 11 and the pair runs to the first
      // semicolon: "Set-Cookie: a=1; path=/" gives " a=1", trimmed to "a=1".
      const size_t start = line.find("Set-Cookie:") + 11;
      const size_t end = line.find(';', start);
      pair = end == std::string::npos ? std::string() : line.substr(start, end - start);
    } else {
      pair = line;
      // Without a semicolon, every "Set-Cookie:" is cut, in any case. The search resumes at the
      // cut because erasing moves the rest back.
      for (size_t pos = PlainFindNoCase(pair, "Set-Cookie:"); pos != std::string::npos;
           pos = PlainFindNoCase(pair, "Set-Cookie:", pos)) {
        pair.erase(pos, 11);
      }
    }
    pairs += PlainTrimBlanks(pair) + "; ";
  }
  // Drops the "; " after the last pair, so two lines give "a=1; b=2".
  if (pairs.size() >= 2)
    pairs.resize(pairs.size() - 2);
  return pairs;
}

// npos prints as "none", so a failed check shows a readable position.
std::string Position(size_t position) {
  return position == std::string::npos ? "none" : std::to_string(position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four fields come from one input: the request headers, the URL, the received header block, and
  // a needle used by the searches and splits.
  const std::vector<std::string> parts = SplitFuzzInput(data, size, 4);
  const std::string& headers = parts[0];
  const std::string& url = parts[1];
  const std::string& received = parts[2];
  const std::string& needle = parts[3];

  for (const std::string* text : {&headers, &received, &needle}) {
    FuzzCheckEqual("TrimBlanks", PlainTrimBlanks(*text), TrimBlanks(*text));
    const size_t colon = text->find(':');
    FuzzCheckEqual("GetHeaderName",
                   colon == std::string::npos ? "" : PlainTrimBlanks(text->substr(0, colon)),
                   GetHeaderName(*text));
    FuzzCheckEqual("GetHeaderValue",
                   colon == std::string::npos ? "" : PlainTrimBlanks(text->substr(colon + 1)),
                   GetHeaderValue(*text));
    FuzzCheckEqual("SplitItems", Join(PlainSplitItems(*text, "\r\n"), "|"),
                   Join(SplitItems(*text, "\r\n"), "|"));
    // SplitText and SplitTextViews are held against each other, and by piece count only.
    FuzzCheckEqual("SplitText pieces", std::to_string(SplitText(*text, needle).size()),
                   std::to_string(SplitTextViews(*text, needle).size()));
  }
  // There are three search starts: the beginning, a point that varies with the needle's length,
  // and the middle of the headers.
  for (size_t from : {size_t{0}, needle.size() % 7, headers.size() / 2}) {
    FuzzCheckEqual("FindNoCase", Position(PlainFindNoCase(headers, needle, from)),
                   Position(FindNoCase(headers, needle, from)));
    // FindText counts from 1, so the same byte offset is passed one higher.
    const int start = static_cast<int>(from) + 1;
    FuzzCheckEqual("FindText", std::to_string(PlainFindText(headers, needle, start)),
                   std::to_string(FindText(headers, needle, start, false)));
  }
  FuzzCheckEqual("NormalizeHeaderLines", PlainNormalizeHeaderLines(headers),
                 NormalizeHeaderLines(headers));
  // Both methods are completed, and each completed text is normalised too, so the added lines also
  // go through the normaliser.
  for (int method : {kHttpGet, kHttpPost}) {
    const std::string completed = CompleteWinHttpHeaders(headers, url, method);
    FuzzCheckEqual("CompleteWinHttpHeaders", PlainCompleteHeaders(headers, url, method), completed);
    FuzzCheckEqual("NormalizeHeaderLines(completed)", PlainNormalizeHeaderLines(completed),
                   NormalizeHeaderLines(completed));
  }
  FuzzCheckEqual("ExtractSetCookiePairs", PlainSetCookiePairs(received),
                 ExtractSetCookiePairs(received));
  return 0;
}
