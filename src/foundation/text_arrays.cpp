/*
 * Treats code page 936 texts as lists and works on text and integer arrays. Splitting goes through
 * FindText with 1-based positions, so a trail byte never splits a character. SplitTextViews does
 * the splitting and SplitText copies its views. RemoveDuplicateItems draws its items from
 * SplitAtSeparator or SplitIntoCharacters. Sorting is either plain unsigned byte order or
 * LessIgnoringCase, which skips folding on trail bytes. Searches report positions from 1, and -1
 * when nothing is found.
 */
#include "foundation/text_arrays.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/text_search.h"

namespace {

// Items of `text` split at every `separator`: pieces before a separator are
// items even when empty; the rest after the last one only when not empty.
TextArray SplitAtSeparator(std::string_view text, std::string_view separator) {
  // Empty text gives no items instead of one empty piece. SplitText always yields at least one
  // piece, so back() is safe. For example "a,b," gives {"a","b"}, and ",," gives {"",""}.
  if (text.empty())
    return {};
  TextArray items = SplitText(text, separator);
  if (items.back().empty())
    items.pop_back();
  return items;
}

// Byte-wise order with ASCII letters folded; trail bytes of double-byte
// characters are never folded.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  bool trail = false;
  for (size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (!trail) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    if (x != y)
      return x < y;
    // After a lead byte the next byte is a trail byte and is compared unfolded.
    trail = !trail && IsCp936LeadByte(x);
  }
  // With an equal common prefix, the shorter text sorts first.
  return a.size() < b.size();
}

template <typename T>
void ReverseInPlace(std::vector<T>& array) {
  const size_t n = array.size();
  for (size_t i = 0; i < n / 2; ++i)
    std::swap(array[i], array[n - 1 - i]);
}

// Keeps the first of every group of equal elements, in their former order.
template <typename T>
void KeepFirstOfEach(std::vector<T>& array) {
  // Needs std::hash of T, which exists for both std::string and int32_t.
  std::unordered_set<T> seen;
  size_t kept = 0;
  for (size_t i = 0; i < array.size(); ++i) {
    if (!seen.insert(array[i]).second)
      continue;
    // kept never passes i, so an element is moved only once a duplicate has left a gap.
    if (kept != i)
      array[kept] = std::move(array[i]);
    ++kept;
  }
  array.resize(kept);
}

}  // namespace

std::vector<std::string_view> SplitTextViews(std::string_view text, std::string_view separator) {
  if (separator.empty())
    return {text};
  std::vector<std::string_view> pieces;
  pieces.reserve(16);  // a header block's lines without growing
  const int length = static_cast<int>(text.size());
  // `from` is 1-based, and a hit below 1 means no further separator. For "a," with ",": the hit is
  // 2, giving piece "a", then from = 3 exceeds length 2, so the loop ends and an empty last piece
  // is pushed.
  int from = 1;
  for (int hit = FindText(text, separator, from); hit >= 1 && from <= length;
       hit = FindText(text, separator, from)) {
    // The piece runs from `from` up to the byte before the hit, shifted to 0-based for substr.
    pieces.push_back(text.substr(static_cast<size_t>(from) - 1, static_cast<size_t>(hit - from)));
    from = hit + static_cast<int>(separator.size());
  }
  pieces.push_back(from <= length ? text.substr(static_cast<size_t>(from) - 1)
                                  : std::string_view());
  return pieces;
}

TextArray SplitText(std::string_view text, std::string_view separator) {
  const std::vector<std::string_view> views = SplitTextViews(text, separator);
  return TextArray(views.begin(), views.end());
}

int SplitIntoCharacters(std::string_view text, TextArray& characters) {
  characters.clear();
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool hasNext = i + 1 < text.size();
    // A lead byte pairs only when a byte follows it, and CR LF stays one item. For example
    // "a\r\n中" gives "a", "\r\n" and the two bytes of 中.
    const bool pair = hasNext && (IsCp936LeadByte(byte) || (byte == '\r' && text[i + 1] == '\n'));
    const size_t width = pair ? 2 : 1;
    characters.emplace_back(text.substr(i, width));
    i += width;
  }
  return static_cast<int>(characters.size());
}

std::string RemoveDuplicateItems(std::string_view text, std::string_view separator,
                                 bool splitBySeparator, int& removedCount,
                                 TextArray& removedItems) {
  TextArray items;
  if (splitBySeparator)
    items = SplitAtSeparator(text, separator);
  else
    SplitIntoCharacters(text, items);
  std::unordered_set<std::string> taken;
  std::string result;
  for (std::string& item : items) {
    if (taken.count(item) != 0) {
      ++removedCount;
      removedItems.push_back(std::move(item));
      continue;
    }
    result += item;
    // The separator follows every kept item, characters included, and the last one is cut below.
    // For example "a,b,a" gives "a,b,a," → "a,b,"… wait: the result is "a,b," before the cut and
    // "a,b" after, with removedCount raised by 1 and "a" appended to removedItems.
    result += separator;
    taken.insert(std::move(item));
  }
  // An empty result stays empty instead of underflowing.
  result.resize(result.size() >= separator.size() ? result.size() - separator.size() : 0);
  return result;
}

int FindTextInArray(const TextArray& array, std::string_view sought) {
  const auto it = std::find(array.begin(), array.end(), sought);
  return it == array.end() ? -1 : static_cast<int>(it - array.begin()) + 1;
}

int FindIntInArray(const IntArray& array, int32_t sought) {
  const auto it = std::find(array.begin(), array.end(), sought);
  return it == array.end() ? -1 : static_cast<int>(it - array.begin()) + 1;
}

void SortTextArray(TextArray& array, int descending, bool binaryCompare, bool ignoreCase) {
  // std::string compares bytes as unsigned values, which orders code page 936
  // texts with a double-byte character taken as one unit.
  if (ignoreCase && !binaryCompare)
    std::stable_sort(array.begin(), array.end(), LessIgnoringCase);
  else
    std::sort(array.begin(), array.end());
  // The reversal comes after the stable sort, so texts that fold equal also end up in reverse
  // order.
  if (descending == 1)
    ReverseArray(array);
}

void ReverseArray(TextArray& array) {
  ReverseInPlace(array);
}

void ReverseArray(IntArray& array) {
  ReverseInPlace(array);
}

void SwapValues(int32_t& first, int32_t& second) {
  std::swap(first, second);
}

int RemoveDuplicates(TextArray& texts, bool useTexts, IntArray& ints, bool useInts) {
  // When both flags are set, the text array wins and the integers are left as they are.
  if (useTexts) {
    KeepFirstOfEach(texts);
    return static_cast<int>(texts.size());
  }
  if (useInts) {
    KeepFirstOfEach(ints);
    return static_cast<int>(ints.size());
  }
  return 0;
}

int RemoveDuplicates(TextArray& texts) {
  IntArray unused;
  return RemoveDuplicates(texts, true, unused, false);
}

int CountLines(std::string_view text) {
  if (text.empty())
    return 0;
  // "a\nb\n" gives 3, counting the empty line after the last break.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string BytesPrefix(std::string_view bytes, int count) {
  if (bytes.empty() || count <= 0)
    return {};
  // The count is clipped to the size, so a count beyond the end returns every byte.
  return std::string(bytes.substr(0, std::min<size_t>(bytes.size(), static_cast<size_t>(count))));
}
