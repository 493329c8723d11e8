/*
 * Tests byte searching and marker cutting over double-byte text, where a byte of 0x81 or above
 * leads a two-byte character. FindText and FindTextBackward give 1-based byte positions or -1, and
 * match only where a character starts. With the ignore-case flag they fold only ASCII letters that
 * are not trail bytes. The marker functions choose an occurrence by a signed start and give ""
 * when it is missing. An exhaustive test also checks FindText against a reference that steps one
 * character at a time.
 */
#include "foundation/text_search.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/test_bytes.h"

namespace {

// Two double-byte characters that differ only in whether their trail byte
// looks like an upper- or lower-case ASCII letter.
const std::string kTrailUpper = Bytes({0x81, 'A'});
// A fold that ignored character boundaries would make these two equal; the search must keep them
// apart.
const std::string kTrailLower = Bytes({0x81, 'a'});

// Positions are 1-based and a start below 1 counts as 1. An empty sought text gives 1 for any
// start inside the text, even 3, but -1 past the end or on empty text. In "lead bytes in a row",
// 81 81 is one character, so 81 'x' starts at byte 3; with four leads the only byte match sits
// mid-character.
TEST(FindText, FindsTheFirstOccurrenceByWholeCharacters) {
  struct Row {
    const char* name;
    std::string text;
    std::string sought;
    int start;
    bool ignoreCase;
    int expected;
  } rows[] = {
      {"first occurrence", "abcabc", "bc", 1, false, 2},
      {"from a later start", "abcabc", "bc", 3, false, 5},
      {"start below 1 counts as 1", "abcabc", "bc", -5, false, 2},
      {"start on the last byte", "abcabc", "c", 6, false, 6},
      {"start past the end", "abcabc", "c", 7, false, -1},
      {"sought longer than text", "ab", "abc", 1, false, -1},
      {"never on a trail byte", Bytes({0x81, 0x40}), "@", 1, false, -1},
      {"trail byte plus next character", "中文", Bytes({0xD0, 0xCE}), 1, false, -1},
      {"after a double-byte character", "中@", "@", 1, false, 3},
      {"chinese marker", "名称：文件。", "文件", 1, false, 7},
      {"scan starts where told, even mid-character", Bytes({0xD6, 0xD0, 'A'}), Bytes({0xD0, 'A'}),
       2, false, 2},
      {"case differs without the flag", "Hello World", "WORLD", 1, false, -1},
      {"case folded with the flag", "Hello World", "WORLD", 1, true, 7},
      {"brackets are not letters", "{x}", "[", 1, true, -1},
      {"at-sign is not a letter", "`", "@", 1, true, -1},
      {"trail bytes are never folded", kTrailUpper, kTrailLower, 1, true, -1},
      {"trail bytes equal still match", "x" + kTrailLower, kTrailLower, 1, true, 2},
      {"byte match on a trail byte, the next on a character", Bytes({0x81, 0x40, '@'}), "@", 1,
       false, 3},
      {"lead bytes in a row", Bytes({0x81, 0x81, 0x81, 'x'}), Bytes({0x81, 'x'}), 1, false, 3},
      {"lead bytes in a row, match only mid-character", Bytes({0x81, 0x81, 0x81, 0x81, 'x'}),
       Bytes({0x81, 'x'}), 1, false, -1},
      {"empty sought", "abc", "", 1, false, 1},
      {"empty sought from a later start", "abc", "", 3, false, 1},
      {"empty sought past the end", "abc", "", 4, false, -1},
      {"empty text", "", "", 1, false, -1},
  };
  // SCOPED_TRACE puts the row's name on any failure inside the loop.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindText(row.text, row.sought, row.start, row.ignoreCase), row.expected);
  }
}

// Every text and sought text of a few bytes from an alphabet of a lead byte,
// a letter and a sign, from every start: the exact search gives what the
// character-by-character comparison gives.
TEST(FindText, ExactSearchAgreesWithComparingEachCharacter) {
  // A lead byte, a letter and a sign: enough to build every lead, trail and plain-byte pattern.
  const unsigned char alphabet[] = {0x81, 'x', '@'};
  // Writes `code` in base 3, lowest digit first, as `length` bytes, so codes 0 to 3^length-1 give
  // every text of that length.
  auto textOf = [&](int code, int length) {
    std::string text;
    for (int i = 0; i < length; ++i, code /= 3)
      text += static_cast<char>(alphabet[code % 3]);
    return text;
  };
  // Steps from start-1 by whole characters: 2 bytes after a lead, 1 otherwise. It stops once
  // `sought` would run past the end. Example: "\x81x@" with "@" from 1 skips to byte index 2 and
  // gives 3.
  auto reference = [](const std::string& text, const std::string& sought, int start) {
    for (size_t at = static_cast<size_t>(std::max(start, 1)) - 1;
         at < text.size() && at + sought.size() <= text.size();
         at += static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1) {
      if (text.compare(at, sought.size(), sought) == 0)
        return static_cast<int>(at) + 1;
    }
    return -1;
  };
  // Text lengths run 0 to 6 while `pow` tracks 3^length; sought texts have 1 or 2 bytes, so the
  // empty sought text is left to the table above.
  for (int textLength = 0, pow = 1; textLength <= 6; ++textLength, pow *= 3) {
    for (int t = 0; t < pow; ++t) {
      const std::string text = textOf(t, textLength);
      for (int soughtLength = 1, spow = 3; soughtLength <= 2; ++soughtLength, spow *= 3) {
        for (int s = 0; s < spow; ++s) {
          const std::string sought = textOf(s, soughtLength);
          // Starts run from 1 to the text's length, so the empty text makes no comparison here.
          for (int start = 1; start <= textLength; ++start) {
            ASSERT_EQ(FindText(text, sought, start), reference(text, sought, start))
                << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " "
                << start;
          }
        }
      }
    }
  }
}

// An occurrence must end before the start byte. In "abcabc", "bc" at 5 ends on byte 6, so start 6
// falls back to 2 and start 7 finds 5. Starts 1 and 0 leave nothing to scan.
TEST(FindTextBackward, FindsTheLastOccurrenceEndingBeforeTheStart) {
  struct Row {
    const char* name;
    std::string text;
    std::string sought;
    int start;
    bool ignoreCase;
    int expected;
  } rows[] = {
      {"whole text by default", "abcabc", "bc", kSearchWholeText, false, 5},
      {"occurrence must end before the start", "abcabc", "bc", 6, false, 2},
      {"occurrence ending just before the start", "abcabc", "bc", 7, false, 5},
      {"start 1 finds nothing", "abcabc", "a", 1, false, -1},
      {"start 0 finds nothing", "abcabc", "a", 0, false, -1},
      {"never on a trail byte", Bytes({0x81, 0x40, 0x40}), "@", kSearchWholeText, false, 3},
      {"case folded with the flag", "aXbx", "X", kSearchWholeText, true, 4},
      {"trail bytes are never folded", kTrailUpper + "z", kTrailLower, kSearchWholeText, true, -1},
      {"empty sought", "abc", "", kSearchWholeText, false, 1},
      {"empty sought with nothing to scan", "abc", "", 1, false, -1},
      {"not found", "abc", "x", kSearchWholeText, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindTextBackward(row.text, row.sought, row.start, row.ignoreCase), row.expected);
  }
}

// Shared by the left and right cuts; what `start` picks differs between them, as each table shows.
struct MarkerRow {
  const char* name;
  std::string text;
  std::string marker;
  int start;
  bool ignoreCase;
  std::string expected;
};

// 0 takes the first marker and -n the last within all but n bytes. A positive start searches from
// that byte: ";" from byte 3 of "a;b;c" is byte 4, giving "a;b". A missing or empty marker gives
// "".
TEST(TextLeftOfMarker, CutsBeforeTheChosenOccurrence) {
  const MarkerRow rows[] = {
      {"first occurrence", "a;b;c", ";", 0, false, "a"},
      {"last occurrence", "a;b;c", ";", -1, false, "a;b"},
      {"last within all but two bytes", "a;b;c;", ";", -2, false, "a;b"},
      {"from a start, counted from the beginning", "a;b;c", ";", 3, false, "a;b"},
      {"marker at position 1", ";abc", ";", 0, false, ""},
      {"missing marker", "abc", ";", 0, false, ""},
      {"empty marker", "abc", "", 0, false, ""},
      {"ignore case", "keyBDUSS=1", "bduss", 0, true, "key"},
      {"double-byte marker", "文件名。后缀", "。", 0, false, "文件名"},
  };
  for (const MarkerRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextLeftOfMarker(row.text, row.marker, row.start, row.ignoreCase), row.expected);
  }
}

// 0 takes the last marker and -1 the first. Positive n takes the last within all but n bytes:
// "a;b;c" less 3 bytes is "a;", so the cut follows byte 2. -3 takes the first at or after byte 3.
// Unlike the left cut, an empty marker gives the whole text.
TEST(TextRightOfMarker, CutsAfterTheChosenOccurrence) {
  const MarkerRow rows[] = {
      {"last occurrence", "a;b;c", ";", 0, false, "c"},
      {"first occurrence", "a;b;c", ";", -1, false, "b;c"},
      {"last within all but one byte", "a;b;c;", ";", 1, false, "c;"},
      {"last within all but three bytes", "a;b;c", ";", 3, false, "b;c"},
      {"first at or after byte 3", "a;b;c", ";", -3, false, "c"},
      {"marker ends the text", "a;b;", ";", 0, false, ""},
      {"missing marker", "abc", ";", 0, false, ""},
      {"empty marker gives the whole text", "abc", "", 0, false, "abc"},
      {"ignore case as the cookie lookup uses it", "x; BDUSS=tok", "bduss=", 0, true, "tok"},
      {"case differs without the flag", "x; BDUSS=tok", "bduss=", 0, false, ""},
      {"double-byte marker", "前缀：名字", "：", 0, false, "名字"},
  };
  for (const MarkerRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextRightOfMarker(row.text, row.marker, row.start, row.ignoreCase), row.expected);
  }
}

// The right marker is searched only after the left one. The "#引号" rows agree with plain quotes.
// Start 5 in "a":"1","a":"2" passes the first "a":" at byte 1 and takes the one at byte 9, giving
// "2". An empty right marker gives "".
TEST(TextBetweenMarkers, CutsBetweenLeftAndNextRightMarker) {
  struct Row {
    const char* name;
    std::string text;
    std::string left;
    std::string right;
    int start;
    bool ignoreCase;
    std::string expected;
  } rows[] = {
      {"json value through the quote marker", R"({"errno":0,"name":"abc","size":1})",
       "#引号name#引号:#引号", "#引号", 0, false, "abc"},
      {"plain quotes work too", R"({"name":"abc"})", R"("name":")", R"(")", 0, false, "abc"},
      {"right marker only before the left", "]x[", "[", "]", 0, false, ""},
      {"right marker follows at once", "[]", "[", "]", 0, false, ""},
      {"empty right marker", "[abc]", "[", "", 0, false, ""},
      {"missing left marker", "abc]", "[", "]", 0, false, ""},
      {"left marker ends the text", "abc[", "[", "]", 0, false, ""},
      {"from a later start", R"("a":"1","a":"2")", "#引号a#引号:#引号", "#引号", 5, false, "2"},
      {"ignore case", "<B>bold</b>", "<b>", "</B>", 0, true, "bold"},
      {"double-byte markers", "名称：文件。", "名称：", "。", 0, false, "文件"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextBetweenMarkers(row.text, row.left, row.right, row.start, row.ignoreCase),
              row.expected);
  }
}

}  // namespace
