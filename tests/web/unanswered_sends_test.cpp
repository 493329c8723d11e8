// Sends the service did not answer, against the emulator: a reply lost after
// the service acted (the request is done, its connection closes without a
// reply), so that the next send finds the items gone; and a service that
// refuses every connection, which the quick sends must not flood.

#include "web/unanswered_sends.h"

#include <numeric>

#include "support/service_test_fixture.h"
#include "web/delete_paths.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_item.h"

namespace {

using ::testing::IsEmpty;

class UnansweredSendsTest : public ServiceTest {
 protected:
  std::string Item(const std::string& path, const std::string& newName) const {
    return MakeRenameBatchItem(std::to_string(*Tree().FsId(path)), path, newName);
  }

  // The fs_ids the service acted on by operations of `operation`, taking
  // only the items that still existed (0: no item at the path any more).
  std::vector<int64_t> ActedOn(const std::string& operation) const {
    std::vector<int64_t> acted;
    for (const TouchedItems& touched : Service().Model().Touched()) {
      if (touched.operation == operation) {
        for (const int64_t fsId : touched.fsIds) {
          if (fsId != 0) {
            acted.push_back(fsId);
          }
        }
      }
    }
    return acted;
  }
};

const std::string kLost = std::string(" 原因：") + kLostReplyReason;

// After a lost reply the next send finds the renamed item missing (-9): the
// item is of unknown state, never a failure; so is an item the next send
// answers with another error (the lost send may have met it first).
TEST_F(UnansweredSendsTest, ARenameFoundMissingAfterALostReplyIsOfUnknownState) {
  struct Row {
    const char* name;
    const char* modeRadio;
    bool batch;
    std::vector<std::string> tree;  // besides /d/a.txt and /d/b.txt
    std::string unknownLog;
    std::string failedLog;
    std::vector<std::string> after;
  };
  const Row rows[] = {
      {"a single rename answered at once",
       kRenameSyncRadio,
       false,
       {},
       "/d/a.txt---->A.txt" + kLost + "\r\n\r\n",
       "",
       {"/d/A.txt:1", "/d/b.txt:2"}},
      {"a single rename answered with a task",
       kRenameAsyncRadio,
       false,
       {},
       "/d/a.txt---->A.txt" + kLost + "\r\n\r\n",
       "",
       {"/d/A.txt:1", "/d/b.txt:2"}},
      {"a batch answered with a task",
       kRenameAsyncRadio,
       true,
       {},
       "/d/a.txt---->A.txt" + kLost + "\r\n\r\n" + "/d/b.txt---->B.txt" + kLost + "\r\n\r\n",
       "",
       {"/d/A.txt:1", "/d/B.txt:2"}},
      {"a batch answered at once",
       kRenameSyncRadio,
       true,
       {},
       "/d/a.txt---->A.txt" + kLost + "\r\n\r\n" + "/d/b.txt---->B.txt" + kLost + "\r\n\r\n",
       "",
       {"/d/A.txt:1", "/d/B.txt:2"}},
      // The second item's -8 may be the lost send's own answer for it: it
      // is of unknown state too.
      {"a batch whose second item meets a same-named file",
       kRenameAsyncRadio,
       true,
       {"/d/B.txt:3"},
       "/d/a.txt---->A.txt" + kLost + "\r\n\r\n" + "/d/b.txt---->B.txt 原因：" +
           kCauseSentWithoutAnswer + "，" + kEndingFailedTask + kUnknownOutcomeTail + "\r\n\r\n",
       "",
       {"/d/A.txt:1", "/d/b.txt:2", "/d/B.txt:3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    RemoteTree tree = RemoteTree::FromPaths({"/d/a.txt:1", "/d/b.txt:2"});
    for (const std::string& line : row.tree) {
      tree.AddPathLine(line);
    }
    UseTree(tree);
    Service().Model().ClearTouched();
    GetControlStore().SetChecked(row.modeRadio, true);
    const int64_t a = *Tree().FsId("/d/a.txt");
    LoseFirstReply("rename");
    if (row.batch) {
      SubmitRenameBatch(Item("/d/a.txt", "A.txt") + Item("/d/b.txt", "B.txt"));
    } else {
      std::string path = "/d/a.txt";
      std::string name = "A.txt";
      EXPECT_FALSE(RenameRemoteItem(path, name, false, std::to_string(a)));
    }
    RemoteTree after;
    for (const std::string& line : row.after) {
      after.AddPathLine(line);
    }
    EXPECT_EQ(Tree(), after);
    // The lost send renamed the item once; the next send found nothing to do.
    EXPECT_EQ(ActedOn("rename").front(), a);
    EXPECT_EQ(LogText(kLogUnknownState), row.unknownLog);
    EXPECT_EQ(LogText(kLogRenameFailed), row.failedLog);
    EXPECT_EQ(LogText(kLogRenamed), "");
    EXPECT_EQ(g_renameFailedCount.load(), row.failedLog.empty() ? 0 : 1);
    EXPECT_EQ(g_unknownStateCount.load(), row.batch && row.failedLog.empty() ? 2 : 1);
  }
}

// A delete whose reply was lost already deleted its paths: the next send
// finds them missing, and they are booked deleted, the goal met.
TEST_F(UnansweredSendsTest, ADeleteFoundMissingAfterALostReplyIsBookedDeleted) {
  struct Row {
    const char* name;
    bool failsInTask;
  };
  for (const Row& row : {Row{"the service answers with a failed task", true},
                         Row{"the service answers at once item by item", false}}) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a.txt:1", "/d/b%'s.txt:2", "/d/keep.txt:3"}));
    ModelOptions options;
    options.deleteFailsInTask = row.failsInTask;
    Service().Model().SetOptions(options);
    LoseFirstReply("delete");
    DeleteRemotePaths(
        {EncodeRemoteJsonText("/d/a.txt", false), EncodeRemoteJsonText("/d/b%'s.txt", false)});
    EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/d/keep.txt:3"}));
    EXPECT_EQ(RequestsTo("/api/filemanager").size(), 2u);
    EXPECT_EQ(LogText(kLogDeleted), "/d/a.txt\r\n/d/b%'s.txt\r\n");
    EXPECT_EQ(g_deletedCount.load(), 2);
    EXPECT_EQ(g_deleteFailedCount.load(), 0);
    EXPECT_FALSE(LogExists(kLogDeleteFailed));
  }
}

// While every connection is refused, the retry counts stay as they are, but
// each send whose connection failed is followed by a short pause: a few
// attempts a second, not thousands.
TEST_F(UnansweredSendsTest, RefusedConnectionsAreRetriedAFewTimesASecond) {
  struct Row {
    const char* name;
    const char* opera;
    size_t sends;  // the request's own retry count
  };
  const Row rows[] = {
      {"a single rename: five quick sends per attempt, thirty attempts", "rename", 150},
      {"a delete: fifty attempts", "delete", 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    GetControlStore().SetChecked(kRenameSyncRadio, true);
    Fault("refused", "/api/filemanager", row.opera, FakeReply::Fault(ReplyFault::kResetConnection));
    if (std::string(row.opera) == "rename") {
      std::string path = "/docs/old.txt";
      std::string name = "new.txt";
      EXPECT_FALSE(RenameRemoteItem(path, name, false, ""));
    } else {
      DeleteRemotePaths({EncodeRemoteJsonText("/docs/old.txt", false)});
    }
    const std::vector<std::int64_t> waits = Waits();
    const std::int64_t waitedMs = std::accumulate(waits.begin(), waits.end(), std::int64_t{0});
    const size_t sends = RequestsTo("/api/filemanager").size();
    EXPECT_EQ(sends, row.sends);
    EXPECT_LE(static_cast<std::int64_t>(sends) * 1000, 2 * waitedMs + 1000)
        << sends << " sends in " << waitedMs << " ms";
    EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/docs/old.txt:10", "/docs/keep.txt:5"}));
    EXPECT_THAT(LogText(kLogRenamed) + LogText(kLogDeleted), IsEmpty());
  }
}

}  // namespace
