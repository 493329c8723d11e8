/*
 * Splits keyword boxes at commas and matches the keywords against names as UTF-16 code units.
 */
#include "jobs/keyword_entries.h"

#include "foundation/unicode_notation.h"

TextArray KeywordEntries(const std::string& text) {
  TextArray entries;
  std::size_t start = 0;
  // The "<=" lets the part after the last comma be taken. For example, "a,,b," gives "a" and "b",
  // and an empty text gives no entry.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    if (comma > start)
      entries.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return entries;
}

std::vector<std::u16string> KeywordUnitEntries(const std::string& text) {
  std::vector<std::u16string> entries;
  for (const std::string& entry : KeywordEntries(text))
    entries.push_back(TypedTextUnits(entry));
  return entries;
}

bool HoldsAnyKeyword(std::u16string_view name, const std::vector<std::u16string>& keywords) {
  for (const std::u16string& keyword : keywords) {
    // Empty keywords are skipped here as well.
    if (!keyword.empty() && name.find(keyword) != std::u16string_view::npos)
      return true;
  }
  return false;
}
