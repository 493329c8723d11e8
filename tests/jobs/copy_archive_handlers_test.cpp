// The handlers that read the remote folder tree: adding the current item to
// the copy sources, and starting the archive job on the current folder.

#include "foundation/text_encodings.h"
#include "foundation/wait_until.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job.h"

#include "copy_job_fixture.h"

namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// Turns a narrow literal into the UTF-16 text that the folder tree's items hold, so the names
// below can be written as plain string literals.
std::string U16(const char* text) {
  return TextToUtf16(text, true);
}

// root (0)
//   f (1)        folder
//     a.txt (2)  file
//   x.txt (3)    file
//   中文 (4)     folder
//   a LF b.txt (5) file, its name holding a line feed
class CopyArchiveHandlersTest : public CopyJobTest {
 protected:
  // Builds the tree drawn above; the number in brackets is the index that each Add call gets in
  // call order, and it is the index the tests pass to SetCurrent and to Add.
  void SetUp() override {
    CopyJobTest::SetUp();
    FolderTreeModel& tree = GetFolderTree();
    // The root is added under parent -1; every later item names its parent by index, so the order
    // of these calls must stay as drawn.
    tree.Add(-1, U16("demo的网盘"), kRootImage, kRootItemData);
    tree.Add(0, U16("f"), kFolderImage, kFolderItemData);
    tree.Add(1, U16("a.txt"), 13, kFileItemData);
    tree.Add(0, U16("x.txt"), 13, kFileItemData);
    tree.Add(0, U16("中文"), kFolderImage, kFolderItemData);
    tree.Add(0, U16("a\nb.txt"), 13, kFileItemData);
    // No item is current at the start, so each test must select one first; the row "no current
    // item" relies on -1 meaning no selection.
    tree.SetCurrent(-1);
  }
  // Selects `item`, types `box` into the source box, answers the boxes given
  // and runs the handler; returns the new boxes.
  std::vector<RecordedBox> Add(int item, const std::string& box, std::vector<int> answers = {}) {
    GetFolderTree().SetCurrent(item);
    GetControlStore().SetText(kCopySourcesEdit, box);
    // The recorder keeps the boxes of earlier rows in the same test, so only the boxes shown after
    // this mark are returned.
    const size_t mark = m_ui.desktop.Boxes().size();
    // The answers are queued before the handler runs, and each box it shows takes the next one.
    for (int answer : answers) {
      m_ui.desktop.AnswerNext(answer);
    }
    OnAddCopySourceSelected();
    const std::vector<RecordedBox> all = m_ui.desktop.Boxes();
    // The iterator offset is cast to a signed difference because the mark is a size_t.
    return std::vector<RecordedBox>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
  }
  static std::string Sources() { return GetControlStore().Text(kCopySourcesEdit); }
};

TEST_F(CopyArchiveHandlersTest, AddingASource) {
  const char* const question =
      "确定新增加一个待复制的文件吗？如果需要清空，请手动删除下方文本框里的内容即可。";
  struct Row {
    const char* name;
    int item;
    std::string box;
    std::vector<int> answers;
    std::string boxText;  // the one box shown; "" none
    std::string result;
  };
  // Results are JSON arrays of paths. An empty box takes the path with no question. A comma-typed
  // list is rewritten as an array only when a path is added. A duplicate, even inside a comma
  // list, leaves the box exactly as typed. A line feed in a name travels escaped, and a CR LF name
  // counts as a different path.
  const Row rows[] = {
      {"an empty box asks nothing", 2, "", {}, "", "[\"/f/a.txt\"]"},
      {"a folder, the root, a Chinese name",
       4,
       "[\"/\"]",
       {kBoxResultYes},
       question,
       "[\"/\",\"/中文\"]"},
      {"the same path twice",
       2,
       "[\"/x.txt\",\"/f/a.txt\"]",
       {kBoxResultOk},
       "当前选择的文件已在复制列表中。",
       "[\"/x.txt\",\"/f/a.txt\"]"},
      {"a second path, Yes",
       3,
       "[\"/f/a.txt\"]",
       {kBoxResultYes},
       question,
       "[\"/f/a.txt\",\"/x.txt\"]"},
      {"a second path, No", 3, "[\"/f/a.txt\"]", {kBoxResultNo}, question, "[\"/f/a.txt\"]"},
      {"a list typed with commas is kept",
       3,
       "/f/a.txt,/b",
       {kBoxResultYes},
       question,
       "[\"/f/a.txt\",\"/b\",\"/x.txt\"]"},
      {"a path in a comma list is not added twice",
       3,
       "/x.txt,/b",
       {kBoxResultOk},
       "当前选择的文件已在复制列表中。",
       "/x.txt,/b"},
      {"a name holding a line feed", 5, "", {}, "", "[\"/a\\nb.txt\"]"},
      {"a name holding a line feed is listed once",
       5,
       "[\"/x.txt\",\"/a\\nb.txt\"]",
       {kBoxResultOk},
       "当前选择的文件已在复制列表中。",
       "[\"/x.txt\",\"/a\\nb.txt\"]"},
      {"beside a name holding a CR LF",
       5,
       "[\"/a\\r\\nb.txt\"]",
       {kBoxResultYes},
       question,
       "[\"/a\\r\\nb.txt\",\"/a\\nb.txt\"]"},
      {"no current item", -1, "[\"/f/a.txt\"]", {kBoxResultOk}, "没有选中。", "[\"/f/a.txt\"]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row sets the box and the current item itself, so no row depends on the box an earlier
    // row left behind.
    const std::vector<RecordedBox> boxes = Add(row.item, row.box, row.answers);
    if (row.boxText.empty()) {
      EXPECT_THAT(boxes, IsEmpty());
    } else {
      ASSERT_THAT(boxes, SizeIs(1));
      EXPECT_EQ(boxes[0].text, row.boxText);
      // The Yes/No question differs from the notices in type and timeout. Only the notice about a
      // duplicate uses the caption without the colon.
      const bool asked = row.boxText == question;
      EXPECT_EQ(boxes[0].type, asked ? 36 : 64);
      EXPECT_EQ(boxes[0].timeoutMs, asked ? 30000 : 10000);
      EXPECT_EQ(boxes[0].caption,
                row.boxText == "当前选择的文件已在复制列表中。" ? "提示" : "提示：");
    }
    EXPECT_EQ(Sources(), row.result);
  }
}

// The box may change while the question is open (another source added): the
// answer adds the current item to the box as it is then, losing nothing.
TEST_F(CopyArchiveHandlersTest, WhatTheBoxGainsWhileTheQuestionIsOpenStays) {
  struct Row {
    const char* name;
    std::string meanwhile;  // the box when the question is answered
    std::string result;
  };
  const Row rows[] = {
      {"another source added", "[\"/f/a.txt\",\"/中文\"]", "[\"/f/a.txt\",\"/中文\",\"/x.txt\"]"},
      {"the same source added", "[\"/f/a.txt\",\"/x.txt\"]", "[\"/f/a.txt\",\"/x.txt\"]"},
      {"the box emptied", "", "[\"/x.txt\"]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The hook rewrites the box while the question is open, before the answer comes back. These
    // rows pass only if the handler reads the box again after the answer: an emptied box ends up
    // holding just "/x.txt".
    m_ui.desktop.SetBoxHook(
        [&row](const RecordedBox&) { GetControlStore().SetText(kCopySourcesEdit, row.meanwhile); });
    const std::vector<RecordedBox> boxes = Add(3, "[\"/f/a.txt\"]", {kBoxResultYes});
    // The hook captures `row` by reference, so it is cleared before that row goes out of scope.
    m_ui.desktop.SetBoxHook({});
    ASSERT_THAT(boxes, SizeIs(1));
    EXPECT_EQ(Sources(), row.result);
  }
}

TEST_F(CopyArchiveHandlersTest, NoSourceIsAddedWhileACopyJobRuns) {
  // A disabled start button stands for a running copy job; the handler shows its notice and leaves
  // the box empty.
  GetControlStore().SetEnabled(kStartCopyButton, false);
  const std::vector<RecordedBox> boxes = Add(2, "", {kBoxResultOk});
  ASSERT_THAT(boxes, SizeIs(1));
  EXPECT_EQ(boxes[0].text, "当前已有复制任务，不能切换。");
  EXPECT_EQ(Sources(), "");
}

TEST_F(CopyArchiveHandlersTest, ArchivingAFileIsRefused) {
  // Item 3 is x.txt, a file. The handler refuses it before sending any request and returns no
  // thread.
  GetFolderTree().SetCurrent(3);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  EXPECT_EQ(OnArchiveClicked(), nullptr);
  ASSERT_THAT(m_ui.desktop.Boxes(), SizeIs(1));
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, "选中的目标位置不能是文件，必须是目录。");
  EXPECT_EQ(m_ui.desktop.Boxes()[0].type, 48);
  EXPECT_THAT(Service().Requests(), IsEmpty());
}

TEST_F(CopyArchiveHandlersTest, ArchivingAsksFirst) {
  GetFolderTree().SetCurrent(1);
  // Answering No starts nothing: no request goes out and the archive button stays enabled.
  m_ui.desktop.AnswerNext(kBoxResultNo);
  EXPECT_EQ(OnArchiveClicked(), nullptr);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, "确定对选中的目录中的文件进行归档操作？");
  EXPECT_EQ(m_ui.desktop.Boxes()[0].caption, "确认：");
  EXPECT_EQ(m_ui.desktop.Boxes()[0].type, 52);
  EXPECT_TRUE(GetControlStore().Enabled(kArchiveButton));
  EXPECT_THAT(Service().Requests(), IsEmpty());
}

TEST_F(CopyArchiveHandlersTest, TheJobArchivesTheFolderThatWasConfirmed) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt", "/x.txt"}));
  GetFolderTree().SetCurrent(1);
  // While the question is open the user selects a file.
  m_ui.desktop.SetBoxHook([](const RecordedBox&) { GetFolderTree().SetCurrent(3); });
  // The first answer confirms the job; the second closes the summary box that the job shows when
  // it ends.
  m_ui.desktop.AnswerNext(kBoxResultYes);
  m_ui.desktop.AnswerNext(kBoxResultOk);  // the summary
  ThreadHandle job = OnArchiveClicked();
  ASSERT_NE(job, nullptr);
  EXPECT_FALSE(GetControlStore().Enabled(kArchiveButton));
  // The job runs on its own thread, so the button is checked only after the thread stops or the
  // 30000 ms bound passes.
  ASSERT_TRUE(WaitUntil([&] { return IsThreadRunning(job) == 0; }, 30000));
  m_ui.desktop.SetBoxHook({});
  EXPECT_TRUE(GetControlStore().Enabled(kArchiveButton));
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a/a.txt", "/x.txt"}));
  EXPECT_EQ(m_ui.desktop.Boxes().back().text,
            "归档处理已完成。\r\n\r\n归档成功数量：1   归档失败数量：0");
}

}  // namespace
