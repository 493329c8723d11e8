/*
 * Searches and slices code page 936 text by 1-based byte positions, with -1 for not found.
 * FindText and FindTextBackward accept a match only where it begins a character, stepping over
 * double-byte characters so that a match never starts on a trail byte. The marker functions and
 * ReplaceAllText build on these two and turn the positions they return into substrings.
 */
#include "foundation/text_search.h"

#include <algorithm>
#include <cstdint>

namespace {

// Whether `sought` occurs at the 0-based offset `at`, which starts a character.
// Trail bytes are compared exactly even when ignoring case: folding them would
// let one Chinese character match another.
bool MatchesAt(std::string_view text, size_t at, std::string_view sought, bool ignoreCase) {
  bool trail = false;
  for (size_t k = 0; k < sought.size(); ++k) {
    const auto a = static_cast<unsigned char>(text[at + k]);
    const auto b = static_cast<unsigned char>(sought[k]);
    if (ignoreCase && !trail) {
      if (FoldAscii(a) != FoldAscii(b))
        return false;
    } else if (a != b) {
      return false;
    }
    // The byte after a lead byte is a trail byte, and the toggle keeps that trail byte from
    // starting another pair, even when its value lies in the lead-byte range.
    trail = !trail && IsCp936LeadByte(a);
  }
  return true;
}

size_t NextCharacter(std::string_view text, size_t at) {
  return at + (IsCp936LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1);
}

// Replaces every "#引号" by a double quote.
std::string ExpandQuoteMarker(std::string_view marker) {
  static constexpr std::string_view kQuoteMarker = "#引号";
  std::string out;
  out.reserve(marker.size());
  size_t from = 0;
  // Each search resumes after the previous marker, so "#引号#引号" gives two quotes, and a text
  // without the marker is copied as it is.
  for (size_t hit = marker.find(kQuoteMarker); hit != std::string_view::npos;
       hit = marker.find(kQuoteMarker, from)) {
    out.append(marker.substr(from, hit - from));
    out += '"';
    from = hit + kQuoteMarker.size();
  }
  out.append(marker.substr(from));
  return out;
}

// Text lengths beyond INT_MAX do not occur in this program; positions are int.
int Length(std::string_view text) {
  return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}

}  // namespace

int FindText(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
  // A start below 1 counts as 1. For example, searching "abcabc" for "bc" from start 3 begins at
  // offset 2, finds offset 4 and returns 5.
  const size_t first = static_cast<size_t>(std::max(start, 1)) - 1;
  if (first >= text.size())
    return -1;
  // This is checked after the range test: an empty sought text is reported at 1, not at `start`,
  // and a start beyond the text still gives -1.
  if (sought.empty())
    return 1;
  if (sought.size() > text.size())
    return -1;
  const size_t lastCandidate = text.size() - sought.size();
  if (!ignoreCase) {
    // An exact search compares bytes: the byte search finds each candidate,
    // and the walk over characters up to it tells whether it starts one.
    size_t at = first;
    while (at <= lastCandidate) {
      const size_t hit = text.find(sought, at);
      if (hit == std::string_view::npos)
        return -1;
      // When the returned offset is not the hit, the next byte search starts from that returned
      // offset.
      at = Cp936WalkTo(text, at, hit);
      if (at == hit)
        return static_cast<int>(at) + 1;
    }
    return -1;
  }
  for (size_t at = first; at <= lastCandidate; at = NextCharacter(text, at)) {
    if (MatchesAt(text, at, sought, ignoreCase))
      return static_cast<int>(at) + 1;
  }
  return -1;
}

int FindTextBackward(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
  // Only matches lying wholly within the first start - 1 bytes count, and the last one wins. For
  // "abcabc", "bc" and start 6, the limit is 5 and the last candidate is offset 3, so the match at
  // offset 4 is excluded and 2 is returned.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(start) - 1, Length(text));
  if (limit <= 0)
    return -1;
  if (sought.empty())
    return 1;
  if (sought.size() > static_cast<size_t>(limit))
    return -1;
  const size_t lastCandidate = static_cast<size_t>(limit) - sought.size();
  int found = -1;
  for (size_t at = 0; at <= lastCandidate; at = NextCharacter(text, at)) {
    if (MatchesAt(text, at, sought, ignoreCase))
      found = static_cast<int>(at) + 1;
  }
  return found;
}

std::string TextLeftOfMarker(std::string_view text, std::string_view marker, int start,
                             bool ignoreCase) {
  int position = -1;
  if (start >= 0) {
    position = FindText(text, marker, start, ignoreCase);
  } else {
    // A start of -n keeps the marker within the first length - n bytes, and -1 acts like 0, which
    // covers the whole text. On a 10-byte text, -3 searches the first 7 bytes.
    int64_t n = -static_cast<int64_t>(start);
    if (n == 1)
      n = 0;
    const int64_t from = std::max<int64_t>(Length(text) - n + 1, INT_MIN);
    position = FindTextBackward(text, marker, static_cast<int>(from), ignoreCase);
  }
  // A marker at position 1 gives an empty result too, the same as no marker.
  if (position < 1)
    return {};
  return std::string(text.substr(0, static_cast<size_t>(position) - 1));
}

std::string TextBetweenMarkers(std::string_view text, std::string_view leftMarker,
                               std::string_view rightMarker, int start, bool ignoreCase) {
  const std::string left = ExpandQuoteMarker(leftMarker);
  const std::string right = ExpandQuoteMarker(rightMarker);
  const int leftAt = FindText(text, left, start, ignoreCase);
  if (leftAt < 1)
    return {};
  // With "a[xy]b", "[" and "]": leftAt is 2, innerStart is 3 and rightAt is 5, so the result is
  // the 2 bytes from offset 2, "xy".
  const int64_t innerStart = static_cast<int64_t>(leftAt) + static_cast<int64_t>(left.size());
  if (innerStart > Length(text))
    return {};
  const int rightAt = FindText(text, right, static_cast<int>(innerStart), ignoreCase);
  // This also catches -1, and an empty right marker, which FindText reports at 1.
  if (rightAt < innerStart)
    return {};
  return std::string(
      text.substr(static_cast<size_t>(innerStart) - 1, static_cast<size_t>(rightAt - innerStart)));
}

std::string TextRightOfMarker(std::string_view text, std::string_view marker, int start,
                              bool ignoreCase) {
  int position = -1;
  if (start >= 0) {
    // The start counts bytes cut off the end: the last marker ending within the first length -
    // start bytes is used, so start 0 searches the whole text.
    const int64_t from = static_cast<int64_t>(Length(text)) - start + 1;
    position = FindTextBackward(text, marker, static_cast<int>(from), ignoreCase);
  } else {
    // A start of -n searches forward from byte n, and -1 starts at 1.
    int64_t n = -static_cast<int64_t>(start);
    if (n == 1)
      n = 0;
    position = FindText(text, marker, n == 0 ? 1 : static_cast<int>(std::min<int64_t>(n, INT_MAX)),
                        ignoreCase);
  }
  if (position < 1)
    return {};
  const size_t after = static_cast<size_t>(position) - 1 + marker.size();
  // A marker that ends the text leaves nothing to its right.
  if (after >= text.size())
    return {};
  return std::string(text.substr(after));
}

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to,
                           bool ignoreCase) {
  // An empty search text would be found at every position without moving `start`, so the loop
  // below would never end.
  if (from.empty()) {
    return std::string(text);
  }
  std::string result;
  int start = 1;
  // Matches are replaced left to right without overlap, and the replacement is not searched again.
  // For example, "aXbX" with "X" replaced by "--" gives "a--b--".
  for (int at = FindText(text, from, start, ignoreCase); at != -1;
       at = FindText(text, from, start, ignoreCase)) {
    result.append(text.substr(start - 1, at - start));
    result.append(to);
    start = at + static_cast<int>(from.size());
  }
  if (start - 1 < static_cast<int>(text.size())) {
    result.append(text.substr(start - 1));
  }
  return result;
}
