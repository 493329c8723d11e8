// Reading "keyreplace.ini": encodings, the mode, the line split and the
// repeated replacement words, and the lists the task loads from it.

#include "jobs/keyword_rules_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "data/json_document.h"
#include "foundation/file_system_path.h"
#include "foundation/run_directory.h"
#include "foundation/unicode_notation.h"
#include "jobs/keyword_replacement_lists.h"
#include "platform/code_page_codec.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

namespace {

// Copies the bytes of a UTF-8 literal into a std::string unchanged, so a row can hold UTF-8 file
// content; the plain narrow literals in the rows are the ones the row names call code page 936.
std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Binary mode keeps CR LF pairs and a zero byte as they are; the stream is a temporary, so it is
// flushed and closed at the end of this statement, before any reader opens the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(FileSystemPathFromText(path), std::ios::binary) << bytes;
}

// A member of a JSON text as any JSON reader gives it: code units.
std::u16string JsonMember(const std::string& cp936Json, std::u16string_view key) {
  // The key goes in and the member comes out as little-endian UTF-16 bytes; building the result
  // from c_str() keeps it only up to its first zero code unit.
  JsonDocument document;
  // EXPECT_TRUE and not ASSERT_TRUE, since a gtest ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(document.Parse(cp936Json));
  return LeBytesToUtf16(document.GetTextW(Utf16ToLeBytes(key))).c_str();
}

// The specified member ends in CR LF and still gives one entry, so a final line break adds no
// empty entry; LoadingWritesTheProgramsLists loads this same text.
const std::string kUtf8Rules = Utf8(
    u8R"({"替换方式":"指定替换","普通要被替换的词":"甲\r\nb","普通用于替换的词":"x\r\ny","指定替换的词":"旧---->新\r\n"})");

TEST(KeywordRulesFile, ReadsEveryEncodingAndForm) {
  struct Row {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* mode;
    TextArray keywords;
    TextArray words;
    TextArray specified;
  };
  const TextArray kKeywords = {"甲", "b"};
  const TextArray kWords = {"x", "y"};
  const TextArray kSpecified = {"旧---->新"};
  // A failed read (not JSON, no file) gives the normal mode and empty lists rather than an error.
  // The mode must match exactly: one trailing space falls back to normal. "a\r\n\r\nb\r\n" gives
  // a, empty, b: a middle empty line is kept and a final break is not. The zero-byte row is built
  // with an explicit length of 4 so the zero survives, and the broken tail after it does not spoil
  // the JSON. Replacement words x y x y z give x y z, keeping first occurrences in order.
  const Row rows[] = {
      {"UTF-8 without a mark", kUtf8Rules, kSpecifiedReplaceMode, kKeywords, kWords, kSpecified},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kUtf8Rules, kSpecifiedReplaceMode, kKeywords, kWords,
       kSpecified},
      {"code page 936",
       R"({"替换方式":"指定替换","普通要被替换的词":"甲\r\nb","普通用于替换的词":"x\r\ny","指定替换的词":"旧---->新"})",
       kSpecifiedReplaceMode, kKeywords, kWords, kSpecified},
      {"not JSON", "{\"替换方式\":\"指定替换\",", kNormalReplaceMode, {}, {}, {}},
      {"missing", "", kNormalReplaceMode, {}, {}, {}},
      {"a mode that is nearly the specified one",
       R"({"替换方式":"指定替换 ","普通要被替换的词":"a"})",
       kNormalReplaceMode,
       {"a"},
       {},
       {}},
      {"a final line break and an empty middle line",
       R"({"替换方式":"普通替换","普通要被替换的词":"a\r\n\r\nb\r\n"})",
       kNormalReplaceMode,
       {"a", "", "b"},
       {},
       {}},
      {"bytes after a zero byte are not read",
       R"({"普通要被替换的词":"a"})" + std::string("\0,\"x", 4),
       kNormalReplaceMode,
       {"a"},
       {},
       {}},
      {"repeated replacement words keep the first",
       R"({"普通要被替换的词":"a","普通用于替换的词":"x\r\ny\r\nx\r\ny\r\nz"})",
       kNormalReplaceMode,
       {"a"},
       {"x", "y", "z"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh folder per row keeps one row's file from being read by the next.
    ScratchFolder folder;
    const std::string path = TextFromFileSystemPath((folder.Path() / "keyreplace.ini").string());
    if (!row.bytes.empty()) {
      WriteBytes(path, row.bytes);
    }
    const KeywordRulesFileValues values = ReadKeywordRulesFile(path);
    EXPECT_EQ(values.mode, row.mode);
    EXPECT_EQ(values.replaceKeywords, row.keywords);
    EXPECT_EQ(values.replacementWords, row.words);
    EXPECT_EQ(values.specifiedReplacements, row.specified);
  }
}

// ReadKeywordRulesTexts returns the members unsplit, so the round trip must give back the exact
// bytes: every line-break form, characters JSON must escape, and a double-byte character whose
// trail byte is a backslash, which must not be taken for an escape.
TEST(KeywordRulesFile, ReadsBackWhatItWrites) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"lines separated by CR LF", "甲\r\nb\r\n"},
      {"a lone LF inside, at the start and at the end", "\na\nb\r\nc\n"},
      {"a lone CR, CR CR LF and LF LF", "a\rb\r\r\nc\n\nd"},
      {"quotes, backslashes, a tab and other control characters", "\"\\\t\x01\x1F'"},
      {"a double-byte character whose second byte is a backslash", "\x95\\\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    const std::string path = TextFromFileSystemPath((folder.Path() / "keyreplace.ini").string());
    // The same text fills all three members, so each row checks every member's writing and
    // reading.
    const KeywordRulesTexts written{kSpecifiedReplaceMode, row.text, row.text, row.text};
    WriteBytes(path, KeywordRulesFileText(written));
    const KeywordRulesTexts read = ReadKeywordRulesTexts(path);
    EXPECT_EQ(read.mode, written.mode);
    EXPECT_EQ(read.replaceKeywords, row.text);
    EXPECT_EQ(read.replacementWords, row.text);
    EXPECT_EQ(read.specifiedReplacements, row.text);
  }
}

// Texts typed in the window, held in notation, are written so that the file
// holds the characters themselves and reads back as the same notation.
TEST(KeywordRulesFile, KeepsEveryTypedCharacter) {
  struct Row {
    const char* name;
    std::u16string typed;
  };
  const Row rows[] = {
      {"Hangul and an emoji on two lines", u"안녕\r\n😀"},
      {"one emoji", u"😀"},
      {"a typed backslash-u beside a lone backslash", u"\\u0041 c:\\dir\\"},
      {"Chinese, '?', '%41' and an apostrophe beside Hangul", u"你好?%41'한\r\n"},
      {"a quote and a tab beside an emoji", u"\"😀\t"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The typed UTF-16 text becomes the notation the program holds, and that notation is what is
    // written.
    const std::string held = TypedTextNotation(row.typed);
    const KeywordRulesTexts written{kNormalReplaceMode, held, held, held};
    const std::string fileText = KeywordRulesFileText(written);
    // JsonMember decodes as a plain JSON reader would, so equality with the typed text shows the
    // file holds the characters themselves and not the notation.
    EXPECT_EQ(JsonMember(fileText, u"普通要被替换的词"), row.typed);
    EXPECT_EQ(JsonMember(fileText, u"指定替换的词"), row.typed);

    ScratchFolder folder;
    const std::string path = TextFromFileSystemPath((folder.Path() / "keyreplace.ini").string());
    WriteBytes(path, fileText);
    // Reading back gives the notation again, not the characters.
    const KeywordRulesTexts read = ReadKeywordRulesTexts(path);
    EXPECT_EQ(read.replaceKeywords, held);
    EXPECT_EQ(read.replacementWords, held);
    EXPECT_EQ(read.specifiedReplacements, held);
  }
}

// Files of earlier versions hold code page 936 text: a backslash-u in them is
// those characters, and a JSON escape is the character it writes.
TEST(KeywordRulesFile, EarlierFilesReadAsTheyDid) {
  struct Row {
    const char* name;
    std::string bytes;
    TextArray keywords;
  };
  const Row rows[] = {
      {"a typed backslash-u, written with its backslash doubled",
       R"({"替换方式":"普通替换","普通要被替换的词":"\\u0041\r\n中?%'"})",
       {"\\u005Cu0041", "中?%'"}},
      {"a JSON escape of a character code page 936 lacks",
       R"({"普通要被替换的词":"\uD55C\uAD6D\r\nA\u0041"})",
       {"\\uD55C\\uAD6D", "AA"}},
      {"a UTF-8 file",
       Utf8(u8R"({"普通要被替换的词":"한국\r\n\\u0041"})"),
       {"\\uD55C\\uAD6D", "\\u005Cu0041"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    const std::string path = TextFromFileSystemPath((folder.Path() / "keyreplace.ini").string());
    WriteBytes(path, row.bytes);
    EXPECT_EQ(ReadKeywordRulesFile(path).replaceKeywords, row.keywords);
  }
}

TEST(KeywordRulesFile, LoadingWritesTheProgramsLists) {
  ScratchFolder folder;
  // The run directory follows this variable, so the file written next lands in the scratch folder
  // and is the one LoadKeywordRulesFile reads.
  ScopedEnvironment home("QUILLMERE_HOME", folder.Path().string());
  WriteBytes(RunDirectoryPath(kKeywordRulesFileName), kUtf8Rules);
  {
    // A stale entry is set first, under the same lock, so the checks show that loading replaces
    // the list rather than adding to it.
    std::lock_guard lock(g_keywordRulesLock);
    g_replaceKeywords = {"stale"};
  }
  LoadKeywordRulesFile();
  std::lock_guard lock(g_keywordRulesLock);
  EXPECT_EQ(g_keywordReplaceMode, kSpecifiedReplaceMode);
  EXPECT_EQ(g_replaceKeywords, (TextArray{"甲", "b"}));
  EXPECT_EQ(g_replacementWords, (TextArray{"x", "y"}));
  EXPECT_EQ(g_specifiedReplacements, (TextArray{"旧---->新"}));
  // The lock taken above is still held; the globals go back to the normal mode and empty lists so
  // later tests in the process do not see these rules.
  g_keywordReplaceMode = kNormalReplaceMode;
  g_replaceKeywords.clear();
  g_replacementWords.clear();
  g_specifiedReplacements.clear();
}

}  // namespace
