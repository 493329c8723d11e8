// Deleting remote paths against the service emulator: the request as sent,
// the busy retries, and the outcome booked per path.

#include "web/delete_paths.h"

#include <algorithm>
#include <filesystem>

#include "foundation/url_encoding.h"
#include "support/service_test_fixture.h"
#include "web/item_request_hold.h"
#include "web/result_log.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Every test starts from four files under /a. One of them, "/a/keep.txt", is never in a request,
// so a check on the whole tree shows that a delete removed only the paths it was sent.
class DeletePathsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The base SetUp runs first so that UseTree replaces the account's tree it prepared. "/a/y
    // z.txt" and the Chinese name are here for the space and non-ASCII cases of the request body.
    UseTree(RemoteTree::FromPaths({"/a/x.txt", "/a/y z.txt", U8(u8"/a/中文.txt"), "/a/keep.txt"}));
  }
  // DeleteRemotePaths takes paths that are already URL-encoded, so each path goes through
  // UrlEncodeText one by one. Input order is kept, and an empty list gives an empty list.
  static std::vector<std::string> Encoded(const std::vector<std::string>& paths) {
    std::vector<std::string> encoded;
    for (const std::string& path : paths) {
      encoded.push_back(UrlEncodeText(path));
    }
    return encoded;
  }
  // Only requests to the file manager route are counted. Task queries made while an asynchronous
  // delete is followed do not change the post counts the tests check.
  std::vector<RecordedRequest> Posts() const { return RequestsTo("/api/filemanager"); }
  // The file of a result log of account "demo" is resolved while g_counterLock is held.
  // FileSystemPathFromText turns it into a path that std::filesystem::remove can use on the same
  // file the bookings write to.
  static std::string LogUtf8Path(const char* kind) {
    std::lock_guard lock(g_counterLock);
    return FileSystemPathFromText(ResultLogPath("demo", kind));
  }
};

TEST_F(DeletePathsTest, OnePathGoesOutInTheGoldenForm) {
  DeleteRemotePaths(Encoded({"/a/x.txt"}));
  const std::vector<RecordedRequest> posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].tls);
  // The logid query value comes from MakeLogIdFromBaiduId, and the bdstoken comes from the
  // emulated account. Every other query field is fixed text.
  EXPECT_EQ(posts[0].target,
            "/api/filemanager?opera=delete&async=2&onnest=fail&channel=chunlei&web=1&app_id=250528"
            "&bdstoken=" +
                Account().bdstoken + "&logid=" + MakeLogIdFromBaiduId() + "&clienttype=0");
  // Inside the form value the JSON array's brackets, slashes and commas are percent-encoded, but
  // the double quotes are sent as they are. For example, "/a/x.txt" becomes "%2Fa%2Fx.txt" between
  // quotes.
  EXPECT_EQ(posts[0].body, "filelist=%5B\"%2Fa%2Fx.txt\"%5D");
  // The expected User-Agent is kDefaultHttpHeaderLine without its first 12 characters.
  EXPECT_EQ(posts[0].Header("User-Agent"), std::string(kDefaultHttpHeaderLine).substr(12));
  EXPECT_EQ(posts[0].Header("X-Requested-With"), std::nullopt);
  // A success shows in three places: the path is gone from the emulator's tree, the counter is 1,
  // and one CRLF-ended line is in the deleted log.
  EXPECT_EQ(Tree().Find("/a/x.txt"), nullptr);
  EXPECT_EQ(g_deletedCount.load(), 1);
  EXPECT_EQ(LogText(kLogDeleted), "/a/x.txt\r\n");
}

TEST_F(DeletePathsTest, ThreePathsAreOneRequestAndThreeEntries) {
  // Three paths go out in one POST. Each path is still booked on its own log line, in the order it
  // was sent.
  DeleteRemotePaths(Encoded({"/a/x.txt", "/a/y z.txt", "/a/中文.txt"}));
  ASSERT_EQ(Posts().size(), 1u);
  EXPECT_EQ(
      Posts()[0].body,
      "filelist=%5B\"%2Fa%2Fx.txt\"%2C\"%2Fa%2Fy+z.txt\"%2C\"%2Fa%2F%E4%B8%AD%E6%96%87.txt\"%5D");
  EXPECT_EQ(g_deletedCount.load(), 3);
  EXPECT_EQ(g_deleteFailedCount.load(), 0);
  EXPECT_EQ(LogText(kLogDeleted), "/a/x.txt\r\n/a/y z.txt\r\n/a/中文.txt\r\n");
  // The tree comparison shows that only "/a/keep.txt" is left, so no other file was touched.
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/a/keep.txt"}));
}

// Booking a path works out the file of its log entry once, whichever of the
// three logs it goes to; a log removed during the job gets the later entries.
TEST_F(DeletePathsTest, EachBookedPathLooksItsLogUpOnce) {
  // The tree is replaced, so "/a/gone.txt" and "/a/gone2.txt" do not exist and their deletes are
  // booked as failures.
  UseTree(RemoteTree::FromPaths({"/a/p0.txt", "/a/p1.txt", "/a/p2.txt", "/a/p3.txt"}));
  // The first entry of each log makes its path.
  DeleteRemotePaths(Encoded({"/a/p0.txt"}));
  // A missing path is booked as a failure, and that creates the failed log before the look-ups are
  // counted.
  DeleteRemotePaths(Encoded({"/a/gone.txt"}));
  // The deleted log is removed after its first entry. Later deleted entries must land in a file at
  // the same path, which is why the expected log text starts at p1.
  std::filesystem::remove(LogUtf8Path(kLogDeleted));
  // From here on four paths are booked: three deleted and one failed.
  const std::uint64_t before = ResultLogPathLookUps();
  for (const char* path : {"/a/p1.txt", "/a/gone2.txt", "/a/p2.txt", "/a/p3.txt"}) {
    DeleteRemotePaths(Encoded({path}));
  }
  // There are four look-ups for four bookings. The file that had to be made again after its
  // removal costs no extra look-up.
  EXPECT_EQ(ResultLogPathLookUps() - before, 4u);
  EXPECT_EQ(g_deletedCount.load(), 4);
  // The two failures are gone.txt, booked before the count started, and gone2.txt.
  EXPECT_EQ(g_deleteFailedCount.load(), 2);
  EXPECT_EQ(LogText(kLogDeleted), "/a/p1.txt\r\n/a/p2.txt\r\n/a/p3.txt\r\n");
  // The "\r\n" before gone2 shows that its entry follows gone.txt's entry in the same failed log.
  EXPECT_THAT(LogText(kLogDeleteFailed), ::testing::HasSubstr("\r\n/a/gone2.txt   失败原因："));
}

TEST_F(DeletePathsTest, WithoutBaiduIdTheLogIdIsEmpty) {
  // The session's cookies are rebuilt with BDUSS and STOKEN only, so there is no BAIDUID cookie.
  AccountSession session = GetAccountSession();
  session.cookies = "BDUSS=" + Account().bduss + "; STOKEN=" + Account().stoken;
  SetAccountSession(session);
  DeleteRemotePaths(Encoded({"/a/x.txt"}));
  ASSERT_EQ(Posts().size(), 1u);
  // Without BAIDUID the logid parameter is still sent, just with an empty value, and the delete
  // still goes through.
  EXPECT_THAT(Posts()[0].target, HasSubstr("&logid=&clienttype=0"));
  EXPECT_EQ(g_deletedCount.load(), 1);
}

TEST_F(DeletePathsTest, ReplyBranchesBookTheirOutcome) {
  // In each row, times is how many answers the fault gives; -1 is used for rows that never get
  // past the fault. posts is the number of requests sent. waits lists every sleep in order.
  struct Row {
    const char* name;
    FakeReply reply;
    int times;
    int posts;
    std::vector<std::int64_t> waits;
    bool deleted;
    std::string reason;  // the failure entry after the path; "" for a success
  };
  // The rows call a reply made with ItemReply(111, path) "busy". A busy reply whose path is empty
  // is not taken as busy and is not retried.
  const std::string busy = ItemReply(111, "/a/x.txt");
  const std::string identity = IdentityReply();
  const std::string emptyBusyPath = ItemReply(111, "");
  const std::string missing = ItemReply(-9, "/a/x.txt");
  const Row rows[] = {
      {"busy twice, then deleted", FakeReply::Json(busy), 2, 3, {1000, 1000}, true, ""},
      {"empty replies retry after a short pause",
       FakeReply::Fault(ReplyFault::kCloseWithoutReply),
       3,
       4,
       {kConnectionFailureWaitMs, kConnectionFailureWaitMs, kConnectionFailureWaitMs},
       true,
       ""},
      {"identity check",
       FakeReply::Json(identity),
       -1,
       1,
       {},
       false,
       "   失败原因：删除文件需要验证您的身份。教程：" + IdentityCheckTutorialUrl() + "   " +
           identity},
      {"busy without a path is no busy answer",
       FakeReply::Json(emptyBusyPath),
       -1,
       1,
       {},
       false,
       "   失败原因：" + emptyBusyPath},
      {"busy fifty times", FakeReply::Json(busy), -1, 50, std::vector<std::int64_t>(50, 1000),
       false, "   失败原因：" + busy},
      {"missing path", FakeReply::Json(missing), -1, 1, {}, false, "   失败原因：" + missing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset, a fresh tree and a cleared request log make each row count only its own posts, waits,
    // counters and log lines.
    Reset();
    UseTree(RemoteTree::FromPaths({"/a/x.txt", "/a/keep.txt"}));
    Service().ClearRequests();
    // The fault applies only to delete requests to the file manager route, so any other request is
    // answered by the emulator as usual.
    Fault(row.name, "/api/filemanager", "opera=delete", row.reply, 1, row.times);
    DeleteRemotePaths(Encoded({"/a/x.txt"}));
    EXPECT_EQ(static_cast<int>(Posts().size()), row.posts);
    EXPECT_EQ(Waits(), row.waits);
    EXPECT_EQ(g_deletedCount.load(), row.deleted ? 1 : 0);
    EXPECT_EQ(g_deleteFailedCount.load(), row.deleted ? 0 : 1);
    EXPECT_EQ(LogText(kLogDeleted), row.deleted ? "/a/x.txt\r\n" : "");
    // A failure line is the path, then the row's reason text, then CRLF.
    EXPECT_EQ(LogText(kLogDeleteFailed), row.deleted ? "" : "/a/x.txt" + row.reason + "\r\n");
    EXPECT_EQ(Tree().Find("/a/x.txt") == nullptr, row.deleted);
  }
}

// A synchronous answer lists each path's outcome: another task busy on any
// listed path (not only the first) asks for a retry, and a list that names
// every path of the request books each as it says.
TEST_F(DeletePathsTest, ASynchronousInfoListIsReadItemByItem) {
  // The listing helper builds a synchronous answer with errno 12 and an info list that has one
  // entry per path.
  const auto listing = [](const std::string& items) {
    return "{\"errno\":12,\"info\":[" + items + "],\"request_id\":7}";
  };
  const std::string xDone = "{\"errno\":0,\"path\":\"/a/x.txt\"}";
  const std::string yBusy = "{\"errno\":111,\"path\":\"/a/y z.txt\"}";
  const std::string yBad = "{\"errno\":-7,\"path\":\"/a/y z.txt\"}";
  struct Row {
    const char* name;
    std::string reply;
    int times;
    int posts;
    std::vector<std::int64_t> waits;
    std::string deletedLog;
    std::vector<std::string> failed;  // the paths booked failed
  };
  // For the busy row, one busy entry on the second path makes the whole request be sent again
  // once, after a 1000 ms wait. The second post reaches the emulator and deletes both paths.
  const Row rows[] = {
      {"busy on the second path, then both deleted",
       listing(xDone + "," + yBusy),
       1,
       2,
       {1000},
       "/a/x.txt\r\n/a/y z.txt\r\n",
       {}},
      {"one deleted, one refused: each as the list says",
       listing(xDone + "," + yBad),
       -1,
       1,
       {},
       "/a/x.txt\r\n",
       {"/a/y z.txt"}},
      {"a list naming one path of two: both failed",
       listing(yBad),
       -1,
       1,
       {},
       "",
       {"/a/x.txt", "/a/y z.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/a/x.txt", "/a/y z.txt", "/a/keep.txt"}));
    Service().ClearRequests();
    Fault(row.name, "/api/filemanager", "opera=delete", FakeReply::Json(row.reply), 1, row.times);
    DeleteRemotePaths(Encoded({"/a/x.txt", "/a/y z.txt"}));
    EXPECT_EQ(static_cast<int>(Posts().size()), row.posts);
    EXPECT_EQ(Waits(), row.waits);
    EXPECT_EQ(LogText(kLogDeleted), row.deletedLog);
    // Each failed path's line carries the whole reply as its reason, even when the list names only
    // the other path.
    std::string failedLog;
    for (const std::string& path : row.failed) {
      failedLog += path + "   失败原因：" + row.reply + "\r\n";
    }
    EXPECT_EQ(LogText(kLogDeleteFailed), failedLog);
    // For example, in the row with "one deleted, one refused", 1 path is failed, so 2 - 1 = 1 path
    // is deleted.
    EXPECT_EQ(g_deletedCount.load(), 2 - static_cast<int>(row.failed.size()));
    // Counted per path, as logged: the two counts add up to the paths sent.
    EXPECT_EQ(g_deleteFailedCount.load(), static_cast<int>(row.failed.size()));
  }
}

// The service answers an asynchronous delete with a task id before the task
// ran; the outcome is the one the task reports.
TEST_F(DeletePathsTest, TheTaskIsFollowedToItsOutcome) {
  struct Row {
    // runningPolls is the number of task queries answered "still running" before the task ends.
    // polls is the total number of task queries. Every poll after the first is preceded by a 300
    // ms wait.
    const char* name;
    int runningPolls;
    bool failXInTask;       // the emulator fails "/a/x.txt" inside the task
    std::string taskReply;  // every task query's answer (empty: the emulator's)
    bool neverFinishes;
    int polls;
    std::vector<std::string> deleted;  // the paths booked deleted
    bool failed;                       // a failure booked for "/a/x.txt"
    // Both paths booked of unknown outcome with this reason: the task may
    // have deleted them (nullptr: none).
    const char* unknownReason;
  };
  const Row rows[] = {
      {"runs twice, then succeeds",
       2,
       false,
       "",
       false,
       3,
       {"/a/x.txt", "/a/y z.txt"},
       false,
       nullptr},
      {"one item fails in the task", 0, true, "", false, 1, {"/a/y z.txt"}, true, nullptr},
      {"the task fails as a whole naming no path",
       0,
       false,
       TaskFailReply(),
       false,
       1,
       {},
       false,
       kCauseFailedTaskNamingNoItems},
      // Entries for other paths say as little of the paths sent as no list.
      {"the task fails naming only another path",
       0,
       false,
       TaskFailListReply({{-9, "/a/other.txt", ""}, {-8, "/a/X.txt", ""}}),
       false,
       1,
       {},
       false,
       kCauseFailedTaskNamingNoItems},
      {"the task never ends", 0, false, "", true, 200, {}, false, kCauseTaskGivenUp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/a/x.txt", "/a/y z.txt", "/a/keep.txt"}));
    Service().ClearRequests();
    ModelOptions options;
    options.taskRunningPolls = row.runningPolls;
    options.tasksNeverFinish = row.neverFinishes;
    Service().Model().SetOptions(options);
    if (row.failXInTask) {
      Service().Model().FailItem("/a/x.txt", -9);
    }
    if (!row.taskReply.empty()) {
      // This fault replaces every task query answer from the emulator with the row's reply.
      Fault("task reply", "/share/taskquery", "", FakeReply::Json(row.taskReply));
    }
    DeleteRemotePaths(Encoded({"/a/x.txt", "/a/y z.txt"}));
    ASSERT_EQ(Posts().size(), 1u);
    const std::vector<RecordedRequest> polls = RequestsTo("/share/taskquery");
    ASSERT_EQ(static_cast<int>(polls.size()), row.polls);
    EXPECT_TRUE(polls[0].tls);
    EXPECT_EQ(polls[0].Header("Cookie"), Account().CookieText());
    // The number of waits is polls - 1. For example, 200 polls give 199 waits of 300 ms.
    EXPECT_EQ(Waits(), std::vector<std::int64_t>(static_cast<size_t>(row.polls - 1), 300));
    std::string deletedLog;
    for (const std::string& path : row.deleted) {
      deletedLog += path + "\r\n";
    }
    EXPECT_EQ(LogText(kLogDeleted), deletedLog);
    EXPECT_EQ(g_deletedCount.load(), static_cast<int>(row.deleted.size()));
    const int unknown = row.unknownReason != nullptr ? 2 : 0;
    // An unknown outcome counts as neither deleted nor failed. For example, in the "one item fails
    // in the task" row, 2 - 1 - 0 = 1 failure.
    EXPECT_EQ(g_deleteFailedCount.load(), 2 - static_cast<int>(row.deleted.size()) - unknown);
    EXPECT_EQ(g_unknownStateCount.load(), unknown);
    // The unknown-state log has one line per path in the order the paths were sent. Each line is
    // the path, the reason marker, the reason, kUnknownOutcomeTail and CRLF.
    EXPECT_EQ(LogText(kLogUnknownState),
              unknown == 0
                  ? ""
                  : "/a/x.txt 原因：" + std::string(row.unknownReason) + kUnknownOutcomeTail +
                        "\r\n/a/y z.txt 原因：" + row.unknownReason + kUnknownOutcomeTail + "\r\n");
    const std::string failedLog = LogText(kLogDeleteFailed);
    // A failure inside the task puts "/a/x.txt" at the very start of the failed log. Its reason
    // carries the task's JSON, which contains its status.
    EXPECT_EQ(failedLog.find("/a/x.txt   失败原因："), row.failed ? 0 : std::string::npos);
    if (row.failed) {
      EXPECT_THAT(failedLog, HasSubstr("\"status\":"));
    }
  }
}

// A failed delete task lists only the paths that failed: a path it does not
// name was deleted, and is booked as a deleted path is.
TEST_F(DeletePathsTest, AFailedTaskNamesOnlyItsFailuresAndTheOtherPathsWereDeleted) {
  // The emulator fails the missing path inside the task. Each path the task does not name was
  // deleted and is booked the same way as a plain success.
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> deleted;
    std::string missing;
  };
  const Row rows[] = {
      {"[ok, missing]", {"/a/x.txt", "/a/gone.txt"}, {"/a/x.txt"}, "/a/gone.txt"},
      {"[missing, ok, ok]",
       {"/a/gone.txt", "/a/x.txt", "/a/y z.txt"},
       {"/a/x.txt", "/a/y z.txt"},
       "/a/gone.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/a/x.txt", "/a/y z.txt", "/a/keep.txt"}));
    DeleteRemotePaths(Encoded(row.paths));

    ASSERT_EQ(Posts().size(), 1u);
    // A single task query is enough, because the first answer already reports that the task
    // failed.
    ASSERT_EQ(RequestsTo("/share/taskquery").size(), 1u);
    std::string deletedLog;
    for (const std::string& path : row.deleted) {
      deletedLog += path + "\r\n";
      EXPECT_EQ(Tree().Find(path), nullptr);
    }
    EXPECT_EQ(LogText(kLogDeleted), deletedLog);
    EXPECT_EQ(g_deletedCount.load(), static_cast<int>(row.deleted.size()));
    EXPECT_EQ(g_deleteFailedCount.load(), 1);
    const std::string failedLog = LogText(kLogDeleteFailed);
    // The failure reason starts with the task query's reply, whose top-level errno is 0 even
    // though the task status inside it is "failed".
    EXPECT_EQ(failedLog.find(row.missing + "   失败原因：{\"errno\":0,"), 0u);
    EXPECT_THAT(failedLog, HasSubstr("\"status\":\"failed\",\"list\":[{\"error_code\":-9,"));
    // There is only one line, so only the missing path is booked failed. Its position in the
    // request (first or last) does not matter.
    EXPECT_EQ(std::count(failedLog.begin(), failedLog.end(), '\n'), 1);
    EXPECT_NE(Tree().Find("/a/keep.txt"), nullptr);
  }
}

TEST_F(DeletePathsTest, AStopDuringTheTaskPollFollowsItFasterAndItsBoundBooksUnknownState) {
  ModelOptions options;
  options.tasksNeverFinish = true;
  Service().Model().SetOptions(options);
  // The stop comes at the first poll, its bound passes at the third.
  int polls = 0;
  // The hook runs for each request before it is answered. Returning std::nullopt leaves the answer
  // to the emulator, whose task here never finishes.
  Service().SetHook([&polls](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/share/taskquery") {
      ++polls;
      g_renameStopRequested = true;
      // A stop is requested at every poll. The stop's bound counts as passed from the third poll
      // on.
      g_renameStopBoundPassed = polls >= 3;
    }
    return std::nullopt;
  });
  DeleteRemotePaths(Encoded({"/a/x.txt"}));
  EXPECT_EQ(RequestsTo("/share/taskquery").size(), 3u);
  // The last wait ends at once: the bound has passed.
  EXPECT_THAT(Waits(),
              ::testing::ElementsAre(kStoppedPollWaitMs, kStoppedPollWaitMs, kStoppedPollWaitMs));
  // A path left unanswered when the bound passes is neither deleted nor failed. It is booked only
  // in the unknown-state log, with kUnansweredAtStopReason, and the other two logs are never
  // created.
  EXPECT_EQ(g_deletedCount.load() + g_deleteFailedCount.load(), 0);
  EXPECT_EQ(g_unknownStateCount.load(), 1);
  EXPECT_FALSE(LogExists(kLogDeleted));
  EXPECT_FALSE(LogExists(kLogDeleteFailed));
  EXPECT_EQ(LogText(kLogUnknownState),
            std::string("/a/x.txt 原因：") + kUnansweredAtStopReason + "\r\n");
}

TEST_F(DeletePathsTest, NothingHappensForNoPathsOrAStoppedTask) {
  // An empty path list sends nothing.
  DeleteRemotePaths({});
  // A stop requested before the call also sends nothing and books nothing.
  g_renameStopRequested = 1;
  DeleteRemotePaths(Encoded({"/a/x.txt"}));
  EXPECT_THAT(Posts(), IsEmpty());
  EXPECT_EQ(g_deletedCount.load() + g_deleteFailedCount.load(), 0);
  EXPECT_EQ(LogText(kLogDeleteFailed), "");
}

}  // namespace

namespace {

// The tree's delete reads a synchronous answer by the entry for its own path:
// an entry for another path says nothing of it.
TEST_F(DeletePathsTest, TheTreesDeleteReadsOnlyTheEntryForItsPath) {
  // Each row gives the synchronous entries the delete answer lists. Only an exact match on
  // "/a/x.txt" decides the outcome.
  struct Row {
    const char* name;
    std::vector<std::pair<int, std::string>> entries;
    TreeDeleteOutcome outcome;
  };
  const Row rows[] = {
      {"its path deleted, a look-alike too",
       {{0, "/a/x.txt.bak"}, {0, "/a/x.txt"}},
       TreeDeleteOutcome::kDeleted},
      {"its path deleted, another path failed",
       {{-8, "/a/keep.txt"}, {0, "/a/x.txt"}},
       TreeDeleteOutcome::kDeleted},
      {"its path failed, a look-alike deleted",
       {{-8, "/a/x.txt"}, {0, "/a/X.txt"}},
       TreeDeleteOutcome::kFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // The answer is built from the row's entries with ItemsReply and is given to every delete
    // request to the file manager route.
    Fault("answer", "/api/filemanager", "opera=delete", FakeReply::Json(ItemsReply(row.entries)));
    std::string reply;
    // SendTreeDelete returns the outcome and fills reply through its last argument. It sends
    // exactly one POST, with no retry.
    EXPECT_EQ(SendTreeDelete(GetAccountSession(), "/a/x.txt", reply), row.outcome);
    EXPECT_EQ(Posts().size(), 1u);
  }
}

}  // namespace
