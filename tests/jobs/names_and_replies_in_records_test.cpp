// What the records say, against the service emulator: an item of unknown
// state (a delete or a move sent before a stop and never answered) is named
// as the service holds it; a reply quoted in a result log or in "err.txt" is
// written as the bytes received, its escapes never read as characters; and a
// reply that writes a name's line feed as "\n" books that very item.

#include <functional>

#include "copy_job_fixture.h"
#include "data/program_wide_objects.h"
#include "foundation/text_encodings.h"
#include "jobs/archive_job.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_request.h"
#include "jobs/folder_collection.h"
#include "web/delete_paths.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"

namespace {

using ::testing::HasSubstr;

// A reply the service may give: UTF-8 text, a JSON escape of CR LF and an
// escape of a letter, all as received.
const std::string kReply =
    U8(u8"{\"errno\":-8,\"errmsg\":\"文件不存在\\u000d\\u000a请重试 \\u0041\",\"request_id\":1}");

// A copy task's reply that names the source missing, with that reply.
const std::string kMissingReply =
    "{\"task_errno\":-9,\"status\":\"failed\",\"list\":[{\"error_code\":-9,\"from\":\"/d/a.txt\","
    "\"errmsg\":" +
    kReply + "}]}";

// Awkward names: UTF-8 as the service holds them, and the program's text of
// the same name (a real backslash before "u" written "\u005C").
struct NameRow {
  const char* name;
  std::string utf8;
  std::string text;
};

const NameRow kNames[] = {
    {"an emoji", U8(u8"x😀.txt"), "x\\uD83D\\uDE00.txt"},
    {"a double quote", "say \"hi\".txt", "say \"hi\".txt"},
    {"a backslash", "b\\c.txt", "b\\c.txt"},
    {"a literal backslash-u", "a\\u0041.txt", "a\\u005Cu0041.txt"},
};

class NamesAndRepliesInRecordsTest : public CopyJobTest {
 protected:
  void TearDown() override {
    g_archiveStopRequested = false;
    CopyJobTest::TearDown();
  }

  static std::string ErrTxtBytes() {
    return ReadFile(FileSystemPathFromText(RunDirectoryPath("err.txt")));
  }

  // The first request of `opera` raises `stop` and is never answered.
  void LoseFirstRequestAndStop(const std::string& opera, std::function<void()> stop) {
    Service().SetHook([opera, stop, lost = false](
                          const RecordedRequest& request) mutable -> std::optional<FakeReply> {
      if (lost || request.Path() != "/api/filemanager" ||
          request.target.find("opera=" + opera) == std::string::npos) {
        return std::nullopt;
      }
      lost = true;
      stop();
      return FakeReply::Fault(ReplyFault::kCloseWithoutReply);
    });
  }
};

const std::string kUnknownReason = TextToUtf8(std::string("原因：") + kUnansweredAtStopReason);

TEST_F(NamesAndRepliesInRecordsTest, AnUnansweredDeleteNamesItsPathAsHeld) {
  for (const NameRow& row : kNames) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/" + row.utf8}));
    LoseFirstRequestAndStop("delete", [] { g_renameStopRequested = true; });
    DeleteRemotePaths(GetAccountSession(), {EncodeRemoteJsonText("/d/" + row.text, false)});

    EXPECT_EQ(LogUtf8(kLogUnknownState), "/d/" + row.utf8 + " " + kUnknownReason + "\r\n");
    EXPECT_EQ(g_unknownStateCount.load(), 1);
  }
}

TEST_F(NamesAndRepliesInRecordsTest, AnUnansweredMoveNamesItsFileAndFolderAsHeld) {
  for (const NameRow& row : kNames) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/" + row.utf8}));
    LoseFirstRequestAndStop("move", [] { g_archiveStopRequested = true; });
    m_ui.desktop.AnswerNext(kBoxResultOk);
    RunArchiveJob(GetAccountSession(), "/d");

    const std::string folder = row.utf8.substr(0, row.utf8.find('.'));
    EXPECT_EQ(LogsOfKind(kLogUnknownState),
              "/d/" + row.utf8 + U8(u8"----->到：/d/") + folder + "   " + kUnknownReason + "\r\n");
  }
}

TEST_F(NamesAndRepliesInRecordsTest, AQuotedReplyIsWrittenAsReceived) {
  struct Row {
    const char* name;
    std::function<void(const std::string& after)> arrange;  // the reply ends with `after`
    std::function<void()> run;
    std::function<std::string()> record;
  };
  const Row rows[] = {
      {"the delete's failure entry",
       [](const std::string& after) {
         Fault("refused", "/api/filemanager", "opera=delete", FakeReply::Json(kReply + after));
       },
       [] { DeleteRemotePaths(GetAccountSession(), {EncodeRemoteJsonText("/d/a.txt", false)}); },
       [] { return LogUtf8(kLogDeleteFailed); }},
      {"the copy's missing-source entry",
       [](const std::string& after) {
         Fault("missing", "/share/taskquery", "", FakeReply::Json(kMissingReply + after));
       },
       [] {
         g_copySources = {"/d/a.txt"};
         CopyIntoFolder(GetAccountSession(), "%2Ft", kStamp, 0);
       },
       [] { return CopyLogUtf8(kLogCopyFailed); }},
      {"the archive's failed move in err.txt",
       [](const std::string& after) {
         Fault("refused", "/api/filemanager", "opera=move", FakeReply::Json(kReply + after));
       },
       [this] {
         m_ui.desktop.AnswerNext(kBoxResultOk);
         RunArchiveJob(GetAccountSession(), "/d");
       },
       [] { return ErrTxtBytes(); }},
      {"the collection's failed page in err.txt",
       [](const std::string& after) {
         Fault("refused", "/api/list", "", FakeReply::Json(kReply + after));
       },
       [] { FetchCollectionPage(GetAccountSession(), "/d", 1); }, [] { return ErrTxtBytes(); }},
  };
  // The escaped CR LF stays two escapes of six characters: the entry's line
  // is not split. A zero byte neither ends the quote nor goes into the file.
  const struct {
    const char* name;
    std::string after;
    std::string quoted;
  } replies[] = {
      {"text and escapes", "", "}"},
      {"zero bytes after the text", std::string("\0\0tail\0", 7), "}\\u0000\\u0000tail\\u0000"}};
  for (const auto& reply : replies) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(reply.name) + ": " + row.name);
      Reset();
      ResetCopyState();
      UseTree(RemoteTree::FromPaths({"/d/a.txt:1", "/t/"}));
      row.arrange(reply.after);
      row.run();
      EXPECT_THAT(row.record(), HasSubstr(kReply));
      EXPECT_THAT(row.record(), HasSubstr(reply.quoted));
    }
  }
}

// The service writes a line feed of a name back as "\n"; the body sent it as
// "\u000A". The failed item is booked failed, never done.
TEST_F(NamesAndRepliesInRecordsTest, AReplyWritingALineFeedAsAnEscapeBooksThatItem) {
  const std::string name = "/d/a\nb.txt";
  {
    SCOPED_TRACE("a delete whose task fails the item");
    UseTree(RemoteTree::FromPaths({name + ":1", "/d/c.txt:2"}));
    Service().Model().FailItem(name, -9);
    DeleteRemotePaths(GetAccountSession(),
                      {EncodeRemoteJsonText(name, false), EncodeRemoteJsonText("/d/c.txt", false)});
    EXPECT_EQ(g_deletedCount.load(), 1);
    EXPECT_EQ(g_deleteFailedCount.load(), 1);
    EXPECT_EQ(LogUtf8(kLogDeleted), "/d/c.txt\r\n");
    EXPECT_THAT(LogUtf8(kLogDeleteFailed), HasSubstr(name + U8(u8"   失败原因：")));
  }
  {
    SCOPED_TRACE("a batch whose task fails the item");
    Reset();
    UseTree(RemoteTree::FromPaths({name + ":1", "/d/c.txt:2"}));
    Service().Model().FailItem(name, -8);
    const std::string items =
        MakeRenameBatchItem(std::to_string(*Tree().FsId(name)), name, "n.txt") +
        MakeRenameBatchItem(std::to_string(*Tree().FsId("/d/c.txt")), "/d/c.txt", "m.txt");
    SubmitRenameBatch(GetAccountSession(), items);
    EXPECT_EQ(g_renamedCount.load(), 1);
    EXPECT_EQ(g_renameFailedCount.load(), 1);
    EXPECT_EQ(LogUtf8(kLogRenamed), "/d/c.txt---->m.txt\r\n\r\n");
  }
}

}  // namespace
