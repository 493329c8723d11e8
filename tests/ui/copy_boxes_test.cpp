// The copy job's two boxes against the service emulator: a path typed into
// them is taken as typed, a path chosen in the tree's menu shows every
// character of its names, and a settings file (saved and loaded, this
// version's, an earlier version's) gives each box back as it showed; the copy
// request names exactly the paths the boxes show; a character typed into a box
// keeps every line break of the name it holds.

#include <QLineEdit>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "fakeservice/json_text.h"
#include "foundation/file_system_path.h"
#include "foundation/text_encodings.h"
#include "foundation/wait_until.h"
#include "jobs/copy_job.h"
#include "jobs/copy_job_state.h"
#include "platform/code_page_codec.h"
#include "platform/scripted_file_dialogs.h"
#include "support/service_test_fixture.h"
#include "ui/form_settings.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/remote_tree.h"
#include "ui_test_support.h"
#include "web/folder_tree_model.h"

namespace {

// How the boxes come by their texts.
enum class Way {
  kAsSet,            // typed, or chosen in the tree's menu
  kSavedAndLoaded,   // then saved to a settings file and loaded back
  kThisVersionFile,  // loaded from the lines the version that marked typed text wrote
  kEarlierFile,      // loaded from the lines an earlier version wrote
};

const char* NameOf(Way way) {
  switch (way) {
    case Way::kAsSet:
      return "as set";
    case Way::kSavedAndLoaded:
      return "saved and loaded";
    case Way::kThisVersionFile:
      return "from the file of the version that marked typed text";
    case Way::kEarlierFile:
      return "from an earlier version's file";
  }
  return "";
}

struct BoxRow {
  const char* name;
  std::vector<std::string> treeSources;  // added one by one through the tree's menu (UTF-8)
  std::u16string typedDestination;       // typed into its box; empty: `treeDestination` chosen
  std::string treeDestination;           // a folder chosen in the tree's menu (UTF-8)
  std::u16string shownSources;
  std::u16string shownDestination;
  std::vector<std::string> sentPaths;  // the copy request's items (UTF-8)
  std::string sentDest;
  // The two values a settings file held for these boxes (code page 936; the
  // boxes held the notation of names in both earlier versions).
  std::string fileSources;
  std::string fileDestination;
  // False where no earlier version's file could hold the names (a lone CR
  // or LF became a line break there).
  bool inEarlierFiles = true;
};

class CopyBoxesTest : public ServiceTest {
 protected:
  static RemoteTree StartingTree() {
    return RemoteTree::FromPaths(
        {"/arch/aA/", "/arch/a\\u0041/", "/src/x.txt:1", "/copysrc/a\\u0041.txt:2",
         "/copysrc/aA.txt:3", U8(u8"/copysrc/😀.txt:4"), U8(u8"/copysrc/노래.mp3:5"),
         U8(u8"/照片/旅行😀/"), U8(u8"/照片/旅行/"), "/copysrc/a\\u0145.txt:6",
         "/copysrc/a\\u003E.txt:7", "/copysrc/a\\u0023.txt:8", "/cpsrc/a\nb.txt:9",
         "/cpsrc/c\rd.txt:10", "/cp\ndst/", "/cp\rdst/", "/cp\r\ndst/"});
  }

  // The tree item of a path (UTF-8), made with its parents as a listing
  // would make them.
  int Item(const std::string& path, bool folder) {
    if (m_items.empty()) {
      m_items["/"] =
          GetFolderTree().Add(-1, TextToUtf16("demo的网盘", true), kRootImage, kRootItemData);
    }
    if (const auto found = m_items.find(path); found != m_items.end()) {
      return found->second;
    }
    const size_t slash = path.rfind('/');
    const int parent = Item(slash == 0 ? "/" : path.substr(0, slash), true);
    const std::string units = CutUtf16AtNul(Utf8TextToUtf16(path.substr(slash + 1)));
    const int item = GetFolderTree().Add(parent, units, folder ? kFolderImage : 9,
                                         folder ? kFolderItemData : kFileItemData);
    m_items[path] = item;
    return item;
  }

  void SetBoxes(MainWindow& window, const BoxRow& row) {
    for (size_t i = 0; i < row.treeSources.size(); ++i) {
      GetFolderTree().SetCurrent(Item(row.treeSources[i], false));
      if (i > 0) {
        m_ui.desktop.AnswerNext(kBoxResultYes);  // "确定新增加一个待复制的文件吗？..."
      }
      OnAddCopySourceSelected();
    }
    if (row.typedDestination.empty()) {
      GetFolderTree().SetCurrent(Item(row.treeDestination, true));
      SetCopyDestination();
    } else {
      Box(window, kDestinationBox)->setText(Q(row.typedDestination.c_str()));
    }
  }

  void LoadFile(const std::string& content) {
    const std::string path = m_folder.Utf8("renset/boxes.ini");
    std::filesystem::create_directories(m_folder.Utf8("renset"));
    std::ofstream(path, std::ios::binary) << content;
    m_dialogs.AnswerNextFile({path});
    m_ui.desktop.AnswerNext(kBoxResultOk);  // "读取成功。"
    LoadFormSettings(GetControlStore());
  }

  void BringBoxes(MainWindow& window, const BoxRow& row, Way way) {
    if (way == Way::kAsSet || way == Way::kSavedAndLoaded) {
      SetBoxes(window, row);
    }
    if (way == Way::kSavedAndLoaded) {
      m_dialogs.AnswerNextFile({m_folder.Utf8("renset/boxes")});
      m_ui.desktop.AnswerNext(kBoxResultOk);  // "保存成功。"
      SaveFormSettings(GetControlStore());
      Box(window, kSourcesBox)->setText(QStringLiteral("changed"));
      Box(window, kDestinationBox)->setText(QStringLiteral("changed"));
      m_dialogs.AnswerNextFile({m_folder.Utf8("renset/boxes.ini")});
      m_ui.desktop.AnswerNext(kBoxResultOk);  // "读取成功。"
      LoadFormSettings(GetControlStore());
    }
    const std::string lines = "[编辑框]\r\n编辑框_被复制对象=" + row.fileSources +
                              "\r\n编辑框_复制到目标位置=" + row.fileDestination + "\r\n";
    if (way == Way::kThisVersionFile) {
      LoadFile(lines + "[文本记法]\r\n编辑框=反斜杠u\r\n");
    } else if (way == Way::kEarlierFile) {
      LoadFile(lines);
    }
  }

  // The items of the copy requests as (path, dest), UTF-8.
  std::vector<std::pair<std::string, std::string>> CopiedItems() const {
    std::vector<std::pair<std::string, std::string>> items;
    for (const RecordedRequest& request : RequestsTo("/api/filemanager")) {
      const std::optional<JsonValue> list = ParseJson(request.FormValue("filelist").value_or(""));
      EXPECT_TRUE(list.has_value()) << request.body;
      for (const JsonValue& item : list ? list->items : std::vector<JsonValue>{}) {
        items.emplace_back(item.String("path").value_or("?"), item.String("dest").value_or("?"));
      }
    }
    return items;
  }

  static QLineEdit* Box(MainWindow& window, const char16_t* name) {
    return window.ControlAs<QLineEdit>(name);
  }

  static constexpr const char16_t* kSourcesBox = u"编辑框_被复制对象";
  static constexpr const char16_t* kDestinationBox = u"编辑框_复制到目标位置";

  ScriptedFileDialogs m_dialogs{ReportToGtest};
  ScopedFileDialogs m_useDialogs{m_dialogs};
  std::map<std::string, int> m_items;
};

TEST_F(CopyBoxesTest, EachBoxShowsAndSendsEveryNameAsTheServiceHoldsIt) {
  const BoxRow rows[] = {
      {"a destination typed as the tree shows a name holding a backslash-u",
       {"/src/x.txt"},
       u"/arch/a\\u0041",
       "",
       u"[\"/src/x.txt\"]",
       u"/arch/a\\u0041",
       {"/src/x.txt"},
       "/arch/a\\u0041",
       "[\"/src/x.txt\"]",
       "/arch/a\\u0041"},
      {"the folder a\\u0041 chosen in the tree",
       {"/src/x.txt"},
       u"",
       "/arch/a\\u0041",
       u"[\"/src/x.txt\"]",
       u"/arch/a\\u0041",
       {"/src/x.txt"},
       "/arch/a\\u0041",
       "[\"/src/x.txt\"]",
       "/arch/a\\u005Cu0041"},
      {"sources from the tree holding a backslash-u, an emoji and Hangul",
       {"/copysrc/a\\u0041.txt", U8(u8"/copysrc/😀.txt"), U8(u8"/copysrc/노래.mp3")},
       u"",
       U8(u8"/照片/旅行😀"),
       u"[\"/copysrc/a\\\\u0041.txt\",\"/copysrc/😀.txt\",\"/copysrc/노래.mp3\"]",
       u"/照片/旅行😀",
       {"/copysrc/a\\u0041.txt", U8(u8"/copysrc/😀.txt"), U8(u8"/copysrc/노래.mp3")},
       U8(u8"/照片/旅行😀"),
       "[\"/copysrc/a\\\\u0041.txt\",\"/copysrc/\\uD83D\\uDE00.txt\",\"/copysrc/"
       "\\uB178\\uB798.mp3\"]",
       "/照片/旅行\\uD83D\\uDE00"},
      {"sources from the tree holding a backslash-u of a character code page 936 lacks, of "
       "'>' and of '#'",
       {"/copysrc/a\\u0145.txt", "/copysrc/a\\u003E.txt", "/copysrc/a\\u0023.txt"},
       u"",
       "/arch/aA",
       u"[\"/copysrc/a\\\\u0145.txt\",\"/copysrc/a\\\\u003E.txt\",\"/copysrc/a\\\\u0023.txt\"]",
       u"/arch/aA",
       {"/copysrc/a\\u0145.txt", "/copysrc/a\\u003E.txt", "/copysrc/a\\u0023.txt"},
       "/arch/aA",
       "[\"/copysrc/a\\\\u0145.txt\",\"/copysrc/a\\\\u003E.txt\",\"/copysrc/a\\\\u0023.txt\"]",
       "/arch/aA"},
      {"a source and a destination from the tree holding a lone LF",
       {"/cpsrc/a\nb.txt"},
       u"",
       "/cp\ndst",
       u"[\"/cpsrc/a\\nb.txt\"]",
       u"/cp\ndst",
       {"/cpsrc/a\nb.txt"},
       "/cp\ndst",
       "",
       "",
       false},
      {"a source and a destination from the tree holding a lone CR",
       {"/cpsrc/c\rd.txt"},
       u"",
       "/cp\rdst",
       u"[\"/cpsrc/c\\rd.txt\"]",
       u"/cp\rdst",
       {"/cpsrc/c\rd.txt"},
       "/cp\rdst",
       "",
       "",
       false},
  };
  for (const BoxRow& row : rows) {
    for (const Way way :
         {Way::kAsSet, Way::kSavedAndLoaded, Way::kThisVersionFile, Way::kEarlierFile}) {
      if (!row.inEarlierFiles && (way == Way::kThisVersionFile || way == Way::kEarlierFile)) {
        continue;
      }
      SCOPED_TRACE(std::string(row.name) + ", " + NameOf(way));
      Reset();
      m_items.clear();
      UseTree(StartingTree());
      ControlStore& store = GetControlStore();
      MainWindow window{store};  // binds its controls to the store
      store.SetChecked(kCopyDestinationOnlyRadio, true);
      BringBoxes(window, row, way);
      EXPECT_EQ(Box(window, kSourcesBox)->text(), Q(row.shownSources.c_str()));
      EXPECT_EQ(Box(window, kDestinationBox)->text(), Q(row.shownDestination.c_str()));

      m_ui.desktop.AnswerNext(kBoxResultOk);  // the notice before every start
      m_ui.desktop.AnswerNext(kBoxResultOk);  // "复制任务完成。"
      ThreadHandle copy = OnStartCopyClicked();
      ASSERT_NE(copy, nullptr);
      ASSERT_TRUE(WaitUntil([&] { return IsThreadRunning(copy) == 0; }, 30000));
      std::vector<std::pair<std::string, std::string>> expected;
      for (const std::string& path : row.sentPaths) {
        expected.emplace_back(path, row.sentDest);
      }
      EXPECT_EQ(CopiedItems(), expected);
      EXPECT_EQ(g_copiedCount.load(), 1);
      EXPECT_EQ(g_copyFailedCount.load(), 0);
    }
  }
}

TEST_F(CopyBoxesTest, ACharacterTypedIntoABoxKeepsTheLineBreaksOfItsName) {
  struct TypedRow {
    const char* name;
    std::string treeDestination;  // chosen in the tree's menu
    int cursor;                   // where the character is typed; -1: at the end
    std::string stored;           // the box's text in the store afterwards
  };
  const TypedRow rows[] = {
      {"a lone LF, typed at the end", "/cp\ndst", -1, "/cp\ndstx"},
      {"a lone CR, typed at the end", "/cp\rdst", -1, "/cp\rdstx"},
      {"CR LF, typed at the end", "/cp\r\ndst", -1, "/cp\r\ndstx"},
      {"a lone LF, typed right after it", "/cp\ndst", 4, "/cp\nxdst"},
      {"CR LF, typed right before it", "/cp\r\ndst", 3, "/cpx\r\ndst"},
  };
  for (const TypedRow& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    m_items.clear();
    UseTree(StartingTree());
    ControlStore& store = GetControlStore();
    MainWindow window{store};  // binds its controls to the store
    GetFolderTree().SetCurrent(Item(row.treeDestination, true));
    SetCopyDestination();
    ASSERT_EQ(store.Text(kCopyDestinationEdit), row.treeDestination);
    QLineEdit* box = Box(window, kDestinationBox);
    if (row.cursor >= 0) {
      box->setCursorPosition(row.cursor);
    }
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(store.Text(kCopyDestinationEdit), row.stored);
    EXPECT_EQ(box->text(), WidgetTextFromTypedText(row.stored));
  }
}

}  // namespace
