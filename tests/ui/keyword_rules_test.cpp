/*
 * Checks how the keyword-replacement rules are saved to and loaded from keyreplace.ini in the home
 * folder: the compact JSON text, round trips through a control store, the backup made on the first
 * save, a refused write, the rule template, and importing word lists. Save queues an OK answer for
 * the result box before calling SaveKeywordRules, because the scripted desktop answers boxes from
 * a queue in order. Loads go into fresh stores, so values can only come from the file. JsonMember
 * reads saved members as UTF-16 code units, independent of the loaders.
 */
#include "ui/keyword_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/json_document.h"
#include "foundation/unicode_notation.h"
#include "jobs/keyword_replacement_lists.h"
#include "jobs/number_prefix_counter.h"
#include "jobs/rename_rules.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/scripted_file_dialogs.h"
#include "support/file_bytes.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/scripted_desktop_guard.h"
#include "web/remote_name_text.h"

namespace {

// A member of a saved file as any JSON reader gives it: code units.
std::u16string JsonMember(const std::string& fileBytes, std::u16string_view key) {
  JsonDocument document;
  EXPECT_TRUE(document.Parse(fileBytes));
  // The key goes in and the text comes out as little-endian bytes; building from c_str() stops at
  // the first zero code unit.
  return LeBytesToUtf16(document.GetTextW(Utf16ToLeBytes(key))).c_str();
}

class KeywordRulesTest : public ::testing::Test {
 protected:
  std::string RulesFile() const { return m_folder.Utf8("keyreplace.ini"); }
  // No parent folders are made: names must lie directly in the scratch folder.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_folder.Utf8(name), std::ios::binary) << bytes;
  }
  void Save() {
    // Queued before the save, for the result box it shows.
    m_ui.desktop.AnswerNext(kBoxResultOk);
    SaveKeywordRules(m_store);
  }

  ScratchFolder m_folder;
  // Declared after m_folder, which is built first and gives the home path.
  ScopedEnvironment m_home{"QUILLMERE_HOME", m_folder.Utf8()};
  ScriptedDesktopGuard m_ui;
  ControlStore m_store;
};

TEST_F(KeywordRulesTest, FileTextIsCompactInOrderWithoutFinalBreak) {
  // Worked example: the CR LF of the keywords is written as the JSON escapes \r\n, the members are
  // in fixed order with no spaces, and nothing follows the closing brace.
  const std::string text = KeywordRulesFileText({"指定替换", "a\r\nb", "", "x---->y"});
  EXPECT_EQ(
      text,
      "{\"替换方式\":\"指定替换\",\"普通要被替换的词\":\"a\\r\\nb\",\"普通用于替换的词\":\"\","
      "\"指定替换的词\":\"x---->y\"}");
  // An unknown mode is written as normal mode; position 1 means the member comes right after '{'.
  EXPECT_EQ(KeywordRulesFileText({"别的", "", "", ""}).find("\"替换方式\":\"普通替换\""), 1u);
}

TEST_F(KeywordRulesTest, SavedTextsLoadBackUnchanged) {
  const struct {
    bool specified;
    std::string keywords;
    std::string words;
    std::string rules;
  } cases[] = {
      {false, "a\r\n\r\nb\r\n", "c:\\dir\\n\"q\"", "old---->new\r\n---->\r\nx---->"},
      {true, "\\", "\"", "甲---->乙\r\n\r\n"},
      {true, "\x81\x5C\\", "", "x\x81\x5C"},  // a second byte that looks like a backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    // Both radios are set explicitly, so the load must restore each one.
    m_store.SetChecked(kSpecifiedModeRadio, c.specified);
    m_store.SetChecked(kNormalModeRadio, !c.specified);
    m_store.SetText(kNormalKeywordsEdit, c.keywords);
    m_store.SetText(kReplacementWordsEdit, c.words);
    m_store.SetText(kSpecifiedRulesEdit, c.rules);
    Save();
    const std::string bytes = ReadFileBytes(RulesFile());
    // No UTF-8 byte-order mark, and no line break at the end.
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
    EXPECT_NE(bytes.back(), '\n');

    // A fresh store, so nothing can be left over from the one that saved.
    ControlStore loaded;
    LoadKeywordRules(loaded);
    EXPECT_EQ(loaded.Checked(kSpecifiedModeRadio), c.specified);
    EXPECT_EQ(loaded.Checked(kNormalModeRadio), !c.specified);
    EXPECT_EQ(loaded.Text(kNormalKeywordsEdit), c.keywords);
    EXPECT_EQ(loaded.Text(kReplacementWordsEdit), c.words);
    EXPECT_EQ(loaded.Text(kSpecifiedRulesEdit), c.rules);
  }
  const auto boxes = m_ui.desktop.Boxes();
  ASSERT_FALSE(boxes.empty());
  // The first save's box carries the success text with the reminder about tasks.
  EXPECT_EQ(boxes[0].text, "保存成功。任务开启之前保存此设置有效。");
}

// What the user typed, held as the window's edits hold it, is in the file as
// those characters (and so in the backup a later save makes of it), comes
// back on loading, and only then is the save reported done.
TEST_F(KeywordRulesTest, TypedTextsAreSavedWhole) {
  const struct {
    const char* name;
    std::u16string keywords;
    std::u16string words;
    std::u16string rules;
  } cases[] = {
      {"Hangul and an emoji replaced by Chinese", u"안녕\r\n😀", u"你好", u"한---->😀"},
      {"a typed backslash-u and the marks '?', '%' and '\''", u"\\u0041\r\n?", u"%41'",
       u"\\uD55C---->\\u0041"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(RulesFile());
    std::filesystem::remove(m_folder.Utf8(kKeywordRulesBackupName));
    // TypedTextNotation turns the typed code units into the form the edits hold in the store.
    m_store.SetText(kNormalKeywordsEdit, TypedTextNotation(c.keywords));
    m_store.SetText(kReplacementWordsEdit, TypedTextNotation(c.words));
    m_store.SetText(kSpecifiedRulesEdit, TypedTextNotation(c.rules));
    Save();
    EXPECT_EQ(m_ui.desktop.Boxes().back().text, "保存成功。任务开启之前保存此设置有效。");
    const std::string bytes = ReadFileBytes(RulesFile());
    // The file holds the typed characters themselves, checked as code units.
    EXPECT_EQ(JsonMember(bytes, u"普通要被替换的词"), c.keywords);
    EXPECT_EQ(JsonMember(bytes, u"普通用于替换的词"), c.words);
    EXPECT_EQ(JsonMember(bytes, u"指定替换的词"), c.rules);

    ControlStore loaded;
    LoadKeywordRules(loaded);
    EXPECT_EQ(loaded.Text(kNormalKeywordsEdit), TypedTextNotation(c.keywords));
    EXPECT_EQ(loaded.Text(kReplacementWordsEdit), TypedTextNotation(c.words));
    EXPECT_EQ(loaded.Text(kSpecifiedRulesEdit), TypedTextNotation(c.rules));

    // The files were removed before this case, so the first save made no backup; this second save
    // backs up the first one's file.
    m_store.SetText(kNormalKeywordsEdit, "later");
    Save();
    EXPECT_EQ(
        JsonMember(ReadFileBytes(m_folder.Utf8(kKeywordRulesBackupName)), u"普通要被替换的词"),
        c.keywords);
  }
}

// The rules a task loads from a saved file replace the typed keywords in a
// listed name.
TEST_F(KeywordRulesTest, SavedRulesReplaceTheTypedKeywordsInNames) {
  const struct {
    const char* name;
    bool specified;
    std::u16string keywords;
    std::u16string words;
    std::u16string rules;
  } cases[] = {
      {"normal mode", false, u"안녕\r\n😀", u"你好", u""},
      {"specified mode", true, u"", u"", u"안녕---->你好\r\n😀---->你好"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_store.SetChecked(kSpecifiedModeRadio, c.specified);
    m_store.SetChecked(kNormalModeRadio, !c.specified);
    m_store.SetText(kNormalKeywordsEdit, TypedTextNotation(c.keywords));
    m_store.SetText(kReplacementWordsEdit, TypedTextNotation(c.words));
    m_store.SetText(kSpecifiedRulesEdit, TypedTextNotation(c.rules));
    Save();
    // The rules are read from the saved file, as a task loads them, and turned into the lists the
    // rename rules use.
    const KeywordRulesFileValues values = LoadKeywordRulesFile();
    const KeywordLists lists{values.mode, values.replaceKeywords, values.replacementWords,
                             values.specifiedReplacements};
    NumberPrefixCounter counter;
    const RenameRuleSources sources{lists, counter, {}};
    RenameRuleOptions options;
    options.replaceOn = true;
    // The name is given in the escaped notation of a listed remote name, the form the rules are
    // applied to.
    const std::string listed =
        EscapeToUnicodeNotation(Utf16ToLeBytes(u"안녕하세요 😀.txt"), true, true);
    // Both modes must give the same result: 안녕 and 😀 each become 你好, and the rest of the name is
    // kept.
    EXPECT_EQ(RemoteNameUnits(
                  ApplyRenameRules(options, sources, listed, 0, 0, 0, {}, kEscapedNameVariant)),
              u"你好하세요 你好.txt");
  }
  // Restores the shared rule globals to normal mode with empty lists, holding their lock, so what
  // the calls above left in them does not reach later tests.
  std::lock_guard lock(g_keywordRulesLock);
  g_keywordReplaceMode = kNormalReplaceMode;
  g_replaceKeywords.clear();
  g_replacementWords.clear();
  g_specifiedReplacements.clear();
}

TEST_F(KeywordRulesTest, ForeignModeLoadsAsNormalAndEmptyRulesShowTheTemplate) {
  // The mode is unknown, and the specified-rules member is missing.
  WriteFile("keyreplace.ini", "{\"替换方式\":\"别的\",\"普通要被替换的词\":\"k\"}");
  LoadKeywordRules(m_store);
  EXPECT_TRUE(m_store.Checked(kNormalModeRadio));
  EXPECT_FALSE(m_store.Checked(kSpecifiedModeRadio));
  EXPECT_EQ(m_store.Text(kNormalKeywordsEdit), "k");
  // A missing or empty rules member fills the edit with the empty-rules template.
  EXPECT_EQ(m_store.Text(kSpecifiedRulesEdit), kEmptyRulesTemplate);
}

TEST_F(KeywordRulesTest, BackupIsMadeOnTheFirstSaveOnly) {
  // (file before the first save, backup before it) -> backup after the first
  // and after the second save; each save leaves its own text in the file.
  const struct {
    // Worked example, third case: the first save finds no file and makes no backup; the second
    // moves the first's file, holding "first", into the backup.
    const char* file;    // nullptr: none
    const char* backup;  // nullptr: none
    const char* backupAfterFirst;
    const char* backupAfterSecond;
  } cases[] = {
      {"original", nullptr, "original", "original"},
      {"original", "older", "older", "older"},
      {nullptr, nullptr, nullptr, "first"},  // the second save moves the first's file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
    std::filesystem::remove(RulesFile());
    std::filesystem::remove(m_folder.Utf8(kKeywordRulesBackupName));
    if (c.file != nullptr) {
      WriteFile("keyreplace.ini", c.file);
    }
    if (c.backup != nullptr) {
      WriteFile(kKeywordRulesBackupName, c.backup);
    }
    // The backup is JSON text, so one holding "first" is reduced to "first"; "(none)" stands for a
    // missing backup.
    const auto backupText = [&]() -> std::string {
      const std::string backup = m_folder.Utf8(kKeywordRulesBackupName);
      if (!std::filesystem::exists(backup)) {
        return "(none)";
      }
      const std::string bytes = ReadFileBytes(backup);
      return bytes.find("first") != std::string::npos ? "first" : bytes;
    };
    m_store.SetText(kNormalKeywordsEdit, "first");
    Save();
    EXPECT_EQ(backupText(), c.backupAfterFirst != nullptr ? c.backupAfterFirst : "(none)");
    EXPECT_NE(ReadFileBytes(RulesFile()).find("first"), std::string::npos);
    m_store.SetText(kNormalKeywordsEdit, "second");
    Save();
    EXPECT_EQ(backupText(), c.backupAfterSecond);
    EXPECT_NE(ReadFileBytes(RulesFile()).find("second"), std::string::npos);
  }
}

TEST_F(KeywordRulesTest, AFailedWriteIsReportedAndChangesNothing) {
  // A folder in the file's place: the new text cannot be renamed over it.
  std::filesystem::create_directory(RulesFile());
  // A file inside keeps the folder non-empty, so it cannot simply be replaced.
  std::ofstream(RulesFile() + "/inside", std::ios::binary) << "x";
  WriteFile(kKeywordRulesBackupName, "older");
  m_ui.desktop.AnswerNext(kBoxResultOk);
  SaveKeywordRules(m_store);
  EXPECT_TRUE(std::filesystem::is_directory(RulesFile()));
  EXPECT_EQ(ReadFileBytes(m_folder.Utf8(kKeywordRulesBackupName)), "older");
  // One failure box, with no success box after it.
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 1u);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, "保存失败了。");
  EXPECT_EQ(m_ui.desktop.Boxes()[0].type, 48);
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
    ++entries;
  }
  // Only the folder and the backup are left: no temporary file.
  EXPECT_EQ(entries, 2);
}

TEST_F(KeywordRulesTest, TemplateIsAddedOnce) {
  m_store.SetText(kSpecifiedRulesEdit, "a---->b");
  // The first insert appends CR LF and the new-rule template and shows no box; the answer is
  // queued only for the second insert, which is refused because the template is already there.
  InsertRuleTemplate(m_store);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  InsertRuleTemplate(m_store);
  EXPECT_EQ(m_store.Text(kSpecifiedRulesEdit), std::string("a---->b\r\n") + kNewRuleTemplate);
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 1u);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, "已有新规则，设置后再添加。");
}

TEST_F(KeywordRulesTest, ImportTable) {
  const struct {
    std::string bytes;
    std::string before;
    std::string after;
    const char* count;
  } cases[] = {
      {"a\r\n\r\na\r\nb", "", "a\r\na\r\nb", "2"},
      {"\xEF\xBB\xBF"
       "\xE4\xB8\xAD\r\nb\r\n",
       "b", "b\r\n中\r\nb", "2"},                                           // UTF-8 with BOM
      {"\xE4\xB8\xAD\r\n\xE4\xB8\xAD\r\n\r\nb", "", "中\r\n中\r\nb", "2"},  // UTF-8, no BOM
      {"\xD6\xD0\r\n\r\nx", "", "中\r\nx", "2"},                            // code page 936
      // Every character kept, as the edit box holds typed text.
      {"\xEC\x95\x88\xEB\x85\x95\r\n\xF0\x9F\x98\x80\r\n\\u0041", "",
       "\\uC548\\uB155\r\n\\uD83D\\uDE00\r\n\\u005Cu0041",
       "3"},                                           // UTF-8: Hangul, emoji, a typed backslash-u
      {"\\u0041\r\n?", "", "\\u005Cu0041\r\n?", "2"},  // code page 936: a typed backslash-u
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    WriteFile("words.txt", c.bytes);
    m_store.SetText(kReplacementWordsEdit, c.before);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    ImportKeywordsFromTextFile(m_store, m_folder.Utf8("words.txt"));
    EXPECT_EQ(m_store.Text(kReplacementWordsEdit), c.after);
    const auto box = m_ui.desktop.Boxes().back();
    EXPECT_EQ(box.text, std::string("统一模式，要替换的关键词去重后数量：") + c.count);
    // The import box stays longer than the other boxes.
    EXPECT_EQ(box.timeoutMs, 10000);
  }
}

// A word list chosen in the dialog is read from the file named, whatever
// characters its name holds: two names code page 936 cannot hold are two files.
TEST_F(KeywordRulesTest, AWordListChosenInTheDialogIsTheFileNamed) {
  struct Row {
    const char* name;
    std::u8string file;
    std::string bytes;  // UTF-8
    std::string words;
  };
  const Row rows[] = {
      {"Hangul and an emoji", u8"词-한😀.txt", "\xEC\x95\x88\r\n", "\\uC548"},
      {"others of the same lossy form", u8"词-국😎.txt", "\xF0\x9F\x98\x80\r\n", "\\uD83D\\uDE00"},
      {"a backslash-u", u8"a\\u0041.txt", "x\r\n", "x"},
  };
  for (const Row& row : rows) {
    // File names are written as the raw UTF-8 bytes of the names.
    WriteFile(std::string(row.file.begin(), row.file.end()), row.bytes);
  }
  // The scripted dialogs are installed only for this test, since the fixture has none.
  ScriptedFileDialogs dialogs(ReportToGtest);
  ScopedFileDialogs useDialogs(dialogs);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_store.SetText(kReplacementWordsEdit, "");
    dialogs.AnswerNextFile({m_folder.Utf8(std::string(row.file.begin(), row.file.end()))});
    m_ui.desktop.AnswerNext(kBoxResultOk);
    // An empty path makes the import ask the dialog for the file.
    ImportKeywordsFromTextFile(m_store, "");
    // Each file holds one word, shown in the notation the edit uses.
    EXPECT_EQ(m_store.Text(kReplacementWordsEdit), row.words);
    EXPECT_EQ(m_ui.desktop.Boxes().back().text, "统一模式，要替换的关键词去重后数量：1");
  }
}

}  // namespace
