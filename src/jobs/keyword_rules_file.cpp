/*
 * Reads the keyword-rule file as one JSON object into four typed-text strings, splits them into
 * lists, and builds the file's JSON text from such strings. ReadKeywordRulesFile splits the parsed
 * texts at CR LF and removes repeated replacement words. LoadKeywordRulesFile reads the run
 * directory's file and then copies the lists into the program's shared lists. KeywordRulesFileText
 * writes through JsonString, which escapes by code unit, so a reader gets back exactly the units
 * written.
 */
#include "jobs/keyword_rules_file.h"

#include <cstdio>
#include <mutex>

#include "data/json_document.h"
#include "data/json_text_file.h"
#include "foundation/files_and_paths.h"
#include "foundation/run_directory.h"
#include "foundation/unicode_notation.h"
#include "jobs/keyword_replacement_lists.h"
#include "platform/code_page_codec.h"
#include "web/http_text_util.h"

namespace {

// A JSON string literal of code units: characters code page 936 holds as its
// bytes, the others as "\u" escapes, which every JSON reader reads as those
// characters.
std::string JsonString(std::u16string_view units) {
  std::string out = "\"";
  std::u16string plain;  // characters of no special meaning in a JSON string
  const auto flushPlain = [&] {
    out += EscapeBeyondCodePage(Utf16ToLeBytes(plain), false);
    plain.clear();
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    // Code units below 0x20, the double quote and the backslash go to the switch. The plain run
    // before them is flushed first so the order holds: for a\"b, "a" is flushed, then \" is
    // written, then "b" goes out at the final flush.
    if (c >= 0x20 && c != u'"' && c != u'\\') {
      plain += c;
      continue;
    }
    flushPlain();
    switch (c) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\n':
        // The reader turns "\n" into CR LF unless a CR stands before it: a
        // lone LF goes out as its code, which reads back as itself.
        out += i >= 1 && units[i - 1] == u'\r' ? "\\n" : "\\u000A";
        break;
      case u'\t':
        out += "\\t";
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        out += escape;
      }
    }
  }
  flushPlain();
  out += '"';
  return out;
}

// Member names and the mode are program text, so they are decoded from the local code page before
// escaping.
std::string JsonString(const char* programText) {
  return JsonString(DecodeToUtf16(programText, kCodePageLocal));
}

// A member's string value in the program's notation of typed text.
std::string MemberText(const JsonDocument& document, const char* key) {
  // GetTextW takes the key and gives the value as UTF-16 little-endian bytes, which are then put
  // into typed-text notation.
  const std::string path = Utf16ToLeBytes(DecodeToUtf16(key, kCodePageLocal));
  return TypedTextNotation(LeBytesToUtf16(document.GetTextW(path)));
}

}  // namespace

KeywordRulesTexts ReadKeywordRulesTexts(const std::string& path) {
  const std::string bytes = ReadFileTextToZero(path);
  JsonDocument document;
  bool parsed = false;
  // An empty read, from a missing or empty file, is never parsed and counts as a parse failure.
  if (!bytes.empty()) {
    parsed = ParseJsonFileText(document, path, bytes);
  }
  KeywordRulesTexts texts;
  texts.mode = kNormalReplaceMode;
  if (!parsed) {
    return texts;
  }
  // Only an exact match selects specified mode; the three texts below are read whatever the mode.
  if (document.GetText("替换方式") == kSpecifiedReplaceMode) {
    texts.mode = kSpecifiedReplaceMode;
  }
  texts.replaceKeywords = MemberText(document, "普通要被替换的词");
  texts.replacementWords = MemberText(document, "普通用于替换的词");
  texts.specifiedReplacements = MemberText(document, "指定替换的词");
  return texts;
}

std::string KeywordRulesFileText(const KeywordRulesTexts& texts) {
  const char* mode =
      texts.mode == kSpecifiedReplaceMode ? kSpecifiedReplaceMode : kNormalReplaceMode;
  // TypedTextUnits turns each text back into code units, so characters held in backslash-u
  // notation leave as JSON escapes, not as literal backslashes.
  return "{" + JsonString("替换方式") + ":" + JsonString(mode) + "," +
         JsonString("普通要被替换的词") + ":" + JsonString(TypedTextUnits(texts.replaceKeywords)) +
         "," + JsonString("普通用于替换的词") + ":" +
         JsonString(TypedTextUnits(texts.replacementWords)) + "," + JsonString("指定替换的词") +
         ":" + JsonString(TypedTextUnits(texts.specifiedReplacements)) + "}";
}

KeywordRulesFileValues ReadKeywordRulesFile(const std::string& path) {
  const KeywordRulesTexts texts = ReadKeywordRulesTexts(path);
  KeywordRulesFileValues values;
  values.mode = texts.mode;
  values.replaceKeywords = SplitItems(texts.replaceKeywords, "\r\n");
  values.replacementWords = SplitItems(texts.replacementWords, "\r\n");
  RemoveDuplicates(values.replacementWords);
  values.specifiedReplacements = SplitItems(texts.specifiedReplacements, "\r\n");
  return values;
}

KeywordRulesFileValues LoadKeywordRulesFile() {
  // The file is read before the lock is taken, so no file access happens under it. All four lists
  // are replaced under one hold, so a reader never mixes lists of two loads.
  KeywordRulesFileValues values = ReadKeywordRulesFile(RunDirectoryPath(kKeywordRulesFileName));
  std::lock_guard lock(g_keywordRulesLock);
  g_keywordReplaceMode = values.mode;
  g_replaceKeywords = values.replaceKeywords;
  g_replacementWords = values.replacementWords;
  g_specifiedReplacements = values.specifiedReplacements;
  return values;
}
