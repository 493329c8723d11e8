// A file operation (rename, delete, copy, move) whose kept connection the
// service closes: while it was idle, as the operation is written into it, or
// after the service acted on it and before it answered. Whatever the moment,
// the service acts once, the item is booked done or of unknown outcome (never
// failed, never twice), and the thread goes on over one new connection.

#include <string>
#include <vector>

#include "copy_job_fixture.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job.h"
#include "jobs/copy_request.h"
#include "web/delete_paths.h"
#include "web/http_request.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_item.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The operation each row drives; 427 turns it into the name the service's posts are counted and
// lost under.
enum class Operation { kRename, kDelete, kCopy, kMove };
// kWhileIdle closes the kept connection before the operation starts, kAsWritten closes it when the
// operation's request reaches "/api/filemanager", and kAfterActing loses the first reply to the
// operation.
enum class Close { kWhileIdle, kAsWritten, kAfterActing };

class KeptConnectionFaultsTest : public CopyJobTest {
 protected:
  // Rows share one fixture, so each row resets the service and the copy state before it lays down
  // its own tree.
  void Arrange(const std::vector<std::string>& tree) {
    Reset();
    ResetCopyState();
    UseTree(TreeOf(tree));
  }

  // A request of this thread that leaves its connection kept.
  static void KeepAConnection() {
    int status = 0;
    // Any answered request leaves this thread a kept connection; the status check makes sure that
    // request did not itself fail.
    SendHttpRequest(Service().BaseUrl() + "/favicon.ico", {.status = &status});
    EXPECT_EQ(status, 200);
  }
};

// One fault case: which operation, when the connection closes, the tree the service must end with,
// and how the item is booked.
struct Row {
  const char* name;
  Operation operation;
  Close close;
  std::vector<std::string> after;
  // 1 in every kWhileIdle and kAsWritten row, 2 in every kAfterActing row, whose first reply is
  // lost.
  size_t posts;  // file operations the service read
  // The log the item is booked in: done (true) or of unknown outcome.
  bool bookedDone;
};

TEST_F(KeptConnectionFaultsTest, AClosedKeptConnectionNeverFailsOrDoublesAnItem) {
  const std::vector<std::string> renamed = {"/d/A.txt:1", "/d/keep.txt:2"};
  const std::vector<std::string> deleted = {"/d/keep.txt:2"};
  const std::vector<std::string> copied = {"/a/x.txt:1", "/d/x.txt:1"};
  const std::vector<std::string> moved = {"/arc/a/a.txt:1"};
  // Of the kAfterActing rows only the delete is booked done; the rename, copy and move are booked
  // of unknown outcome.
  const Row rows[] = {
      {"rename, closed while idle", Operation::kRename, Close::kWhileIdle, renamed, 1, true},
      {"rename, closed as it is written", Operation::kRename, Close::kAsWritten, renamed, 1, true},
      {"rename, closed after acting", Operation::kRename, Close::kAfterActing, renamed, 2, false},
      {"delete, closed while idle", Operation::kDelete, Close::kWhileIdle, deleted, 1, true},
      {"delete, closed as it is written", Operation::kDelete, Close::kAsWritten, deleted, 1, true},
      {"delete, closed after acting", Operation::kDelete, Close::kAfterActing, deleted, 2, true},
      {"copy, closed while idle", Operation::kCopy, Close::kWhileIdle, copied, 1, true},
      {"copy, closed as it is written", Operation::kCopy, Close::kAsWritten, copied, 1, true},
      {"copy, closed after acting", Operation::kCopy, Close::kAfterActing, copied, 2, false},
      {"move, closed while idle", Operation::kMove, Close::kWhileIdle, moved, 1, true},
      {"move, closed as it is written", Operation::kMove, Close::kAsWritten, moved, 1, true},
      {"move, closed after acting", Operation::kMove, Close::kAfterActing, moved, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string opera = row.operation == Operation::kRename   ? "rename"
                              : row.operation == Operation::kDelete ? "delete"
                              : row.operation == Operation::kCopy   ? "copy"
                                                                    : "move";
    // The copy starts from /a/x.txt and an empty /d, the move from /arc holding a.txt, and the
    // rename and delete from /d/a.txt beside keep.txt.
    Arrange(row.operation == Operation::kCopy ? std::vector<std::string>{"/a/x.txt:1", "/d/"}
            : row.operation == Operation::kMove
                ? std::vector<std::string>{"/arc/a.txt:1"}
                : std::vector<std::string>{"/d/a.txt:1", "/d/keep.txt:2"});
    // The copy and move trees hold no /d/a.txt, so their id text falls to "0"; only the rename
    // passes it on.
    const std::string fsId = std::to_string(Tree().FsId("/d/a.txt").value_or(0));
    KeepAConnection();
    // Clears the favicon request so that Posts below counts only the operation's own requests.
    Service().ClearRequests();
    // Snapshot taken after the kept connection exists, so the check at the end counts only
    // connections opened after the fault was set.
    const int connections = Service().Connections();
    switch (row.close) {
      case Close::kWhileIdle:
        // At least the connection just kept must be idle and closed.
        EXPECT_GE(Service().CloseIdleConnections(), 1);
        break;
      case Close::kAsWritten:
        // RequestsReceived() + 1 aims the close at the next request, which is the operation's.
        Service().CloseKeptAt(Service().RequestsReceived() + 1, "/api/filemanager");
        break;
      case Close::kAfterActing:
        LoseFirstReply(opera);
        break;
    }
    std::string done;
    std::string failed;
    std::string unknown;
    switch (row.operation) {
      case Operation::kRename: {
        GetControlStore().SetChecked(kRenameSyncRadio, true);
        std::string path = "/d/a.txt";
        std::string name = "A.txt";
        RenameRemoteItem(path, name, false, fsId);
        done = LogText(kLogRenamed);
        failed = LogText(kLogRenameFailed);
        unknown = LogText(kLogUnknownState);
        break;
      }
      case Operation::kDelete:
        DeleteRemotePaths({EncodeRemoteJsonText("/d/a.txt", false)});
        done = LogText(kLogDeleted);
        failed = LogText(kLogDeleteFailed);
        unknown = LogText(kLogUnknownState);
        break;
      case Operation::kCopy:
        g_copySources = {"/a/x.txt"};
        GetControlStore().SetChecked(kCopyKeepBothBox, true);
        // "%2Fd" is /d percent-encoded; the keep-both box makes the copy land beside any existing
        // name.
        CopyIntoFolder(GetAccountSession(), "%2Fd", kStamp, 0);
        done = LogBytesAsText(LogsOfKind(kLogCopied));
        failed = LogBytesAsText(LogsOfKind(kLogCopyFailed));
        unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
        break;
      case Operation::kMove:
        m_ui.desktop.AnswerNext(kBoxResultOk);
        RunArchiveJob(GetAccountSession(), "/arc");
        // The archive keeps no failed log of its own, so its error text stands for failure and the
        // last box (the summary answered at 479) for done.
        failed = ErrTxt();
        done = m_ui.desktop.Boxes().empty() ? std::string() : m_ui.desktop.Boxes().back().text;
        unknown = LogBytesAsText(LogsOfKind(kLogUnknownState));
        break;
    }
    // A further request after the operation, so the thread is shown to go on after the fault.
    KeepAConnection();
    Service().CloseKeptAt(0);
    EXPECT_EQ(Tree(), TreeOf(row.after));
    EXPECT_EQ(Posts(opera).size(), row.posts);
    EXPECT_THAT(failed, IsEmpty());
    if (row.bookedDone) {
      EXPECT_THAT(unknown, IsEmpty());
      EXPECT_THAT(done, HasSubstr(row.operation == Operation::kMove   ? "归档成功数量：1"
                                  : row.operation == Operation::kCopy ? "/a/x.txt"
                                                                      : "/d/a.txt"));
    } else {
      // The unknown-outcome log must name the item: x.txt for the copy, a.txt for the others.
      EXPECT_THAT(unknown, HasSubstr(row.operation == Operation::kCopy ? "x.txt" : "a.txt"));
    }
    // One reconnect: the connection the fault closed is made anew once, and
    // serves the rest of the thread's requests.
    EXPECT_EQ(Service().Connections() - connections, 1);
    EXPECT_THAT(Service().Failures(), IsEmpty());
  }
}

}  // namespace
