// Every file operation's body names exactly its items: names that hold the
// texts the bodies are made of ("文件名", "原路径", "目标路径", "[新文件名]",
// "[复制到目标路径]", "[原文件路径]", ",]"), an unpaired surrogate, a line feed,
// a double quote, a backslash and an emoji, beside an ordinary name. Each
// body must be a JSON list whose strings read back as exactly the source,
// the target and the new name, each item on its own; and a whole archive of
// such names through the service emulator puts each file into the folder of
// its own name.

#include <vector>

#include "copy_job_fixture.h"
#include "data/json_document.h"
#include "fakeservice/json_text.h"
#include "foundation/text_encodings.h"
#include "foundation/url_encoding.h"
#include "jobs/archive_job.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_request.h"
#include "web/delete_paths.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"
#include "web/task_list_entries.h"

namespace {

// Names in the program's text (code page 936; backslash-u notation where it
// holds "\u").
struct NameRow {
  const char* name;
  std::string text;
};

const NameRow kNames[] = {
    {"an ordinary name", "x.txt"},
    {"the move's name placeholder", "文件名.txt"},
    {"the move's source placeholder", "原路径.txt"},
    {"the move's target placeholder", "目标路径.txt"},
    {"the copy's name placeholder", "[新文件名].txt"},
    {"the copy's target placeholder", "[复制到目标路径].txt"},
    {"the copy's source placeholder", "[原文件路径].txt"},
    {"a comma before a closing bracket", "a,].txt"},
    {"an unpaired high surrogate", "x\\uD800y.txt"},
    {"an unpaired low surrogate at the end", "x\\uDC00"},
    {"a line feed", "a\nb.txt"},
    {"a double quote and a backslash", "say \"hi\" b\\c.txt"},
    {"an emoji and Hangul", "\\uD83D\\uDE00 \\uD55C.txt"},
};

// The name's code units as the service holds them (UTF-16LE bytes).
std::string Units(const std::string& text) {
  return CutUtf16AtNul(RemoteNameUtf16(text));
}

// The list a form body carries, read as a JSON reader reads it; fails the
// test when a strict JSON reader refuses it.
JsonDocument ListOfBody(const std::string& body) {
  EXPECT_EQ(body.rfind("filelist=", 0), 0u) << body;
  const std::string json = UrlDecodeText(body.substr(9), false);
  EXPECT_TRUE(ParseJson(json).has_value()) << json;
  JsonDocument list;
  EXPECT_TRUE(list.ParseUtf8(json)) << json;
  return list;
}

void ExpectItem(const JsonDocument& list, int index, const std::string& path,
                const std::string& dest, const std::string& newName) {
  const std::string at = "[" + std::to_string(index) + "].";
  EXPECT_EQ(JsonTextUnits(list, at + "path"), Units(path)) << "path of item " << index;
  if (!dest.empty()) {
    EXPECT_EQ(JsonTextUnits(list, at + "dest"), Units(dest)) << "dest of item " << index;
  }
  EXPECT_EQ(JsonTextUnits(list, at + "newname"), Units(newName)) << "newname of item " << index;
}

TEST(NamePartsInBodies, EachBodyNamesExactlyTheSourceTargetAndNewName) {
  for (const NameRow& row : kNames) {
    SCOPED_TRACE(row.name);
    const std::string source = "/d/" + row.text;
    const std::string folder = "/目标路径/" + row.text;
    const std::string newName = "文件名_" + row.text;
    {
      SCOPED_TRACE("copy");
      for (const bool keepBoth : {false, true}) {
        const JsonDocument list = ListOfBody(
            BuildCopyBody({source, "/d/x.txt"}, EncodeRemoteNameForJson(folder), keepBoth));
        EXPECT_EQ(list.GetCount(""), 2);
        ExpectItem(list, 0, source, folder, row.text);
        ExpectItem(list, 1, "/d/x.txt", folder, "x.txt");
        EXPECT_EQ(list.GetText("[1].ondup"), keepBoth ? "newcopy" : "");
      }
    }
    {
      SCOPED_TRACE("move");
      const JsonDocument list =
          ListOfBody(BuildMoveBody(EncodeRemoteNameForJson(source), EncodeRemoteNameForJson(folder),
                                   EncodeRemoteNameForJson(row.text)));
      EXPECT_EQ(list.GetCount(""), 1);
      ExpectItem(list, 0, source, folder, row.text);
    }
    {
      SCOPED_TRACE("delete");
      const JsonDocument list = ListOfBody(BuildDeleteBody(
          {EncodeRemoteJsonText(source, false), EncodeRemoteJsonText("/d/x.txt", false)}));
      EXPECT_EQ(list.GetCount(""), 2);
      EXPECT_EQ(JsonTextUnits(list, "[0]"), Units(source));
      EXPECT_EQ(JsonTextUnits(list, "[1]"), Units("/d/x.txt"));
    }
    {
      SCOPED_TRACE("rename");
      const JsonDocument list = ListOfBody(BuildRenameBody(source, newName, "12"));
      EXPECT_EQ(list.GetCount(""), 1);
      ExpectItem(list, 0, source, "", newName);
    }
    {
      SCOPED_TRACE("batch");
      const JsonDocument list =
          ListOfBody(BuildBatchBody(MakeRenameBatchItem("1", source, newName) +
                                    MakeRenameBatchItem("2", "/d/x.txt", "y.txt")));
      EXPECT_EQ(list.GetCount(""), 2);
      ExpectItem(list, 0, source, "", newName);
      ExpectItem(list, 1, "/d/x.txt", "", "y.txt");
      EXPECT_EQ(list.GetText("[1].id"), "2");
    }
  }
}

// A name without any of those texts goes out byte for byte as before.
TEST(NamePartsInBodies, OrdinaryBodiesAreSentAsBefore) {
  EXPECT_EQ(BuildMoveBody("%2Fd%2Fa.txt", "%2Fd%2Fa", "a.txt"),
            "filelist=%5B%7B%22path%22%3A%22%2Fd%2Fa.txt%22%2C%22dest%22%3A%22%2Fd%2Fa%22%2C%22"
            "newname%22%3A%22a.txt%22%7D%5D");
  EXPECT_EQ(BuildCopyBody({}, "%2Fd", false), "filelist=%5B%5D");
  EXPECT_EQ(BuildBatchBody(MakeRenameBatchItem("1", "/d/a.txt", "b.txt")),
            "filelist=%5B%7B%22id%22%3A1%2C%22path%22%3A%22%2Fd%2Fa.txt%22%2C%22newname%22%3A%22"
            "b.txt%22%7D%5D");
}

TEST_F(CopyJobTest, ArchivingNamesThatHoldTheBodysTextsMovesEachIntoItsOwnFolder) {
  const std::vector<std::string> files = {U8(u8"文件名.txt"), U8(u8"目标路径.txt"),
                                          U8(u8"原路径.txt"), "a,].txt",
                                          U8(u8"x😀.txt"),     "b.txt"};
  std::vector<std::string> start;
  std::vector<std::string> expected;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    const std::string size = ":" + std::to_string(i + 1);
    start.push_back("/r/" + name + size);
    expected.push_back("/r/" + name.substr(0, name.find('.')) + "/" + name + size);
  }
  UseTree(TreeOf(start));
  m_ui.desktop.AnswerNext(kBoxResultOk);
  RunArchiveJob(GetAccountSession(), "/r");

  EXPECT_EQ(Tree(), TreeOf(expected)) << Tree().Print();
  EXPECT_EQ(m_ui.desktop.Boxes().back().text,
            "归档处理已完成。\r\n\r\n归档成功数量：6   归档失败数量：0");
  EXPECT_EQ(ErrTxt(), "");
}

}  // namespace
