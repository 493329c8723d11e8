// The lax parser: every error code with its position, the lax forms it
// accepts, token types, unescaping, and the nesting bound.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "data/json_document.h"
#include "data/json_parser.h"
#include "data/json_tree_node.h"

namespace {

// Outcome of one parse: the success flag and the error code and position that Parse writes out.
struct ParseResult {
  bool ok;
  int32_t code;
  int32_t position;
};

ParseResult ParseInto(JsonDocument& doc, const std::string& text, int32_t options = 1) {
  // Code and position start at 99, so a row can see whether Parse wrote them; the success rows
  // expect 0 for both, showing that a successful parse clears them. The default option 1 is the
  // one that decodes backslash-u escapes in the unescaping rows.
  ParseResult r{false, 99, 99};
  r.ok = doc.Parse(text, options, &r.code, &r.position);
  return r;
}

// Each row is a malformed text with its expected code and zero-based position. Some errors point
// at a unit, such as the colon of "{:1}" at 1, while others report 0. An unclosed text reports its
// length plus one: "[1" has length 2, so 3, and the 12 units of the unclosed object give 13.
TEST(JsonParser, ErrorCodesAndPositions) {
  struct Row {
    const char* name;
    std::string json;
    int32_t code;
    int32_t position;
  } rows[] = {
      {"empty text", "", kJsonNoInput, 0},
      {"quote after key characters: the unit after it", "{ab\"c\":1}", kJsonMisplaced, 4},
      {"letter after a quoted key", "{\"a\"x:1}", kJsonMisplaced, 4},
      {"value after a quoted key without colon", "{\"a\" 1}", kJsonMisplaced, 5},
      {"empty unquoted key: the colon", "{:1}", kJsonMisplaced, 1},
      {"object where a key belongs", "{{}}", kJsonMisplaced, 1},
      {"member without value: the token start", "{\"a\":}", kJsonBadValue, 5},
      {"key without colon or value", "{abc}", kJsonBadValue, 0},
      {"two commas in an object", "{\"a\":1,,}", kJsonBadValue, 0},
      {"comma right after the brace", "{,\"a\":1}", kJsonBadValue, 0},
      {"text after a closed object", "{}5", kJsonBadValue, 0},
      {"extra closing bracket", "[1]]", kJsonBadValue, 0},
      {"string followed by a space at the top", "\"x\" ", kJsonBadValue, 0},
      {"bare word", "[abc]", kJsonBadValue, 1},
      {"two points", "[1.2.3]", kJsonBadValue, 1},
      {"hex number", "[0x10]", kJsonBadValue, 1},
      {"bracket after value characters", "[1 {}]", kJsonBadValue, 1},
      {"two values without comma", "{\"a\":1 \"b\":2}", kJsonBadValue, 5},
      {"closing brace inside an array", "[}", kJsonBadValue, 1},
      {"unclosed array: length plus one", "[1", kJsonUnclosed, 3},
      {"unclosed object", "{\"a\":{\"b\":1}", kJsonUnclosed, 13},
      {"open string in an array: its quote", "[\"abc", kJsonOpenQuote, 1},
      {"open string as a value", "{'a':\"b'}", kJsonOpenQuote, 5},
      {"open key: a key without value is found first", "{\"abc", kJsonBadValue, 0},
      {"open empty key: the key start", "{ \"", kJsonOpenQuote, 3},
      {"short backslash-u swallows the closing quote", "[\"\\u12\"]", kJsonOpenQuote, 1},
  };
  // SCOPED_TRACE puts the row's name in any failure message, and a fresh document per row keeps
  // one row's result from leaking into the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    const ParseResult r = ParseInto(doc, row.json);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, row.code);
    EXPECT_EQ(r.position, row.position);
  }
}

// Positions count UTF-16 units of the text, not bytes of the caller's text:
// a Chinese character is one unit (two bytes in code page 936, three in
// UTF-8), a character beyond the basic plane two.
TEST(JsonParser, PositionsCountUtf16UnitsOfNonAsciiText) {
  // char8_t literals do not convert to const char* in C++20, so the lambda casts them. Rows marked
  // isUtf8 go through ParseUtf8 and the others through Parse. In the first row the brace is at 0,
  // the quote at 1, the four characters at 2 to 5, the quote at 6, the colon at 7 and the closing
  // brace at 8. In the last row the character beyond the basic plane takes units 2 and 3, so the
  // brace lands at 6.
  const auto utf8 = [](const char8_t* text) { return reinterpret_cast<const char*>(text); };
  struct Row {
    const char* name;
    std::string json;
    bool isUtf8;
    int32_t code;
    int32_t position;
  } rows[] = {
      {"keyword rules: member without value", "{\"替换方式\":}", false, kJsonBadValue, 8},
      {"keyword rules: open string", "{\"替换\":\"旧", false, kJsonOpenQuote, 6},
      {"keyword rules: letter after the key", "{\"替换\"x:1}", false, kJsonMisplaced, 5},
      {"account list: bare word", utf8(u8"{\"用户\":[\"张三\",李四]}"), true, kJsonBadValue, 12},
      {"account list: unclosed", utf8(u8"[\"张三\""), true, kJsonUnclosed, 6},
      {"outside the basic plane", utf8(u8"{\"😀\":}"), true, kJsonBadValue, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    int32_t code = 0;
    int32_t position = 0;
    EXPECT_FALSE(row.isUtf8 ? doc.ParseUtf8(row.json, 1, &code, &position)
                            : doc.Parse(row.json, 1, &code, &position));
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(position, row.position);
  }
}

// The position starts at 9 so the expected 0 proves it was written. With option 1 the three BOM
// bytes are a bad value at the start; with kJsonIgnoreOutside they are skipped and the object
// writes back without them.
TEST(JsonParser, ByteOrderMarkFailsUnlessOutsideTextIsIgnored) {
  const std::string bom = "\xEF\xBB\xBF{\"a\":1}";
  JsonDocument doc;
  int32_t code = 0;
  int32_t position = 9;
  EXPECT_FALSE(doc.ParseUtf8(bom, 1, &code, &position));
  EXPECT_EQ(code, kJsonBadValue);
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(doc.ParseUtf8(bom, kJsonDecodeUnicodeEscapes | kJsonIgnoreOutside));
  EXPECT_EQ(doc.GetJsonText(""), "{\"a\":1}");
}

// Each lax text must parse and then write back as compact standard JSON. Empty elements and
// trailing commas disappear, single quotes and unquoted keys become double-quoted, a duplicate key
// keeps its first place and its last value, and a second top-level object adds its members.
TEST(JsonParser, AcceptsTheLaxForms) {
  struct Row {
    const char* name;
    const char* json;
    int32_t options;
    const char* written;
  } rows[] = {
      {"empty elements and trailing comma", "[1,,2,]", 1, "[1,2]"},
      {"array of only a comma", "[,]", 1, "[]"},
      {"empty array", "[]", 1, "[]"},
      {"empty object", "{}", 1, "{}"},
      {"trailing comma in an object", "{\"a\":1,}", 1, "{\"a\":1}"},
      {"single quotes and an unquoted key", "{'k':'v',u:1}", 1, "{\"k\":\"v\",\"u\":1}"},
      {"empty quoted key for every kind of value", "[{\"\":1},{\"\":[1]},{\"\":{}}]", 1,
       "[{\"\":1},{\"\":[1]},{\"\":{}}]"},
      {"duplicate key: first place, last value", "{\"a\":1,\"b\":2,\"a\":3}", 1,
       "{\"a\":3,\"b\":2}"},
      {"two top-level objects merge", "{\"a\":1}{\"b\":2}", 1, "{\"a\":1,\"b\":2}"},
      {"text after the object ignored with option 2", "{}5", 3, "{}"},
      {"missing comma after a nested object", "{\"a\":[1]\"b\":{}\"c\":2}", 1,
       "{\"a\":[1],\"b\":{},\"c\":2}"},
      {"missing comma after a nested array", "[[1]2]", 1, "[[1],2]"},
      {"blanks everywhere", " \r\n\t[ 1 , { \"a\" : 'b' } ]\r\n", 1, "[1,{\"a\":\"b\"}]"},
      {"other quote inside a string", "{\"a\":'it\"s'}", 1, "{\"a\":\"it\\\"s\"}"},
      {"escaped apostrophe keeps both characters", "[\"a\\'b\"]", 1, "[\"a\\\\'b\"]"},
      {"top-level number", "5", 1, "5"},
      {"top-level string", "\"x\"", 1, "\"x\""},
      {"top-level literal", "true", 1, "true"},
      {"white space only leaves null", "  \r\n", 1, "null"},
  };
  // Success must also leave the code and position at 0 after ParseInto preset them to 99.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    const ParseResult r = ParseInto(doc, row.json, row.options);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(doc.GetJsonText(""), row.written);
  }
}

// Type numbers as the rows show them: 0 null, 1 a number with a point or an exponent, 2 an
// integer, a leading + included, and 3 a boolean. GetLiteral gives back the token's own text, and
// an empty text for null.
TEST(JsonParser, TokenTypes) {
  struct Row {
    const char* token;
    int32_t type;
  } rows[] = {
      {"-5", 2},   {"12", 2}, {"+7", 2},   {"1.5", 1},  {"1e3", 1},
      {"1E+3", 1}, {".5", 1}, {"null", 0}, {"true", 3}, {"false", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    JsonDocument doc;
    ASSERT_TRUE(doc.Parse(std::string("[") + row.token + "]"));
    EXPECT_EQ(doc.GetType("[0]"), row.type);
    EXPECT_EQ(doc.GetLiteral("[0]"), row.type == 0 ? "" : row.token);
  }
  // ClassifyJsonToken gives 255 for text that is no token, such as a capitalised Null or two
  // exponents, but classes "1-2" as type 1.
  EXPECT_EQ(ClassifyJsonToken(u"Null"), 255);
  EXPECT_EQ(ClassifyJsonToken(u"1-2"), 1);
  EXPECT_EQ(ClassifyJsonToken(u"1e2e3"), 255);
}

// Integers outside the int64 range clamp to INT64_MAX or INT64_MIN when read, yet the literal and
// the written text keep the token as it was given: "99999999999999999999" reads as INT64_MAX and
// writes back unchanged, and "007" reads 7 but writes "007".
TEST(JsonParser, IntegerTokensKeepTheirValueAndLiteral) {
  struct Row {
    const char* token;
    int64_t value;
  } rows[] = {
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"-12", -12},
      {"+12", 12},
      {"123456789012345678", 123456789012345678},
      {"-123456789012345678", -123456789012345678},
      {"1234567890123456789", 1234567890123456789},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"99999999999999999999", INT64_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    JsonDocument doc;
    ASSERT_TRUE(doc.Parse(std::string("[") + row.token + "]"));
    EXPECT_EQ(doc.GetType("[0]"), 2);
    EXPECT_EQ(doc.GetInt64("[0]"), row.value);
    EXPECT_EQ(doc.GetLiteral("[0]"), row.token);
    EXPECT_EQ(doc.GetJsonText(""), std::string("[") + row.token + "]");
  }
}

// Backslash-n becomes CR LF unless kJsonLineFeedAlone is set, while a written backslash-r
// backslash-n stays one CR LF either way. The escape of 0000 is dropped, and a non-hex backslash-u
// or an unknown escape is kept with its backslash.
TEST(JsonParser, UnescapesStringsAndKeys) {
  struct Row {
    const char* name;
    const char* json;
    int32_t options;
    const char* path;
    std::string text;
  } rows[] = {
      {"backslash-u decoded", "[\"\\u4E2D\"]", 1, "[0]", "中"},
      {"backslash-u kept with option 0", "[\"\\u4E2D\"]", 0, "[0]", "\\u4E2D"},
      {"escape of 0000 disappears", "[\"a\\u0000b\"]", 1, "[0]", "ab"},
      {"non-hex backslash-u stays", "[\"\\uZZZZ\"]", 1, "[0]", "\\uZZZZ"},
      {"backslash-n becomes CR LF", "[\"a\\nb\"]", 1, "[0]", "a\r\nb"},
      {"backslash-r backslash-n becomes one CR LF", "[\"a\\r\\nb\"]", 1, "[0]", "a\r\nb"},
      {"backslash-n is a lone LF with the option", "[\"a\\nb\"]",
       kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone, "[0]", "a\nb"},
      {"the option keeps a CR of its own", "[\"a\\r\\nb\"]",
       kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone, "[0]", "a\r\nb"},
      {"the option in a key", "{\"k\\n\":1}", kJsonDecodeUnicodeEscapes | kJsonLineFeedAlone, "k\n",
       "1"},
      {"slash, quote, backslash", "[\"\\/\\\"\\\\\"]", 1, "[0]", "/\"\\"},
      {"b t f", "[\"\\b\\t\\f\"]", 1, "[0]", "\b\t\f"},
      {"unknown escape stays", "[\"\\q\"]", 1, "[0]", "\\q"},
      {"escaped key", "{\"k\\u4e2d\":1}", 1, "k中", "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    ASSERT_TRUE(doc.Parse(row.json, row.options));
    EXPECT_EQ(doc.GetText(row.path), row.text);
  }
  // A key that begins with backslash-n keeps a lone LF.
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"\\nk\":1}"));
  std::vector<std::string> names;
  // GetMemberNames returns the member count and fills names; this parse uses the default options.
  ASSERT_EQ(doc.GetMemberNames("", names), 1);
  EXPECT_EQ(names[0], "\nk");
}

// The two escapes are a surrogate pair; written as UTF-8 they must come out as one four-byte
// sequence.
TEST(JsonParser, EscapedSurrogatePairArrivesAsOneCharacter) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("[\"\\ud83d\\ude00\"]"));
  EXPECT_EQ(doc.GetJsonTextUtf8("[0]"), "\"\xF0\x9F\x98\x80\"");
}

// Empty input fails without touching the document, so a still reads 1. A failed non-empty parse
// leaves a null root of type 0 and count 0, which the next parse fills.
TEST(JsonParser, FailureLeavesNullButEmptyInputChangesNothing) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse("{\"a\":1}"));
  EXPECT_FALSE(doc.Parse(""));
  EXPECT_EQ(doc.GetText("a"), "1");
  EXPECT_FALSE(doc.Parse("{\"a\":[1,2"));
  EXPECT_EQ(doc.GetType(""), 0);
  EXPECT_EQ(doc.GetCount(""), 0);
  EXPECT_TRUE(doc.Parse("[1]"));  // the Null root takes the next parse
  EXPECT_EQ(doc.GetJsonText(""), "[1]");
}

// Wraps a 1 in `levels` openers and as many closers: Nested(2, "[", "]") gives "[[1]]".
std::string Nested(int levels, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i)
    text += open;
  text += "1";
  for (int i = 0; i < levels; ++i)
    text += close;
  return text;
}

// 512 levels parse and 513 fail with kJsonNoMemory at the offset of the 513th opener, 512 times
// the opener's length: 512 for "[", and 2560 for the five units of the object opener. The
// 100000-level rows fail at that same offset, and the root is left null.
TEST(JsonParser, NestingIsBoundedAt512Levels) {
  struct Row {
    const char* name;
    int levels;
    std::string open;
    std::string close;
    bool ok;
  } rows[] = {
      {"512 arrays", 512, "[", "]", true},        {"513 arrays", 513, "[", "]", false},
      {"512 objects", 512, "{\"a\":", "}", true}, {"513 objects", 513, "{\"a\":", "}", false},
      {"100000 arrays", 100000, "[", "]", false}, {"100000 objects", 100000, "{\"k\":", "}", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    const ParseResult r = ParseInto(doc, Nested(row.levels, row.open, row.close));
    EXPECT_EQ(r.ok, row.ok);
    if (row.ok) {
      // The whole depth can be written, copied and freed.
      const std::string written = doc.GetJsonText("");
      EXPECT_EQ(written, Nested(row.levels, row.open, row.close));
      // The copy of the deepest accepted tree must write the same text as the original.
      JsonDocument copy(doc);
      EXPECT_EQ(copy.GetJsonText("", true), doc.GetJsonText("", true));
    } else {
      EXPECT_EQ(r.code, kJsonNoMemory);
      EXPECT_EQ(r.position, 512 * static_cast<int32_t>(row.open.size()));
      EXPECT_EQ(doc.GetType(""), 0);
    }
  }
}

// ResetAndParse with no text gives an empty root into which ParseAt writes at "a.b". That node
// already stands two levels down, so 510 nested arrays bring the total to 512 and fit, while 511
// exceed the bound; the failed parse leaves a.b of type 0.
TEST(JsonParser, BoundCountsTheDepthOfTheNodeParsedInto) {
  JsonDocument doc;
  ASSERT_TRUE(doc.ResetAndParse());
  EXPECT_TRUE(doc.ParseAt("a.b", Nested(510, "[", "]")));
  EXPECT_FALSE(doc.ParseAt("a.b", Nested(511, "[", "]")));
  EXPECT_EQ(doc.GetType("a.b"), 0);
}

TEST(JsonParser, AReplyBeyondTheNodeBudgetFailsWhereItRunsOut) {
  // One node more than the budget: the top-level array is the document's own
  // root, kMaxJsonParseNodes zeros fit, the zero after them does not.
  std::string text = "[";
  for (size_t i = 0; i <= kMaxJsonParseNodes; ++i)
    text += i ? ",0" : "0";
  text += "]";
  JsonDocument doc;
  const ParseResult r = ParseInto(doc, text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, kJsonNoMemory);
  // The opening bracket is at 0 and zero i at 1 + 2i, so the zero with index kMaxJsonParseNodes,
  // the first past the budget, is at 1 + 2 * kMaxJsonParseNodes.
  EXPECT_EQ(r.position, static_cast<int32_t>(1 + 2 * kMaxJsonParseNodes));
  EXPECT_EQ(doc.GetType(""), 0);

  // The text ends ",0,0]"; erasing two units from three before its end removes the last ",0" and
  // keeps the bracket.
  text.erase(text.size() - 3, 2);  // one zero fewer: within the budget
  EXPECT_TRUE(ParseInto(doc, text).ok);
  EXPECT_EQ(doc.GetCount(""), static_cast<int32_t>(kMaxJsonParseNodes));
}

// Each row is a text, its code and its position. " 4\t5" is refused at 1, the first unit of the
// number after the leading blank, whereas the blanks around " 12 " are accepted.
TEST(JsonParser, ALoneNumberFollowsTheRuleInsideContainers) {
  // Text, code and position: a blank inside a lone number is refused at its
  // first unit; blanks around it and inside a string are not.
  const std::tuple<std::string, int32_t, int32_t> rows[] = {
      {"1 2", kJsonBadValue, 0},   {"3\r+", kJsonBadValue, 0}, {"- 1", kJsonBadValue, 0},
      {" 4\t5", kJsonBadValue, 1}, {" 12 ", kJsonParseOk, 0},  {"\"1 2\"", kJsonParseOk, 0},
  };
  for (const auto& [json, code, position] : rows) {
    SCOPED_TRACE(json);
    JsonDocument doc;
    const ParseResult r = ParseInto(doc, json);
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(r.position, position);
    // The same text parsed into a member is refused or accepted alike, and
    // what was accepted writes text that parses again.
    JsonDocument holder;
    ASSERT_TRUE(holder.ResetAndParse());
    // ParseAt and InsertParsed must accept or refuse a member's text exactly as Parse did for the
    // whole document.
    EXPECT_EQ(holder.ParseAt("a", json), code == kJsonParseOk);
    EXPECT_EQ(holder.InsertParsed("b", json), code == kJsonParseOk);
    if (code == kJsonParseOk) {
      JsonDocument again;
      EXPECT_TRUE(again.Parse(holder.GetJsonText("")));
      EXPECT_TRUE(again.Parse(doc.GetJsonText("")));
    }
  }
}

// The tree's memory is sized by how much the text read so far needed: a text
// that is mostly blanks at its front and dense at its end, with texts of every
// length among small numbers, must still come back whole.
TEST(JsonParser, AReplyDenserAtItsEndThanAtItsFrontReadsBackWhole) {
  // 100000 blanks come first, then 6000 values. Every seventh value is a string of i % 5000 copies
  // of the letter 'a' + i % 26 (i = 7 gives seven 'h', and i = 0 an empty string); the others are
  // i written as a number.
  constexpr int kValues = 6000;
  std::string text = "[" + std::string(100000, ' ');
  for (int i = 0; i < kValues; ++i) {
    text += i ? "," : "";
    text += i % 7 == 0 ? "\"" + std::string(static_cast<size_t>(i % 5000), 'a' + i % 26) + "\""
                       : std::to_string(i);
  }
  text += "]";
  JsonDocument doc;
  ASSERT_TRUE(ParseInto(doc, text).ok);
  ASSERT_EQ(doc.GetCount(""), kValues);
  // Every value is read back under its own traced index, so a value lost or cut anywhere in the
  // dense tail fails at that index.
  for (int i = 0; i < kValues; ++i) {
    SCOPED_TRACE(i);
    const std::string expected =
        i % 7 == 0 ? std::string(static_cast<size_t>(i % 5000), 'a' + i % 26) : std::to_string(i);
    ASSERT_EQ(doc.GetText("[" + std::to_string(i) + "]"), expected);
  }
}

// ParseJsonUtf16 fills a node made by NewNode and returns the code itself. The node is then
// released with FreeNode.
TEST(JsonParser, ParseIntoADetachedNodeDirectly) {
  JsonTreeNode* node = NewNode();
  int32_t position = -1;
  EXPECT_EQ(ParseJsonUtf16(node, u"[1,{\"a\":\"x\"}]", 1, &position), kJsonParseOk);
  EXPECT_EQ(node->type, JsonNodeType::Array);
  // A null node, or text whose first unit is NUL, gives kJsonNoInput, and in the NUL case the node
  // keeps the array parsed before.
  EXPECT_EQ(ParseJsonUtf16(nullptr, u"[1]", 1, &position), kJsonNoInput);
  EXPECT_EQ(ParseJsonUtf16(node, std::u16string(u"\0[1]", 4), 1, &position), kJsonNoInput);
  EXPECT_EQ(node->type, JsonNodeType::Array);
  FreeNode(node);
}

}  // namespace

// budget nests kMaxJsonParseNodes zeros in an array under the root object, one node more than the
// budget once the array itself is counted. keys holds three names, the empty key among them, so
// bit 2 of foundKeys tracks a member named "".
TEST(JsonParser, TheTopLevelScanGivesWhatTheParseGives) {
  // The scan builds no tree; what it says of each text must be what the parse
  // of the text into a document makes of its root.
  std::string budget = "{\"errno\":[";
  for (size_t i = 0; i < kMaxJsonParseNodes; ++i)
    budget += i ? ",0" : "0";
  budget += "]}";
  const std::string_view keys[] = {"errno", "status", ""};
  const struct Row {
    const char* name;
    std::string json;
  } rows[] = {
      {"service reply", "{\"errno\":0,\"request_id\":1}"},
      {"key of a nested object only", "{\"a\":{\"errno\":0}}"},
      {"key of a nested array's object", "{\"a\":[{\"status\":1}]}"},
      {"escaped key", "{\"st\\u0061tus\":\"x\"}"},
      {"unquoted and single-quoted keys", "{errno:1,'status':2}"},
      {"empty key", "{\"\":1}"},
      {"duplicate key", "{\"errno\":1,\"errno\":2}"},
      {"second object adds its members", "{\"a\":1} {\"status\":2}"},
      {"array after the object replaces it", "{\"errno\":1}[1]"},
      {"object after an array", "[1]{\"status\":1}"},
      {"text after the object", "{\"errno\":1} x"},
      {"unclosed", "{\"errno\":1"},
      {"bad value", "{\"errno\":x}"},
      {"top-level array", "[{\"errno\":1}]"},
      {"lone value", "\"errno\""},
      {"byte order mark", "\xEF\xBB\xBF{\"errno\":1}"},
      {"non-ASCII before the key", "{\"\xE4\xB8\xAD\":1,\"errno\":0}"},
      {"broken UTF-8", "{\"\xFF\":1,\"status\":0}"},
      {"513 levels", "{\"errno\":" + Nested(512, "[", "]") + "}"},
      {"512 levels", "{\"errno\":" + Nested(511, "[", "]") + "}"},
      {"beyond the node budget", budget},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const int32_t options : {0, 1, 2, 7}) {
      SCOPED_TRACE(options);
      JsonDocument doc;
      int32_t code = 0;
      int32_t position = 0;
      doc.ParseUtf8(row.json, options, &code, &position);
      // The scan runs with the same options as the parse and must report the same code and error
      // position for every row and each of the option sets 0, 1, 2 and 7.
      const JsonTopLevelScan scan = JsonDocument::ScanUtf8(row.json, options, keys);
      EXPECT_EQ(scan.code, code);
      EXPECT_EQ(scan.errorPosition, position);
      // The scan's object flag must be set exactly when the parse succeeds and the root has type
      // 6.
      const bool object = code == kJsonParseOk && doc.GetType("") == 6;
      EXPECT_EQ(scan.object, object);
      // Bit k of foundKeys must be set only when the parsed root itself has keys[k], so keys found
      // only in nested objects or arrays leave it clear.
      for (size_t k = 0; k < std::size(keys); ++k) {
        EXPECT_EQ((scan.foundKeys >> k) & 1,
                  object && doc.GetMember("", std::string(keys[k])).HasNode() ? 1u : 0u)
            << keys[k];
      }
    }
  }
}
