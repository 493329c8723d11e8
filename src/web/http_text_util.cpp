#include "web/http_text_util.h"

#include <algorithm>

#include "foundation/text_arrays.h"
#include "platform/code_page_codec.h"

namespace {

bool IsBlankAt(std::string_view text, size_t pos, size_t length) {
  if (length == 1) {
    return text[pos] == ' ';
  }
  return static_cast<unsigned char>(text[pos]) == 0xA1 &&
         static_cast<unsigned char>(text[pos + 1]) == 0xA1;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `needle` stands at `pos`, every byte compared with ASCII letters
// folded.
bool MatchesNoCaseAt(std::string_view text, size_t pos, std::string_view needle) {
  for (size_t i = 0; i < needle.size(); ++i) {
    if (LowerAscii(text[pos + i]) != LowerAscii(needle[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view TrimBlanksView(std::string_view text) {
  // Leading blanks: from the first byte on every space is a character of its
  // own and so is a full-width space, so the next offset starts one too.
  size_t begin = 0;
  while (begin < text.size()) {
    if (text[begin] == ' ') {
      ++begin;
    } else if (begin + 1 < text.size() && IsBlankAt(text, begin, 2)) {
      begin += 2;
    } else {
      break;
    }
  }
  // The last character is no blank when the last byte is neither a space nor
  // the full-width space's byte: the usual case needs no walk.
  const auto last = text.empty() ? 0 : static_cast<unsigned char>(text.back());
  if (begin == text.size() || (last != ' ' && last != 0xA1)) {
    return text.substr(begin);
  }
  size_t end = begin;
  for (size_t pos = begin; pos < text.size();) {
    size_t length = Cp936CharLength(text, pos);
    if (!IsBlankAt(text, pos, length)) {
      end = pos + length;
    }
    pos += length;
  }
  return text.substr(begin, end - begin);
}

std::string TrimBlanks(std::string_view text) {
  return std::string(TrimBlanksView(text));
}

std::string RemoveAllBlanks(std::string_view text) {
  std::string kept;
  for (size_t pos = 0; pos < text.size();) {
    size_t length = Cp936CharLength(text, pos);
    if (!IsBlankAt(text, pos, length)) {
      kept.append(text.substr(pos, length));
    }
    pos += length;
  }
  return kept;
}

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
  if (!needle.empty()) {
    if (text.size() < needle.size()) {
      return std::string::npos;
    }
    // Candidates are the bytes that fold to the needle's first; the walk over
    // characters up to each tells whether it starts one.
    const size_t last = text.size() - needle.size();
    if (from > last) {
      return std::string::npos;
    }
    // A needle with a byte that is no letter (a header name's ":") finds its
    // candidates by one byte search for its last such byte, which matches
    // only itself.
    size_t anchor = needle.size();
    for (size_t i = needle.size(); i-- > 0;) {
      if (!IsAsciiLetter(needle[i])) {
        anchor = i;
        break;
      }
    }
    if (anchor < needle.size()) {
      size_t pos = 0;
      for (size_t hit = text.find(needle[anchor], from + anchor);
           hit != std::string::npos && hit - anchor <= last;
           hit = text.find(needle[anchor], hit + 1)) {
        const size_t candidate = hit - anchor;
        pos = Cp936WalkTo(text, pos, candidate);
        if (pos == candidate && MatchesNoCaseAt(text, pos, needle)) {
          return pos;
        }
      }
      return std::string::npos;
    }
    const char first = LowerAscii(needle[0]);
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    const std::string_view window = text.substr(0, last + 1);
    size_t nextLower = window.find(first, from);
    size_t nextUpper = firstUpper != first ? window.find(firstUpper, from) : std::string::npos;
    size_t pos = 0;
    while (nextLower != std::string::npos || nextUpper != std::string::npos) {
      const size_t candidate = std::min(nextLower, nextUpper);
      if (candidate == nextLower) {
        nextLower = window.find(first, candidate + 1);
      } else {
        nextUpper = window.find(firstUpper, candidate + 1);
      }
      pos = Cp936WalkTo(text, pos, candidate);
      if (pos != candidate) {
        continue;
      }
      if (MatchesNoCaseAt(text, pos, needle)) {
        return pos;
      }
    }
    return std::string::npos;
  }
  for (size_t pos = 0; pos < text.size(); pos += Cp936CharLength(text, pos)) {
    if (pos < from || text.size() - pos < needle.size()) {
      continue;
    }
    bool same = true;
    for (size_t i = 0; same && i < needle.size(); ++i) {
      same = LowerAscii(text[pos + i]) == LowerAscii(needle[i]);
    }
    if (same) {
      return pos;
    }
  }
  return needle.empty() && from <= text.size() ? from : std::string::npos;
}

std::vector<std::string_view> SplitItemViews(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> items = SplitTextViews(text, separator);
  if (!items.empty() && items.back().empty()) {
    items.pop_back();
  }
  return items;
}

std::vector<std::string> SplitItems(std::string_view text, std::string_view separator) {
  const std::vector<std::string_view> views = SplitItemViews(text, separator);
  return std::vector<std::string>(views.begin(), views.end());
}

std::string JoinText(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += items[i];
  }
  return joined;
}
