// Settings files of the main window's options: the writer and reader
// families, saving and loading through the dialogs, and the two buttons.

#include "ui/form_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/unicode_notation.h"
#include "platform/file_dialogs.h"
#include "platform/private_profile.h"
#include "platform/scripted_file_dialogs.h"
#include "support/file_bytes.h"
#include "support/scoped_environment.h"
#include "support/scoped_file_size_limit.h"
#include "support/scratch_folder.h"
#include "support/scripted_desktop_guard.h"
#include "ui/main_window.h"
#include "ui/main_window_setup.h"
#include "ui_test_support.h"

namespace {

// The keys of each section of a settings file, in file order.
std::map<std::string, std::vector<std::string>> KeysBySection(const std::string& content) {
  // Each section maps to its keys in the order they appear; a key seen twice is listed twice, and
  // keys before any header fall under the empty section name.
  std::map<std::string, std::vector<std::string>> keys;
  std::istringstream lines(content);
  std::string line;
  std::string section;
  while (std::getline(lines, line)) {
    // Settings files use CR LF, so the CR that getline leaves is dropped before the line is looked
    // at.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty() && line.front() == '[') {
      // The name is everything between the first and last character, so a header is taken to end
      // in ']'.
      section = line.substr(1, line.size() - 2);
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      // The key is the text before the first '=', so an '=' inside a value does not split it;
      // lines without '=', such as blank ones, are skipped.
      keys[section].push_back(line.substr(0, equals));
    }
  }
  return keys;
}

// Members are built in declaration order: the scratch folder first, then the home variable pointed
// at it, so default paths and the renset folder land in the scratch folder; the scripted dialogs
// before the guard that installs them; the store before the window built over it.
class FormSettingsTest : public ::testing::Test {
 protected:
  // m_folder is declared before m_home, so it is already built when its path is read here.
  FormSettingsTest() : m_home("QUILLMERE_HOME", m_folder.Utf8()) {}

  std::string Path(const std::string& name) const { return m_folder.Utf8(name); }
  void WriteFile(const std::string& name, const std::string& content) const {
    // Parent folders are made first so nested names such as "renset/set.ini" can be written;
    // binary mode keeps the CR LF bytes exactly as given.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  // Checks the last box shown.
  void ExpectLastBox(const char* caption, const char* text, int type, int timeoutMs) {
    // A failing ASSERT here returns only from this helper; the test goes on.
    const std::vector<RecordedBox> boxes = m_ui.desktop.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, caption);
    EXPECT_EQ(boxes.back().text, text);
    EXPECT_EQ(boxes.back().type, type);
    EXPECT_EQ(boxes.back().timeoutMs, timeoutMs);
  }

  ScratchFolder m_folder;
  ScopedEnvironment m_home;
  ScriptedDesktopGuard m_ui;
  ScriptedFileDialogs m_dialogs{ReportToGtest};
  // Holds a reference to m_dialogs, which must therefore be declared before it.
  ScopedFileDialogs m_useDialogs{m_dialogs};
  ControlStore m_store;
  // Declared last, so the store it is built over already exists.
  FormWindow m_window = MainFormWindow(m_store);
};

// text is what the box holds before saving, stored the exact value expected after '=' in the file,
// and loaded the box's text after reading it back.
struct EditRow {
  const char* name;
  std::string text;
  std::string stored;
  std::string loaded;
};

TEST_F(FormSettingsTest, EditTextsStayOnOneLineAndComeBack) {
  const EditRow rows[] = {
      {"two lines, the second with a quote", "第一行\r\n第二\"行", "第一行><br><第二#引号行",
       "第一行\r\n第二\"行"},
      {"a lone LF and a lone CR", "a\nb\rc", "a><br><b><br><c", "a\r\nb\r\nc"},
      {"typed marks are written escaped and come back as typed", "x><br><y#引号z",
       "x\\u003E<br\\u003E<y\\u0023引号z", "x><br><y#引号z"},
      {"a typed '>' that a line break follows", "x><br\r\n<y", "x\\u003E<br><br><<y",
       "x><br\r\n<y"},
      {"blanks at the ends are kept in quotes", "  mid  ", "\"  mid  \"", "  mid  "},
      {"a prefix ending in a space", "2024 ", "\"2024 \"", "2024 "},
  };
  const std::string box = "编辑框_增加前缀内容";
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("edit.ini");
    // Each row starts without a file, so the line found below can only be this row's.
    std::filesystem::remove(path);
    m_store.SetText(box, row.text);
    // The third argument is the exclusion list; the count returned is the same for every row.
    EXPECT_EQ(WriteEditTexts(m_window, path, "编辑框_百度cookies"), 17);
    // The whole line, CR LF included, is searched for, so the stored value must match exactly and
    // not just begin the same way.
    EXPECT_NE(ReadFileBytes(path).find(box + "=" + row.stored + "\r\n"), std::string::npos);
    // A value different from every row's, so an unchanged box cannot pass as a correct load.
    m_store.SetText(box, "changed");
    EXPECT_EQ(ReadEditTexts(m_window, path), 17);
    EXPECT_EQ(m_store.Text(box), row.loaded);
  }
}

// A file of an earlier version holds its edit texts as typed, in code page
// 936: a backslash-u in it is those characters, also once the file is saved
// over, and its marks are a line break and a quote.
TEST_F(FormSettingsTest, EarlierFilesLoadAsTheyDid) {
  const std::string box = "编辑框_增加前缀内容";
  WriteFile("old.ini",
            "[编辑框]\r\n" + box + "=\\u0041><br><中?%'#引号\r\n编辑框_删除文件关键词=a\r\n");
  const std::string typed = "\\u005Cu0041\r\n中?%'\"";
  EXPECT_EQ(ReadEditTexts(m_window, Path("old.ini")), 17);
  EXPECT_EQ(m_store.Text(box), typed);

  m_store.SetText(box, "saved");
  WriteEditTexts(m_window, Path("old.ini"), box);  // the box itself keeps its old value
  m_store.SetText(box, "changed");
  // Reading again after the save checks that the untouched old line still reads as it did before.
  ReadEditTexts(m_window, Path("old.ini"));
  EXPECT_EQ(m_store.Text(box), typed);
}

// The copy job's boxes hold names: each comes back from a file as the names
// it held, a lone CR or LF of a name included, and a name's own backslash-u
// in a source list of an earlier version (written "\\u" there) stays the
// name's.
TEST_F(FormSettingsTest, CopyBoxesLoadTheNamesTheyHeld) {
  // kSaved writes the row through WriteEditTexts; kEarlier writes the raw line with no notation
  // section; kMarkedTypedText adds the [文本记法] section that marks the edit values as backslash-u
  // text.
  enum class File { kSaved, kEarlier, kMarkedTypedText };
  const struct {
    const char* name;
    File file;
    const char* box;
    // Written raw when the file is hand-made, or set in the box when it is saved.
    std::string value;     // saved from the box, or the file's value
    std::u16string units;  // the box's text after loading
  } rows[] = {
      {"a destination holding a lone LF", File::kSaved, "编辑框_复制到目标位置", "/cp\ndst",
       u"/cp\ndst"},
      {"a destination holding a lone CR", File::kSaved, "编辑框_复制到目标位置", "/cp\rdst",
       u"/cp\rdst"},
      {"a destination holding CR LF, '>' and '#'", File::kSaved, "编辑框_复制到目标位置",
       "/a\r\nb>#", u"/a\r\nb>#"},
      {"a comma list holding a lone LF", File::kSaved, "编辑框_被复制对象", "/x\ny,/z",
       u"/x\ny,/z"},
      {"a list of names holding a backslash-u", File::kSaved, "编辑框_被复制对象",
       TypedTextNotation(u"[\"/x/a\\\\u0145.txt\",\"/x/\\n\"]"),
       u"[\"/x/a\\\\u0145.txt\",\"/x/\\n\"]"},
      {"earlier: a name's own backslash-u", File::kEarlier, "编辑框_被复制对象",
       "[\"/x/a\\\\u0145.txt\"]", u"[\"/x/a\\\\u0145.txt\"]"},
      {"earlier: an escaped character after a name's backslash", File::kEarlier,
       "编辑框_被复制对象", "[\"/x/\\\\\\u0145.txt\"]", u"[\"/x/\\\\Ņ.txt\"]"},
      {"earlier: an escaped character", File::kEarlier, "编辑框_被复制对象",
       "[\"/x/a\\u0145\\uD83D\\uDE00.txt\"]", u"[\"/x/aŅ😀.txt\"]"},
      {"earlier: a comma list in the notation of names", File::kEarlier, "编辑框_被复制对象",
       "/x/a\\u0145.txt,/y", u"/x/aŅ.txt,/y"},
      {"marked typed text: a name's own backslash-u of '>' and '#'", File::kMarkedTypedText,
       "编辑框_被复制对象", "[\"/x/a\\\\u003E.txt\",\"/x/a\\\\u0023.txt\"]",
       u"[\"/x/a\\\\u003E.txt\",\"/x/a\\\\u0023.txt\"]"},
      {"marked typed text: '>' and '#' its writer escaped", File::kMarkedTypedText,
       "编辑框_被复制对象", "[\"/x/b\\u003E\\u0023\\\\\\u003E.txt\",\"/x/\\u0145\"]",
       u"[\"/x/b>#\\\\>.txt\",\"/x/Ņ\"]"},
      {"marked typed text: a destination", File::kMarkedTypedText, "编辑框_复制到目标位置",
       "/d\\u003E\\u0023\\u005Cu0041", u"/d>#\\u0041"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("copy.ini");
    std::filesystem::remove(path);
    if (row.file == File::kSaved) {
      m_store.SetText(row.box, row.value);
      WriteEditTexts(m_window, path, "编辑框_百度cookies");
    } else {
      // Hand-written file: one edit line, plus the notation section only for kMarkedTypedText.
      WriteFile("copy.ini",
                "[编辑框]\r\n" + std::string(row.box) + "=" + row.value + "\r\n" +
                    (row.file == File::kMarkedTypedText ? "[文本记法]\r\n编辑框=反斜杠u\r\n" : ""));
    }
    m_store.SetText(row.box, "changed");
    ReadEditTexts(m_window, path);
    EXPECT_EQ(TypedTextUnits(m_store.Text(row.box)), row.units);
  }
}

// before is the ticked state set ahead of loading, and after is the state the loader must leave.
struct TickRow {
  const char* value;  // nullptr: no key
  bool before;
  bool after;
};

TEST_F(FormSettingsTest, OnlyJiaUnticksAndAnEmptyValueLeavesTheControl) {
  // Only "假" unticks. Every other non-empty value ticks, even "false" and "1". An empty value, a
  // missing key, or a quoted empty value with blanks around it leaves the control as it was.
  const TickRow rows[] = {
      {"真", false, true}, {"1", false, true}, {"false", false, true}, {"假", true, false},
      {"", true, true},    {"", false, false}, {nullptr, true, true},  {" \"\" ", true, true},
  };
  const std::string box = "选择框_删除文件";
  const std::string radio = "单选框_按时间倒排";
  for (const TickRow& row : rows) {
    SCOPED_TRACE(row.value == nullptr ? "no key" : row.value);
    // With no key, both section headers are still there, just empty.
    std::string content = "[选择框]\r\n[单选框]\r\n";
    if (row.value != nullptr) {
      content = "[选择框]\r\n" + box + "=" + row.value + "\r\n[单选框]\r\n" + radio + "=" +
                row.value + "\r\n";
    }
    WriteFile("ticks.ini", content);
    m_store.SetChecked(box, row.before);
    m_store.SetChecked(radio, row.before);
    // The check reader and the radio reader return 17 and 16, the same counts their writers
    // return.
    EXPECT_EQ(ReadCheckStates(m_window, Path("ticks.ini")), 17);
    EXPECT_EQ(ReadRadioStates(m_window, Path("ticks.ini")), 16);
    EXPECT_EQ(m_store.Checked(box), row.after);
    EXPECT_EQ(m_store.Checked(radio), row.after);
  }
}

TEST_F(FormSettingsTest, AWrittenFileHoldsTheMainWindowsControlsOnly) {
  // Another window's controls share the program's store.
  m_store.SetText("编辑框1", "keyword window");
  m_store.SetChecked("选择框1", true);
  // Excluded by the third argument of the edit writer, so its value must not reach the file.
  m_store.SetText("编辑框_百度cookies", "BDUSS=secret");
  // A ticked box must be written as 真.
  m_store.SetChecked("选择框_删除目录", true);
  const std::string path = Path("all.ini");
  // An empty exclusion list writes every radio and check of the window.
  EXPECT_EQ(WriteRadioStates(m_window, path, ""), 16);
  EXPECT_EQ(WriteCheckStates(m_window, path, ""), 17);
  EXPECT_EQ(WriteEditTexts(m_window, path, "编辑框_百度cookies"), 17);
  const std::string content = ReadFileBytes(path);
  const auto keys = KeysBySection(content);
  EXPECT_EQ(keys.at("单选框").size(), 16u);
  EXPECT_EQ(keys.at("选择框").size(), 17u);
  // 16 edit keys, while the writer returned 17; the excluded cookies box is the one absent.
  EXPECT_EQ(keys.at("编辑框").size(), 16u);
  EXPECT_EQ(content.find("编辑框1"), std::string::npos);
  EXPECT_EQ(content.find("选择框1="), std::string::npos);
  EXPECT_EQ(content.find("secret"), std::string::npos);
  EXPECT_NE(content.find("选择框_删除目录=真\r\n"), std::string::npos);
  // The window's control order.
  EXPECT_EQ(keys.at("单选框").front(), "单选框_修改对象全部修改");
  EXPECT_EQ(keys.at("单选框").back(), "单选框_复制到指定目录_包括子目录");
}

// The list is split on '|' and compared whole and case-sensitively; an empty list excludes
// nothing.
TEST_F(FormSettingsTest, ExclusionListsMatchWholeNames) {
  EXPECT_TRUE(IsControlNotExcluded("", "编辑框_a"));
  EXPECT_FALSE(IsControlNotExcluded("编辑框_b|编辑框_a", "编辑框_a"));
  // Neither a longer name nor a prefix of the control's name counts as a match.
  EXPECT_TRUE(IsControlNotExcluded("编辑框_ab|编辑框", "编辑框_a"));
  EXPECT_TRUE(IsControlNotExcluded("编辑框_A", "编辑框_a"));
}

TEST_F(FormSettingsTest, AnEmptyPathMeansTheDefaultFileInData) {
  m_store.SetChecked("选择框_删除文件", true);
  EXPECT_EQ(WriteCheckStates(m_window, "", ""), 17);
  // The file is read back with the profile reader, independent of the form's own readers.
  EXPECT_EQ(ReadProfileText(Path("data/setsoft.ini"), "选择框", "选择框_删除文件"), "真");
}

struct NameRow {
  const char* chosen;
  const char* saved;
};

TEST_F(FormSettingsTest, SavedNamesEndInOneIni) {
  // The extension check is case-sensitive, so "abc.INI" gets ".ini" added.
  const NameRow rows[] = {{"abc", "abc.ini"}, {"abc.ini", "abc.ini"}, {"abc.INI", "abc.INI.ini"}};
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.chosen);
    // The folder is removed before each row, so the existence check sees only this row's file and
    // each save must recreate renset.
    std::filesystem::remove_all(Path("renset"));
    m_dialogs.AnswerNextFile({Path(std::string("renset/") + row.chosen)});
    // A timed-out success box still leaves the file saved.
    m_ui.desktop.AnswerNext(kBoxResultTimedOut);
    SaveFormSettings(m_store);
    EXPECT_TRUE(std::filesystem::exists(Path(std::string("renset/") + row.saved)));
    ExpectLastBox("提示", "保存成功。", 64, 5000);
  }
  // Only the first save's request is checked: the proposed name, the renset folder, a single *.ini
  // filter, and no dialog-side overwrite prompt.
  const FileDialogRequest request = m_dialogs.FileRequests().at(0);
  EXPECT_EQ(request.kind, FileDialogKind::kSave);
  EXPECT_EQ(request.initialFile, "ren-set-20250709.ini");
  EXPECT_EQ(request.initialFolder, Path("renset"));
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].description, "改名参数界面配置ini文件");
  EXPECT_EQ(request.filters[0].patterns, "*.ini");
  EXPECT_FALSE(request.overwritePrompt);
  // After the last row, the first file in renset has the .ini extension.
  EXPECT_EQ(std::filesystem::directory_iterator(Path("renset"))->path().extension(), ".ini");
}

TEST_F(FormSettingsTest, OverwritingAsksAndKeepsExtraKeys) {
  // Holds a key the window lacks and a foreign section, both of which an overwrite must keep.
  const std::string old =
      "[选择框]\r\n选择框_删除文件=假\r\n选择框_以后新增=真\r\n[mine]\r\nx=1\r\n";
  // No and timed out must both leave the file untouched; only Yes replaces it.
  const int answers[] = {kBoxResultNo, kBoxResultTimedOut, kBoxResultYes};
  m_store.SetChecked("选择框_删除文件", true);
  for (int answer : answers) {
    SCOPED_TRACE(answer);
    WriteFile("renset/set.ini", old);
    m_dialogs.AnswerNextFile({Path("renset/set.ini")});
    m_ui.desktop.AnswerNext(answer);
    // On Yes, a second answer is queued for the success box that follows the question.
    if (answer == kBoxResultYes) {
      m_ui.desktop.AnswerNext(kBoxResultOk);
    }
    SaveFormSettings(m_store);
    const std::string content = ReadFileBytes(Path("renset/set.ini"));
    if (answer != kBoxResultYes) {
      EXPECT_EQ(content, old);
      ExpectLastBox("提示", "此文件已存在，是否覆盖？", 52, 10000);
      continue;
    }
    ExpectLastBox("提示", "保存成功。", 64, 5000);
    // rfind at position 0 tests that the content starts with this text: the existing key is
    // updated in place, and the extra key stays after it.
    EXPECT_EQ(content.rfind("[选择框]\r\n选择框_删除文件=真\r\n选择框_以后新增=真\r\n", 0), 0u);
    EXPECT_NE(content.find("[mine]\r\nx=1\r\n"), std::string::npos);
  }
}

std::string Utf8(std::u8string_view text) {
  // Copies the UTF-8 bytes as they are into a std::string.
  return std::string(text.begin(), text.end());
}

// A name chosen in the dialog is the file on disk, every character kept: two
// names that code page 936 cannot hold are two files (no question about the
// other), a typed "?" is no pattern, a "\" is a character of the name, and each
// file loads back as the one it is.
TEST_F(FormSettingsTest, AChosenNameIsTheFileOnDisk) {
  struct Row {
    const char* name;
    std::string chosen;  // in renset, UTF-8
    std::string file;
  };
  const Row rows[] = {
      {"Hangul and an emoji", Utf8(u8"set-한😀"), Utf8(u8"set-한😀.ini")},
      {"others that code page 936 lacks as well", Utf8(u8"set-국😎"), Utf8(u8"set-국😎.ini")},
      {"typed question marks", "set-??.ini", "set-??.ini"},
      {"a name of Hangul only", Utf8(u8"한국.ini"), Utf8(u8"한국.ini")},
      {"a backslash", "set\\u0041", "set\\u0041.ini"},
  };
  const std::string box = "编辑框_增加前缀内容";
  // A file that "?" as a pattern would match, and that nobody chose.
  WriteFile("renset/set-ab.ini", "[mine]\r\nx=1\r\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The box holds the row's name, so loading each file back shows which file was read.
    m_store.SetText(box, row.name);
    m_dialogs.AnswerNextFile({Path("renset/" + row.chosen)});
    m_ui.desktop.AnswerNext(kBoxResultOk);
    // Counting before the save lets the check after it prove that exactly one box, the success
    // box, was shown.
    const size_t boxes = m_ui.desktop.Boxes().size();
    SaveFormSettings(m_store);
    ASSERT_EQ(m_ui.desktop.Boxes().size(), boxes + 1);  // no question about another file
    ExpectLastBox("提示", "保存成功。", 64, 5000);
    EXPECT_TRUE(std::filesystem::exists(Path("renset/" + row.file)));
  }
  // The folder must hold the untouched set-ab.ini plus one file per row: none merged into another,
  // none found through "?".
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(Path("renset"))) {
    made.push_back(entry.path().filename().string());
  }
  std::sort(made.begin(), made.end());
  std::vector<std::string> expected = {"set-ab.ini"};
  for (const Row& row : rows) {
    expected.push_back(row.file);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(made, expected);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_store.SetText(box, "changed");
    // Each row's own file is chosen; the box text must come back as that row's name.
    m_dialogs.AnswerNextFile({Path("renset/" + row.file)});
    m_ui.desktop.AnswerNext(kBoxResultOk);
    LoadFormSettings(m_store);
    ExpectLastBox("提示", "读取成功。", 64, 5000);
    EXPECT_EQ(m_store.Text(box), row.name);
  }
}

TEST_F(FormSettingsTest, ACancelledDialogChangesNothing) {
  // An empty answer stands for a cancelled dialog.
  m_dialogs.AnswerNextFile({});
  SaveFormSettings(m_store);
  m_store.SetText("编辑框_当天修改数量", "500");
  m_dialogs.AnswerNextFile({});
  LoadFormSettings(m_store);
  EXPECT_EQ(m_store.Text("编辑框_当天修改数量"), "500");
  EXPECT_TRUE(m_ui.desktop.Boxes().empty());
  // is_empty throws on a missing path, so this also needs the renset folder to exist after the
  // cancelled save.
  EXPECT_TRUE(std::filesystem::is_empty(Path("renset")));
}

TEST_F(FormSettingsTest, LoadingWithoutEditSectionEmptiesTheEditBoxesButTheCookies) {
  // A file with only a radio section still counts as a settings file.
  WriteFile("renset/radios.ini", "[单选框]\r\n单选框_按名称倒排=真\r\n单选框_按名称正排=假\r\n");
  // Only names starting with 编辑框 are edit boxes.
  for (const std::string& name : m_window.controlNames) {
    if (name.rfind("编辑框", 0) == 0) {
      m_store.SetText(name, "before");
    }
  }
  m_dialogs.AnswerNextFile({Path("renset/radios.ini")});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  LoadFormSettings(m_store);
  ExpectLastBox("提示", "读取成功。", 64, 5000);
  int emptied = 0;
  for (const std::string& name : m_window.controlNames) {
    if (name.rfind("编辑框", 0) == 0 && name != "编辑框_百度cookies") {
      EXPECT_EQ(m_store.Text(name), "") << name;
      ++emptied;
    }
  }
  // 16 boxes are emptied, all but the cookies box, which keeps its text.
  EXPECT_EQ(emptied, 16);
  EXPECT_EQ(m_store.Text("编辑框_百度cookies"), "before");
  EXPECT_TRUE(m_store.Checked("单选框_按名称倒排"));
  EXPECT_FALSE(m_store.Checked("单选框_按名称正排"));
  EXPECT_EQ(m_dialogs.FileRequests().at(0).kind, FileDialogKind::kOpen);
  EXPECT_EQ(m_dialogs.FileRequests().at(0).initialFolder, Path("renset"));
}

TEST_F(FormSettingsTest, FilesThatAreNoSettingsAndTargetsThatCannotBeWrittenShowFailures) {
  m_store.SetText("编辑框_当天修改数量", "500");
  // A section from another settings family, a missing file, and a folder named like a file must
  // all be refused the same way, leaving the store as it was.
  WriteFile("other.ini", "[netset]\r\ncurl=1\r\n");
  std::filesystem::create_directories(Path("a-folder.ini"));
  for (const char* name : {"other.ini", "missing.ini", "a-folder.ini"}) {
    SCOPED_TRACE(name);
    m_dialogs.AnswerNextFile({Path(name)});
    m_ui.desktop.AnswerNext(kBoxResultOk);
    LoadFormSettings(m_store);
    ExpectLastBox("提示", "读取失败，不是界面配置文件。", 48, 5000);
    EXPECT_EQ(m_store.Text("编辑框_当天修改数量"), "500");
  }

  // Settings file inside a folder made read-only below, for the second save failure.
  WriteFile("kept/set.ini", "[单选框]\r\n");
  std::filesystem::permissions(
      Path("kept"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root ignores the folder's permissions, so that case is skipped when the folder is still
  // writable.
  const bool writable = ::access(Path("kept").c_str(), W_OK) == 0;  // root writes anyway
  // The first name's folder does not exist, so the save must fail rather than create it.
  for (const char* name : {"no-such-folder/set.ini", "kept/set.ini"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "kept/set.ini") {
      if (writable) {
        break;
      }
      // The existing file brings the overwrite question first; Yes is queued ahead of the answer
      // for the failure box.
      m_ui.desktop.AnswerNext(kBoxResultYes);
    }
    m_dialogs.AnswerNextFile({Path(name)});
    m_ui.desktop.AnswerNext(kBoxResultOk);
    SaveFormSettings(m_store);
    ExpectLastBox("提示", "保存失败了。", 48, 5000);
  }
  // Write permission is restored so the scratch folder can be cleaned up.
  std::filesystem::permissions(Path("kept"), std::filesystem::perms::owner_all);
  // The refused save left the existing file's bytes as they were.
  EXPECT_EQ(ReadFileBytes(Path("kept/set.ini")), "[单选框]\r\n");
}

// A save over an existing settings file that cannot be written (here: the
// process may not write files that large, which holds for root too) keeps
// the old file as it was.
TEST_F(FormSettingsTest, AFailedSaveOverAnExistingFileKeepsIt) {
  WriteFile("kept/set.ini", "[单选框]\r\n");
  m_dialogs.AnswerNextFile({Path("kept/set.ini")});
  m_ui.desktop.AnswerNext(kBoxResultYes);  // replace the existing file
  m_ui.desktop.AnswerNext(kBoxResultOk);
  {
    // The limit lasts only for this block, so the reads below are not limited.
    ScopedFileSizeLimit limit(16);
    // Without an active limit the save could succeed, and the test would prove nothing.
    ASSERT_TRUE(limit.Active());
    SaveFormSettings(m_store);
  }
  ExpectLastBox("提示", "保存失败了。", 48, 5000);
  EXPECT_EQ(ReadFileBytes(Path("kept/set.ini")), "[单选框]\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(Path("kept"))) {
    EXPECT_EQ(entry.path().filename(), "set.ini");  // no half-written file beside it
  }
}

// The main window with its handlers, over a store and program folder of its
// own.
class FormSettingsWindowTest : public ::testing::Test {
 protected:
  // The handlers are installed after every member is built; m_window is declared last, after the
  // store it is built over.
  FormSettingsWindowTest() { InstallMainWindowHandlers(m_window.Handlers(), &m_window); }

  ScratchFolder m_folder;
  ScopedEnvironment m_home{"QUILLMERE_HOME", m_folder.Utf8()};
  ScriptedDesktopGuard m_ui;
  ScriptedFileDialogs m_dialogs{ReportToGtest};
  ScopedFileDialogs m_useDialogs{m_dialogs};
  ControlStore m_store;
  MainWindow m_window{m_store};
};

TEST_F(FormSettingsWindowTest, TheButtonsSaveAndLoadTheWindowsControls) {
  auto* byTimeDown = m_window.ControlAs<QRadioButton>(u"单选框_按时间倒排");
  auto* byNameUp = m_window.ControlAs<QRadioButton>(u"单选框_按名称正排");
  byTimeDown->click();
  // Clicking the radio updates the store as well as the control.
  ASSERT_TRUE(m_store.Checked(Cp(u"单选框_按时间倒排")));

  // Saved without an extension; it is loaded back below as "mine.ini".
  m_dialogs.AnswerNextFile({m_folder.Utf8("renset/mine")});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  m_window.ControlAs<QAbstractButton>(u"按钮_保存界面配置")->click();
  // Ticking the other radio unticks byTimeDown, so the load must tick it again.
  byNameUp->click();
  ASSERT_FALSE(byTimeDown->isChecked());

  m_dialogs.AnswerNextFile({m_folder.Utf8("renset/mine.ini")});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  m_window.ControlAs<QAbstractButton>(u"按钮_读取配置")->click();
  EXPECT_TRUE(byTimeDown->isChecked());
  EXPECT_FALSE(byNameUp->isChecked());
  EXPECT_FALSE(m_store.Checked(Cp(u"单选框_按名称正排")));
  // One box from the save and one from the load.
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 2u);
  EXPECT_EQ(m_ui.desktop.Boxes()[1].text, "读取成功。");
}

// Texts typed into the main window's boxes come back exactly through the two
// buttons, whatever characters they hold.
TEST_F(FormSettingsWindowTest, TypedTextsComeBackThroughTheButtons) {
  const struct {
    const char16_t* box;
    const char16_t* typed;
  } rows[] = {
      {u"编辑框_删除文件关键词", u"한국,안녕"},
      {u"编辑框_增加前缀内容", u"😀_"},
      {u"编辑框_增加后缀内容", u"_\\u0041😀"},
      {u"编辑框_不包含的关键词", u"%41,it's,中文?,한"},
  };
  for (const auto& row : rows) {
    // Texts are set through the line edits themselves, so the window's conversion into the store
    // is part of the round trip.
    m_window.ControlAs<QLineEdit>(row.box)->setText(Q(row.typed));
  }
  m_dialogs.AnswerNextFile({m_folder.Utf8("renset/typed")});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  m_window.ControlAs<QAbstractButton>(u"按钮_保存界面配置")->click();
  for (const auto& row : rows) {
    m_window.ControlAs<QLineEdit>(row.box)->setText(QStringLiteral("changed"));
  }

  m_dialogs.AnswerNextFile({m_folder.Utf8("renset/typed.ini")});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  m_window.ControlAs<QAbstractButton>(u"按钮_读取配置")->click();
  // Only the success boxes of the save and the load are shown.
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 2u);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, "保存成功。");
  for (const auto& row : rows) {
    EXPECT_EQ(m_window.ControlAs<QLineEdit>(row.box)->text(), Q(row.typed));
  }
}

}  // namespace
