/*
 * Fills the keyword rules window's controls from the rules file in the run directory, writes them
 * back to it, appends words from text files and adds the rule template. Every function reads and
 * writes the controls through the ControlStore by control name. Loading parses the file with
 * ReadKeywordRulesTexts. Saving builds a KeywordRulesTexts from the controls, turns it into file
 * text with KeywordRulesFileText and writes it under g_logFileLock through a staged file, so
 * readers see either the old file or the new one.
 */
#include "ui/keyword_rules.h"

#include <mutex>

#include "foundation/blank_lines.h"
#include "foundation/common_dialogs.h"
#include "foundation/file_system_path.h"
#include "foundation/files_and_paths.h"
#include "foundation/message_box.h"
#include "foundation/run_directory.h"
#include "foundation/shared_locks.h"
#include "foundation/text_arrays.h"
#include "foundation/text_file_encoding.h"
#include "foundation/unicode_notation.h"
#include "jobs/keyword_replacement_lists.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "platform/staged_file.h"
#include "web/http_text_util.h"

namespace {

// Stages the new text, moves the old file to the backup name (never over an
// existing backup; a failed move is no error) and renames the new text into
// place. Caller holds g_logFileLock.
bool WriteRulesKeepingBackup(const std::string& path, const std::string& text) {
  StagedFile staged;
  // A failed staging write returns before anything is moved, so the rules file and any backup stay
  // untouched.
  if (!staged.Write(FileSystemPathFromText(path), text)) {
    return false;
  }
  const std::string backup = RunDirectoryPath(kKeywordRulesBackupName);
  // The result decides whether a failed commit may move the backup name back, so it is kept rather
  // than ignored.
  const bool movedToBackup = MoveFileChecked(path, backup);
  if (staged.Commit()) {
    return true;
  }
  // The file is moved back only when this call moved it. If the move failed, whatever sits at the
  // backup name is an earlier backup and must not replace the file.
  if (movedToBackup) {
    MoveFileChecked(backup, path);  // the old file back in its place
  }
  return false;
}

}  // namespace

void LoadKeywordRules(ControlStore& store) {
  const KeywordRulesTexts texts = ReadKeywordRulesTexts(RunDirectoryPath(kKeywordRulesFileName));
  // Any mode other than kSpecifiedReplaceMode selects the normal radio, so an unknown or missing
  // mode opens in normal mode.
  const bool specified = texts.mode == kSpecifiedReplaceMode;
  store.SetChecked(kSpecifiedModeRadio, specified);
  store.SetChecked(kNormalModeRadio, !specified);
  store.SetText(kNormalKeywordsEdit, texts.replaceKeywords);
  store.SetText(kReplacementWordsEdit, texts.replacementWords);
  store.SetText(kSpecifiedRulesEdit, texts.specifiedReplacements.empty()
                                         ? std::string(kEmptyRulesTemplate)
                                         : texts.specifiedReplacements);
}

void SaveKeywordRules(ControlStore& store) {
  KeywordRulesTexts texts;
  // Only the specified radio is read. The normal radio's state follows from it and is not stored
  // on its own.
  texts.mode = store.Checked(kSpecifiedModeRadio) ? kSpecifiedReplaceMode : kNormalReplaceMode;
  texts.replaceKeywords = store.Text(kNormalKeywordsEdit);
  texts.replacementWords = store.Text(kReplacementWordsEdit);
  texts.specifiedReplacements = store.Text(kSpecifiedRulesEdit);
  bool written = false;
  {
    // The lock covers only the write, so the result box below is shown after the lock has been
    // released.
    std::lock_guard lock(g_logFileLock);
    written = WriteRulesKeepingBackup(RunDirectoryPath(kKeywordRulesFileName),
                                      KeywordRulesFileText(texts));
  }
  if (written) {
    ShowTimedMessageBox("提示：", "保存成功。任务开启之前保存此设置有效。", 0, kBoxIconInformation);
  } else {
    ShowTimedMessageBox("提示：", "保存失败了。", 0, kBoxIconWarning);
  }
}

void ImportKeywordsFromTextFile(ControlStore& store, const std::string& path) {
  std::string chosen = path;
  if (chosen.empty()) {
    // An empty path opens the file dialog. Cancelling it also yields an empty path and returns
    // with no message.
    chosen = CommonDialogs().OpenFile(false, {}, {}, "文本文件|*.txt", GetRunDirectory());
    if (chosen.empty()) {
      return;
    }
  }
  // The words as typed text is held, every character of the file kept; the
  // file is the one named, every character of its name kept.
  const std::string all = ReadFileSystemFile(FileSystemPathFromNotation(chosen));
  // The text is cut at the first NUL byte: "ab\0cd" gives "ab", and with no NUL, find returns npos
  // and the whole string is kept. Encoding detection still looks at the uncut bytes.
  const std::string_view bytes = std::string_view(all).substr(0, all.find('\0'));
  // UTF-8 input has its byte order mark skipped and is decoded as UTF-8; anything else is decoded
  // with the local code page. The UTF-16 result is turned into typed-text notation, then its blank
  // lines are removed.
  const std::string text = RemoveBlankLines(
      TypedTextNotation(DetectTextEncoding(all) == kTextFileUtf8
                            ? DecodeToUtf16(SkipUtf8ByteOrderMark(bytes), kCodePageUtf8)
                            : DecodeToUtf16(bytes, kCodePageLocal)));
  const std::string current = store.Text(kReplacementWordsEdit);
  // CRLF is added only between non-empty parts, so an empty words box takes the file's text with
  // no leading blank line.
  const std::string joined = current.empty() ? text : current + "\r\n" + text;
  store.SetText(kReplacementWordsEdit, joined);
  // The count covers the whole joined list after duplicates are removed, not just the new file.
  // Existing "a" plus file lines "a", "b" reports 2.
  TextArray words = SplitItems(joined, "\r\n");
  RemoveDuplicates(words);
  ShowTimedMessageBox("提示：",
                      "统一模式，要替换的关键词去重后数量：" + std::to_string(words.size()), 10000,
                      kBoxIconInformation);
}

void InsertRuleTemplate(ControlStore& store) {
  const std::string rules = store.Text(kSpecifiedRulesEdit);
  // Any occurrence of the template, even inside other text, blocks a second one, so at most one
  // unfilled template is added at a time.
  if (rules.find(kNewRuleTemplate) != std::string::npos) {
    ShowTimedMessageBox("提示：", "已有新规则，设置后再添加。", 5000, kBoxIconInformation);
    return;
  }
  store.SetText(kSpecifiedRulesEdit,
                rules.empty() ? std::string(kNewRuleTemplate) : rules + "\r\n" + kNewRuleTemplate);
}
