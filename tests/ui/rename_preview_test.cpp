/*
 * Tests the rename preview: PreviewNewNames runs the rename rules held in the control store on one
 * typed name and returns the new names for a folder and two files, and ShowRenamePreview asks for
 * a name through the prompt routine and shows the original and the three results in one box. Each
 * test starts from a cleared store with the start-rename button enabled and the number-prefix
 * counter reset; teardown clears both again and removes the installed prompt routine, so no test's
 * rules or numbers reach the next.
 */
#include "ui/rename_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "jobs/number_prefix_counter.h"
#include "jobs/rename_rule_options.h"
#include "platform/control_store.h"
#include "support/scripted_desktop_guard.h"
#include "ui/prompt_dialog.h"
#include "ui/qt_text.h"
#include "web/main_window_controls.h"

namespace {

class RenamePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetControlStore().Clear();
    store.SetEnabled(kStartRenameButton, true);
    // With the counter reset, the first numbered name in these tests carries 001.
    g_numberPrefixCounter.Reset();
  }
  void TearDown() override {
    GetControlStore().Clear();
    g_numberPrefixCounter.Reset();
    InstallPromptRoutine({});
  }
  void NumberPrefixOn() {
    store.SetChecked(kNumberPrefixRuleBox, true);
    store.SetText(kNumberPrefixEdit, "");
  }
  // Bound once to the shared store, so SetUp's and the tests' changes go to the same store that
  // GetControlStore() returns.
  ControlStore& store = GetControlStore();
  ScriptedDesktopGuard ui;
};

// A plain substring search: "001" counts wherever it appears in the name.
bool HasNumber(const std::string& name, const char* number) {
  return name.find(number) != std::string::npos;
}

TEST_F(RenamePreviewTest, NumbersContinueFromOnePreviewToTheNext) {
  NumberPrefixOn();
  // Folder, first file and second file take consecutive numbers in that order: 001, 002 and 003
  // here.
  const RenamePreviewResults first = PreviewNewNames("a.txt");
  EXPECT_TRUE(HasNumber(first.folder, "001")) << first.folder;
  EXPECT_TRUE(HasNumber(first.file1, "002")) << first.file1;
  EXPECT_TRUE(HasNumber(first.file2, "003")) << first.file2;
  // The next preview goes on from the counter the first one advanced, so its folder gets 004.
  const RenamePreviewResults next = PreviewNewNames("a.txt");
  EXPECT_TRUE(HasNumber(next.folder, "004")) << next.folder;
}

TEST_F(RenamePreviewTest, APreviewDuringARunTakesNoNumbersFromIt) {
  NumberPrefixOn();
  // A disabled start button stands for a running task; the preview then numbers from a copy, 008
  // to 010 after "007", and leaves the counter at "007".
  store.SetEnabled(kStartRenameButton, false);
  g_numberPrefixCounter.Reset("007");
  const RenamePreviewResults preview = PreviewNewNames("a.txt");
  EXPECT_TRUE(HasNumber(preview.folder, "008")) << preview.folder;
  EXPECT_TRUE(HasNumber(preview.file2, "010")) << preview.file2;
  EXPECT_EQ(g_numberPrefixCounter.Text(), "007");
}

TEST_F(RenamePreviewTest, TypedCharactersComeBackAsCharacters) {
  const std::string name = "a &中 b.txt";
  const RenamePreviewResults same = PreviewNewNames(name);
  EXPECT_EQ(same.folder, name);
  EXPECT_EQ(same.file1, name);

  store.SetChecked(kRegexDeletionRuleBox, true);
  store.SetText(kRegexDeletionEdit, "[0-9]+");
  // With the regex deletion rule on, "[0-9]+" removes the "1", so "a b1.txt" becomes "a b.txt".
  EXPECT_EQ(PreviewNewNames("a b1.txt").file1, "a b.txt");
}

TEST_F(RenamePreviewTest, TheBoxShowsTheTypedNameAndTheThreeResults) {
  InstallPromptRoutine([](QWidget*) {
    EXPECT_EQ(g_promptDialogOptions.title, "改名预览");
    EXPECT_EQ(g_promptDialogOptions.defaultText, "自己随便输入文件名，将根据设置做出改名预览.txt");
    g_promptText = "x.txt";
    return true;
  });
  // Queues OK as the answer to the one box the preview shows.
  ui.desktop.AnswerNext(kBoxResultOk);
  ShowRenamePreview(0, 1);
  const auto boxes = ui.desktop.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "信息：");
  EXPECT_EQ(
      boxes[0].text,
      "原文件名：\r\nx.txt\r\n\r\n新文件名（1为目录，2\\3为文件）：\r\nx.txt\r\nx.txt\r\nx.txt");

  ShowRenamePreview(0, 0);  // only the second argument 1 does anything
  InstallPromptRoutine([](QWidget*) { return false; });
  ShowRenamePreview(0, 1);  // cancelled: no box
  // Only the first call showed a box: the 0 call and the cancelled prompt added none.
  EXPECT_EQ(ui.desktop.Boxes().size(), 1u);
}

// The box shows every character, and the names after the legalisation the
// run applies: what the rename would send.
TEST_F(RenamePreviewTest, TheBoxShowsTheNamesTheRenameWouldSend) {
  struct Row {
    const char* name;
    const char16_t* prefix;  // as typed into its box; nullptr: no rule
    std::u16string typed;
    std::u16string shown;  // each of the three new names
  };
  const Row rows[] = {
      {"Hangul, emoji and an apostrophe", u"P_", u"it's \U0001F600 \uD55C.txt",
       u"P_it’s \U0001F600 \uD55C.txt"},
      {"no rule: the legalisation alone changes nothing", nullptr, u"it's \U0001F600 a?.txt",
       u"it's \U0001F600 a?.txt"},
      {"a real backslash before u0041", u"P_", u"\\u0041 \\uc0cc.txt", u"P_\\u0041 \\uc0cc.txt"},
      {"percent, plus and a question mark", u"P_", u"50% a+b?.txt", u"P_50% a+b？.txt"},
      {"an emoji and Hangul prefix", u"\U0001F600\uD55C_", u"a.txt", u"\U0001F600\uD55C_a.txt"},
      {"a typed backslash-u prefix", u"\\u0041_", u"x.txt", u"\\u0041_x.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows with a null prefix switch the rule off and clear its text.
    store.SetChecked(kPrefixRuleBox, row.prefix != nullptr);
    store.SetText(kPrefixEdit, row.prefix != nullptr
                                   ? TypedTextFromWidgetText(QString::fromUtf16(row.prefix))
                                   : "");
    const std::u16string typed = row.typed;
    InstallPromptRoutine([&typed](QWidget*) {
      // The typed name reaches the prompt in the same widget-to-typed form as the prefix.
      g_promptText = TypedTextFromWidgetText(QString::fromStdU16String(typed));
      return true;
    });
    // Boxes accumulate over the rows, so each row checks only the box it added.
    const size_t mark = ui.desktop.Boxes().size();
    ui.desktop.AnswerNext(kBoxResultOk);
    ShowRenamePreview(0, 1);
    const auto boxes = ui.desktop.Boxes();
    ASSERT_EQ(boxes.size(), mark + 1);
    EXPECT_EQ(boxes[mark].caption, "信息：");
    EXPECT_EQ(boxes[mark].unicode, u"原文件名：\r\n" + row.typed +
                                       u"\r\n\r\n新文件名（1为目录，2\\3为文件）：\r\n" +
                                       row.shown + u"\r\n" + row.shown + u"\r\n" + row.shown);
  }
}

TEST_F(RenamePreviewTest, ChineseDeletionWithoutACountStopsBeforeThePrompt) {
  bool asked = false;
  InstallPromptRoutine([&](QWidget*) { return asked = true; });
  store.SetChecked(kChineseDeletionRuleBox, true);
  // A count of "0" makes the preview stop with its message before any prompt, so the prompt
  // routine is never called.
  store.SetText(kChineseDeletionCountEdit, "0");
  ui.desktop.AnswerNext(kBoxResultOk);
  ShowRenamePreview(0, 1);
  EXPECT_FALSE(asked);
  ASSERT_EQ(ui.desktop.Boxes().size(), 1u);
  EXPECT_EQ(ui.desktop.Boxes()[0].text, "选择了删除随机汉字，但未设置要删除的汉字数量。");
}

}  // namespace
