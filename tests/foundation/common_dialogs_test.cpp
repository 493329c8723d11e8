// CommonDialogs through scripted dialogs: what each dialog is asked, what the
// caller gets back, and the auto-answer of the wide open dialog.

#include "foundation/common_dialogs.h"

#include <gtest/gtest.h>

#include "foundation/file_system_path.h"
#include "platform/code_page_codec.h"
#include "platform/scripted_file_dialogs.h"
#include "support/scripted_desktop_guard.h"

namespace {

// Copies char8_t bytes into a std::string so u8 literals compare with the narrow UTF-8 paths the
// scripted dialogs hold.
std::string Utf8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// `dialogs` is declared before `use`, which is given it. It is therefore built first and destroyed
// last, outliving both `use` and `common`.
struct CommonDialogsTest : ::testing::Test {
  ScriptedFileDialogs dialogs{ReportToGtest};
  ScopedFileDialogs use{dialogs};
  CommonDialogs common;

  // Fails any test that scripts more answers than dialogs it opens, so an unused answer cannot
  // hide a missing dialog call.
  ~CommonDialogsTest() override {
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << "scripted dialog answers were never asked for";
  }
};

// The filter text splits at its bar into one description and pattern pair. The initial name and
// folder reach the request unchanged, and the scripted answer comes back as the chosen path.
TEST_F(CommonDialogsTest, SaveFileAsksWithTheFilterAndFolderAndGivesThePath) {
  dialogs.AnswerNextFile({"/run/renset/ren-set-20260102.ini"});
  std::string chosen = common.SaveFile(false, "", "ren-set-20260102.ini",
                                       "改名参数界面配置ini文件|*.ini", "/run/renset");
  EXPECT_EQ(chosen, "/run/renset/ren-set-20260102.ini");
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  const FileDialogRequest request = dialogs.FileRequests()[0];
  EXPECT_EQ(request.kind, FileDialogKind::kSave);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].description, "改名参数界面配置ini文件");
  EXPECT_EQ(request.filters[0].patterns, "*.ini");
  EXPECT_EQ(request.initialFile, "ren-set-20260102.ini");
  EXPECT_EQ(request.initialFolder, "/run/renset");
  EXPECT_FALSE(request.overwritePrompt);
}

TEST_F(CommonDialogsTest, InitialFoldersReachTheDialogWithSlashes) {
  // The windows compose run directory + "\renset"; a trail byte equal to "\"
  // inside a double-byte character stays as it is. The dialog gets the file
  // system's path (UTF-8).
  const std::string kTrailBackslash = "\x81\x5c";
  // Three empty answers, one for each dialog opened below.
  dialogs.AnswerNextFile({});
  dialogs.AnswerNextFile({});
  dialogs.AnswerNextFile({});
  common.SaveFile(false, "", "ren-set-1.ini", "改名参数界面配置ini文件|*.ini", "/run\\renset");
  common.OpenFile(false, "", "", "文本文件|*.txt", "/run/" + kTrailBackslash + "\\关键词");
  common.OpenFiles(false, "", "", "/run\\");
  EXPECT_EQ(dialogs.FileRequests()[0].initialFolder, "/run/renset");
  EXPECT_EQ(dialogs.FileRequests()[1].initialFolder,
            "/run/" + Cp936ToUtf8(kTrailBackslash) + "/" + Utf8(u8"关键词"));
  // A trailing backslash still becomes a slash: "/run\\" reaches the dialog as "/run/".
  EXPECT_EQ(dialogs.FileRequests()[2].initialFolder, "/run/");
}

// An empty answer stands for a cancel; both the single and the many-file open then give "".
TEST_F(CommonDialogsTest, CancelledDialogsGiveTheEmptyText) {
  dialogs.AnswerNextFile({});
  dialogs.AnswerNextFile({});
  EXPECT_EQ(common.OpenFile(false, "", "", "文本文件|*.txt", "/run"), "");
  EXPECT_EQ(common.OpenFiles(), "");
  EXPECT_EQ(dialogs.FileRequests()[0].kind, FileDialogKind::kOpen);
  EXPECT_EQ(dialogs.FileRequests()[1].kind, FileDialogKind::kOpenMany);
}

// A single path comes back with no separator; two paths are joined by one "\r\n" with none
// trailing.
TEST_F(CommonDialogsTest, OpenFilesJoinsPathsWithCrLf) {
  dialogs.AnswerNextFile({"/d/a.txt"});
  dialogs.AnswerNextFile({"/d/a.txt", Utf8(u8"/d/关键词.txt")});
  EXPECT_EQ(common.OpenFiles(), "/d/a.txt");
  EXPECT_EQ(common.OpenFiles(), "/d/a.txt\r\n/d/关键词.txt");
}

// The dialogs answer with the file system's UTF-8 paths; the program holds a
// chosen path in the notation of typed text, every character kept.
TEST_F(CommonDialogsTest, ChosenPathsKeepEveryCharacter) {
  struct Row {
    const char* name;
    std::string chosen;  // UTF-8
    std::string held;
  };
  const Row rows[] = {
      {"code page 936 holds it", Utf8(u8"/d/关键词.txt"), "/d/关键词.txt"},
      {"Hangul and an emoji", Utf8(u8"/d/set-한😀.ini"), "/d/set-\\uD55C\\uD83D\\uDE00.ini"},
      {"a backslash-u in a name", "/d/a\\u0041.ini", "/d/a\\u005Cu0041.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One answer each for SaveFile, OpenFile and OpenFiles, so all three paths must apply the same
    // conversion.
    dialogs.AnswerNextFile({row.chosen});
    dialogs.AnswerNextFile({row.chosen});
    dialogs.AnswerNextFile({row.chosen});
    EXPECT_EQ(common.SaveFile(), row.held);
    EXPECT_EQ(common.OpenFile(), row.held);
    EXPECT_EQ(common.OpenFiles(), row.held);
    EXPECT_EQ(FileSystemPathFromNotation(row.held), row.chosen);
  }
}

// A description left without patterns is dropped, and a trailing bar adds no pair.
TEST(DialogFilter, PairsDescriptionsWithPatterns) {
  struct Row {
    const char* name;
    std::string filter;
    size_t count;
  };
  const Row rows[] = {
      {"empty", "", 0},
      {"one pair", "文本文件|*.txt", 1},
      {"two pairs", "文本文件|*.txt|全部|*.*", 2},
      {"description without patterns dropped", "文本文件|*.txt|全部", 1},
      {"trailing bar", "文本文件|*.txt|", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseDialogFilter(row.filter).size(), row.count);
  }
}

// "東" is 0x96 0x7C in code page 936: its trail byte is a "|".
TEST(DialogFilter, TrailByteEqualToBarIsNoSeparator) {
  // Splitting goes by whole characters. Only the three visible bars separate, and 東's trail bytes
  // stay inside its description and pattern.
  const std::vector<FileDialogFilter> filters = ParseDialogFilter("東京文件|*.東|全部|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "東京文件");
  EXPECT_EQ(filters[0].patterns, "*.東");
  EXPECT_EQ(filters[1].description, "全部");
}

// The name has 401 bytes, and the request must hold a prefix ending on a whole character: 1 + 126
// × 2 = 253 bytes.
TEST_F(CommonDialogsTest, LongInitialNamesAreCutBetweenCharacters) {
  dialogs.AnswerNextFile({});
  std::string name = "a";
  for (int i = 0; i < 200; ++i) {
    name += "字";
  }
  common.OpenFile(false, "", name);
  std::string sent = dialogs.FileRequests()[0].initialFile;
  EXPECT_EQ(sent.size(), 253u);  // "a" and 126 double-byte characters
  EXPECT_EQ(sent, name.substr(0, 253));
}

// 125 tenths of a point come back as size 12, and weight 700 counts as bold.
TEST_F(CommonDialogsTest, FontDialogConfirmedOrCancelled) {
  FontDialogAnswer answer;
  answer.faceName = "黑体";
  answer.pointSizeTenths = 125;
  answer.weight = 700;
  answer.italic = true;
  answer.underline = true;
  dialogs.AnswerNextFont(answer);
  dialogs.AnswerNextFont(std::nullopt);

  bool confirmed = false;
  FontRecord chosen = common.ChooseFont("宋体", 9, 0, false, false, false, false, &confirmed);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(chosen.faceName, "黑体");
  EXPECT_EQ(chosen.size, 12);
  EXPECT_TRUE(chosen.bold);
  EXPECT_TRUE(chosen.italic);
  EXPECT_TRUE(chosen.underline);
  EXPECT_FALSE(chosen.strikeout);

  // A cancel clears `confirmed` and gives back neither the answer nor the asked font. The request
  // still carried the asked "Arial" and bold.
  FontRecord cancelled = common.ChooseFont("Arial", 30, 0xFF, true, true, true, true, &confirmed);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(cancelled.faceName, "宋体");
  EXPECT_EQ(cancelled.size, 9);
  EXPECT_FALSE(cancelled.bold || cancelled.italic || cancelled.underline || cancelled.strikeout);
  EXPECT_EQ(dialogs.FontRequests()[1].faceName, "Arial");
  EXPECT_TRUE(dialogs.FontRequests()[1].bold);
}

// The path is UTF-16LE bytes followed by two zero bytes. While installed, the wide open call
// succeeds with that path and the explorer and hook flags set, without reaching the scripted
// dialogs. After removal it reaches them, and the scripted cancel makes it fail.
TEST_F(CommonDialogsTest, AutoAnswerAnswersTheWideOpenDialogUntilRemoved) {
  common.SetAutoAnswerPath(Utf16ToLeBytes(u"/home/u/上传.txt") + std::string(2, '\0'));
  EXPECT_TRUE(common.InstallAutoAnswer());
  WideOpenFileName dialog;
  EXPECT_TRUE(GetOpenFileNameWide(dialog));
  EXPECT_EQ(dialog.file, u"/home/u/上传.txt");
  EXPECT_EQ(dialog.flags & (kOfnExplorer | kOfnEnableHook), kOfnExplorer | kOfnEnableHook);
  EXPECT_TRUE(dialogs.WideOpenRequests().empty());

  common.RemoveAutoAnswer();
  dialogs.AnswerNextWideOpen(std::nullopt);
  WideOpenFileName shown;
  EXPECT_FALSE(GetOpenFileNameWide(shown));
  EXPECT_EQ(dialogs.WideOpenRequests().size(), 1u);
}

// The hook returns 1 and leaves the buffer alone when the preset is empty, or when 5 characters
// leave no room beside the terminator.
TEST_F(CommonDialogsTest, AutoAnswerWithoutFittingPathLeavesTheFileAlone) {
  struct Row {
    const char* name;
    std::u16string preset;
    size_t room;
  };
  const Row rows[] = {
      {"empty preset", u"", 260},
      {"no room for the terminator", u"/abcd", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    common.SetAutoAnswerPath(Utf16ToLeBytes(row.preset));
    WideOpenFileName dialog;
    dialog.file = u"before";
    dialog.maxFileChars = row.room;
    EXPECT_EQ(common.AutoAnswerHook(dialog), 1);
    EXPECT_EQ(dialog.file, u"before");
  }
}

// Destroying a CommonDialogs removes the answerer it installed.
TEST_F(CommonDialogsTest, ReleasingTheObjectRemovesItsAutoAnswer) {
  {
    CommonDialogs temporary;
    temporary.InstallAutoAnswer();
    EXPECT_TRUE(HasWideOpenAnswerer());
  }
  EXPECT_FALSE(HasWideOpenAnswerer());
}

}  // namespace
