#pragma once
// The one split of a comma-separated keyword box (delete, exclude, include and
// replacement keywords, the copy job's filters). Empty entries, from a stray
// or doubled comma, never count: an empty keyword is found in every name, so
// as a delete keyword it would delete everything.
//
// A box holds typed text (foundation/unicode_notation.h): code page 936 text
// with backslash-u escapes; "," is neither a trail byte nor part of an escape,
// so a byte split is exact. A keyword is compared with a name as the code units
// typed and the code units the service holds, so it finds only names that
// hold every character of it. Any thread.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_arrays.h"

// The non-empty entries of `text` split at ",", in order.
TextArray KeywordEntries(const std::string& text);

// The same entries as the code units typed: the one form in which every part
// of the program (traversal, per item and batch apply, copy filter, rules)
// compares a keyword list with names.
std::vector<std::u16string> KeywordUnitEntries(const std::string& text);

// True when `name` (code units) holds any non-empty entry of `keywords`.
bool HoldsAnyKeyword(std::u16string_view name, const std::vector<std::u16string>& keywords);
