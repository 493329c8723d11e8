// Header-line and cookie-text routines of the request-object back end.

#include "web/http_header_text.h"

#include <gtest/gtest.h>

#include "web/http_text_util.h"
#include "web/win_http_backend.h"

namespace {

// NormalizeHeaderLines keeps only the lines that hold a colon and joins them with "\r\n", with no
// "\r\n" after the last. In the name, it upper-cases the first byte of the name and the first byte
// after each '-', and leaves every other byte alone. For example, "x-rEquested-with" becomes
// "X-REquested-With". A two-byte character's bytes are left as they are, and when no line has a
// colon the result is empty.
TEST(HeaderLines, NormalizeDropsLinesWithoutColonAndCapitalizesEachNamePart) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  };
  const Row rows[] = {
      {"mixed lines", "content-type: a\r\nbad line\r\nX-a-b:c", "Content-Type: a\r\nX-A-B:c"},
      {"later letters keep their case", "x-rEquested-with: 1", "X-REquested-With: 1"},
      {"value after the first colon untouched", "referer:https://h/a:b", "Referer:https://h/a:b"},
      {"empty parts of a name survive", "a--b-: 1", "A--B-: 1"},
      {"double-byte name byte untouched", "\xB0\xA1-x: 1", "\xB0\xA1-X: 1"},
      {"no lines at all", "no colon here", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NormalizeHeaderLines(row.in), row.out);
  }
}

// The name is the text before the first colon and the value is the text after it, both trimmed of
// ASCII spaces and of the two-byte blank "\xA1\xA1" but not of tabs. Trimming has to step by whole
// characters: the "\xA1" that ends "\xB0\xA1" is a trail byte, not half of a blank. A line with no
// colon gives two empty strings.
TEST(HeaderLines, NameAndValueAreTrimmedOfAsciiAndFullWidthBlanks) {
  struct Row {
    const char* name;
    std::string line;
    std::string headerName;
    std::string value;
  };
  const Row rows[] = {
      {"blanks around both", " Accept :  */* ", "Accept", "*/*"},
      {"no colon", "Accept */*", "", ""},
      {"full-width blanks",
       "\xA1\xA1"
       "A:\xA1\xA1v\xA1\xA1",
       "A", "v"},
      {"tab is not a blank", "A:\tv", "A", "\tv"},
      {"trail byte A1 of a character is kept", "A: \xB0\xA1", "A", "\xB0\xA1"},
      {"second colon stays in the value", "Host: h:8080", "Host", "h:8080"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetHeaderName(row.line), row.headerName);
    EXPECT_EQ(GetHeaderValue(row.line), row.value);
  }
}

// The merged text lists the received pairs first and then each sent pair whose name was not
// received, with each repeated pair kept once. A received pair whose value is exactly "deleted" in
// lower case is left out. For example, sent "a=1; b=2" and received "b=3; c=deleted" give "b=3;
// a=1".
TEST(CookieText, MergeListsReceivedFirstThenSentOfOtherNamesWithoutDeleted) {
  struct Row {
    const char* name;
    std::string sent;
    std::string received;
    std::string merged;
    std::string receivedAfter;
  };
  const Row rows[] = {
      {"received wins, deleted dropped", "a=1; b=2", "b=3; c=deleted", "b=3; a=1",
       "b=3; c=deleted"},
      {"nothing received", "a=1; b=2", "", "a=1; b=2", ""},
      {"trailing semicolons and blanks", " a=1; ", "b=2;", "b=2; a=1", "b=2; "},
      {"repeated pair kept once", "a=1; a=1", "", "a=1", ""},
      {"only upper-case DELETED is kept", "", "a=DELETED; b=deleted", "a=DELETED",
       "a=DELETED; b=deleted"},
      {"names compare with case", "A=1", "a=2", "a=2; A=1", "a=2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both are copies because MergeCookieText rewrites its arguments. Sent becomes the merged
    // text, and received is rewritten too: "b=2;" comes back as "b=2; ".
    std::string sent = row.sent;
    std::string received = row.received;
    EXPECT_EQ(MergeCookieText(sent, received), row.merged);
    EXPECT_EQ(sent, row.merged);
    EXPECT_EQ(received, row.receivedAfter);
  }
}

// A cookie name is the text before '=', or the whole text when there is no '=', trimmed of blanks.
// HasCookieName trims each listed pair's name the same way, but compares with case.
TEST(CookieText, NamesAreTrimmedAndComparedWithCase) {
  EXPECT_EQ(GetCookieName(" sid = x"), "sid");
  EXPECT_EQ(GetCookieName(" flag "), "flag");
  EXPECT_TRUE(HasCookieName({"a=1", " b=2"}, "b"));
  EXPECT_FALSE(HasCookieName({"a=1", "B=2"}, "b"));
}

// Only lines that start with "Set-Cookie: ", with exactly that case and the blank, count. Each
// gives its text up to the first ';', trimmed, and the pairs are joined with "; ". An empty value
// ("b=") and '=' signs inside a value are kept.
TEST(SetCookieExtraction, TakesThePairOfLinesNamedExactlySetCookie) {
  struct Row {
    const char* name;
    std::string headers;
    std::string cookies;
  };
  const Row rows[] = {
      {"attributes cut, empty value kept, lower-case name ignored",
       "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=\r\nset-cookie: c=3\r\n", "a=1; b="},
      {"no Set-Cookie lines", "Content-Type: text/html\r\n", ""},
      {"other headers between",
       "Date: x\r\nSet-Cookie: s=v; HttpOnly\r\nServer: y\r\n"
       "Set-Cookie: t=w\r\n",
       "s=v; t=w"},
      {"blanks trimmed from the pair", "Set-Cookie:  u=1 ; Secure\r\n", "u=1"},
      {"value with equals signs kept whole", "Set-Cookie: BAIDUID=ab==:FG=1; max-age=1\r\n",
       "BAIDUID=ab==:FG=1"},
      {"name without the blank after the colon is not a Set-Cookie line", "Set-Cookie:x=1\r\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExtractSetCookiePairs(row.headers), row.cookies);
  }
}

// Accept, Referer (the URL) and Accept-Language are appended in that order when absent, and the
// test for presence ignores case. Method 1, the POST row, then adds the form Content-Type. A
// missing User-Agent comes last, after all the others.
TEST(HeaderCompletion, AddsWhatIsMissingInOrderTestedWithoutCase) {
  struct Row {
    const char* name;
    std::string headers;
    int method;
    std::string completed;
  };
  const std::string url = "https://h/p";
  const Row rows[] = {
      {"GET with only a user agent", "User-Agent: U", 0,
       "User-Agent: U\r\nAccept: */*\r\nReferer: https://h/p\r\nAccept-Language: zh-cn"},
      {"POST adds the form content type last", "User-Agent: U", 1,
       "User-Agent: U\r\nAccept: */*\r\nReferer: https://h/p\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"lower-case accept counts as present", "accept: text/html\r\nuser-agent: U", 0,
       "accept: text/html\r\nuser-agent: U\r\nReferer: https://h/p\r\nAccept-Language: zh-cn"},
      {"no user agent gets the old one", "X: 1", 2,
       "X: 1\r\nAccept: */*\r\nReferer: https://h/p\r\nAccept-Language: zh-cn\r\n"
       "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CompleteWinHttpHeaders(row.headers, url, row.method), row.completed);
  }
}

// The text literal is split because "\xB0C" written together would be read as one longer hex
// escape.
TEST(HttpTextUtil, CaseBlindSearchNeverStartsInsideADoubleByteCharacter) {
  // "\xB0" + "C" would be one character: the "C" there is a trail byte.
  EXPECT_EQ(FindNoCase("\xB0"
                       "Cookie:x",
                       "cookie:"),
            std::string::npos);
  // Case is ignored, so "COOKIE:" matches at offset 2.
  EXPECT_EQ(FindNoCase("a COOKIE: b", "Cookie:"), 2u);
  // Starting from 1 skips the match at 0 and finds the second one at 8.
  EXPECT_EQ(FindNoCase("Cookie: Cookie:", "cookie:", 1), 8u);
}

// Every text and needle of a few bytes from a lead byte, a letter in both
// cases and a sign, from every start: the search gives what comparing at each
// character gives.
TEST(HttpTextUtil, CaseBlindSearchAgreesWithComparingAtEachCharacter) {
  // 0x81 is the lowest lead byte that the reference walk treats as starting a two-byte character,
  // so the four symbols cover lead bytes, both letter cases and a plain sign.
  const char alphabet[] = {'\x81', 'c', 'C', ':'};
  // Reads code as base-4 digits, lowest digit first. For example, code 6 with length 2 gives 6 % 4
  // = 2 ('C'), then 1 ('c'), so the text is "Cc".
  auto textOf = [&](int code, int length) {
    std::string text;
    for (int i = 0; i < length; ++i, code /= 4) {
      text += alphabet[code % 4];
    }
    return text;
  };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Steps over two bytes at a byte of 0x81 or more that has a following byte, and one byte
  // otherwise. A match is tried only at a character start that is at or after from and leaves room
  // for the needle, comparing bytes with ASCII letters folded to lower case.
  auto reference = [&](const std::string& text, const std::string& needle, size_t from) {
    for (size_t pos = 0; pos < text.size();
         pos += static_cast<unsigned char>(text[pos]) >= 0x81 && pos + 1 < text.size() ? 2 : 1) {
      if (pos < from || text.size() - pos < needle.size()) {
        continue;
      }
      bool same = true;
      for (size_t i = 0; same && i < needle.size(); ++i) {
        same = lower(text[pos + i]) == lower(needle[i]);
      }
      if (same) {
        return pos;
      }
    }
    return std::string::npos;
  };
  // That is 4^0 + ... + 4^6 = 5461 texts, each checked against 4 + 16 = 20 needles.
  for (int textLength = 0, pow = 1; textLength <= 6; ++textLength, pow *= 4) {
    for (int t = 0; t < pow; ++t) {
      const std::string text = textOf(t, textLength);
      for (int needleLength = 1, npow = 4; needleLength <= 2; ++needleLength, npow *= 4) {
        for (int n = 0; n < npow; ++n) {
          const std::string needle = textOf(n, needleLength);
          // Start offsets go past the end, to size and size + 1, and must give npos just as the
          // reference does.
          for (size_t from = 0; from <= text.size() + 1; ++from) {
            ASSERT_EQ(FindNoCase(text, needle, from), reference(text, needle, from))
                << testing::PrintToString(text) << " " << testing::PrintToString(needle) << " "
                << from;
          }
        }
      }
    }
  }
}

}  // namespace
