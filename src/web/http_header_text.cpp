/*
 * Rewrites header and cookie text: header blocks are cut to their "name: value" lines with each
 * word of a name capitalized, single lines are split into a trimmed name and value, and cookie
 * strings are merged by name. The view forms return pieces of the caller's text, and the string
 * forms copy them.
 */
#include "web/http_header_text.h"

#include <algorithm>
#include <cstring>

#include "web/http_text_util.h"

namespace {

// Trims a cookie variable in place and makes a trailing ";" a full separator.
void TidyCookieVariable(std::string& text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.back() == ';') {
    // "a=1;" becomes "a=1; ", so the last pair ends with the full "; " separator the split uses.
    text += ' ';
  }
}

}  // namespace

std::string CapitalizeHeaderWord(const std::string& word) {
  std::string result = word;
  // Only an ASCII lower-case first letter changes: "host" gives "Host", "x-a" gives "X-a".
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

void NormalizeHeaderLinesInPlace(std::string& text) {
  // The lines kept are pieces of the text in their order, each written at or
  // before where it stood, so the text is rewritten from its front.
  size_t written = 0;
  bool first = true;
  for (const std::string_view line : SplitItemViews(text, "\r\n")) {
    const size_t colon = line.find(':');
    // Lines without a colon, blank ones included, are dropped.
    if (colon == std::string_view::npos) {
      continue;
    }
    if (!first) {
      text[written++] = '\r';
      text[written++] = '\n';
    }
    first = false;
    // Each "-"-separated word of the name begins with an upper-case letter.
    const size_t nameStart = written;
    // memmove, as the line and its new place lie in the same string and can overlap.
    std::memmove(text.data() + written, line.data(), line.size());
    written += line.size();
    for (size_t i = nameStart; i < nameStart + colon; ++i) {
      char& c = text[i];
      // Only the name before the colon changes: "content-type: a-b" becomes "Content-Type: a-b".
      if ((i == nameStart || text[i - 1] == '-') && c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
  }
  text.resize(written);
}

std::string NormalizeHeaderLines(const std::string& headerText) {
  std::string normalized = headerText;
  NormalizeHeaderLinesInPlace(normalized);
  return normalized;
}

std::string_view HeaderNameView(std::string_view line) {
  const size_t colon = line.find(':');
  // The first colon splits the line: "Range : a:b" gives the name "Range" and the value "a:b".
  return colon == std::string_view::npos ? std::string_view()
                                         : TrimBlanksView(line.substr(0, colon));
}

std::string_view HeaderValueView(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view()
                                         : TrimBlanksView(line.substr(colon + 1));
}

std::string GetHeaderName(std::string_view line) {
  return std::string(HeaderNameView(line));
}

std::string GetHeaderValue(std::string_view line) {
  return std::string(HeaderValueView(line));
}

std::string GetCookieName(const std::string& pair) {
  // Without "=" the whole trimmed pair is the name.
  return TrimBlanks(pair.substr(0, pair.find('=')));
}

bool HasCookieName(const std::vector<std::string>& pairs, const std::string& name) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [&name](const std::string& pair) { return GetCookieName(pair) == name; });
}

std::string MergeCookieText(std::string& sent, std::string& received) {
  TidyCookieVariable(sent);
  TidyCookieVariable(received);
  // Received pairs come first, and a sent pair is added only when no received pair has its name:
  // sent "a=1; b=2" with received "b=3; c=deleted" gives b=3, c=deleted, a=1.
  std::vector<std::string> merged = SplitItems(received, "; ");
  std::vector<std::string> receivedPairs = merged;
  for (const std::string& pair : SplitItems(sent, "; ")) {
    if (!HasCookieName(receivedPairs, GetCookieName(pair))) {
      merged.push_back(pair);
    }
  }
  std::vector<std::string> kept;
  for (const std::string& pair : merged) {
    // Pairs ending in "=deleted" and exact repeats are dropped, the first kept: the example leaves
    // "b=3; a=1", written to `sent` and returned. A received "c=deleted" also keeps a sent c out.
    bool deleted = pair.size() >= 8 && pair.compare(pair.size() - 8, 8, "=deleted") == 0;
    if (!deleted && std::find(kept.begin(), kept.end(), pair) == kept.end()) {
      kept.push_back(pair);
    }
  }
  sent = JoinText(kept, "; ");
  return sent;
}
