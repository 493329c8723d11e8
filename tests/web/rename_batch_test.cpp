// Batch rename against the service emulator: the request as sent, the task
// followed to its end, and every item booked by its exact path.

#include "web/rename_batch.h"

#include "foundation/text_encodings.h"
#include "foundation/url_encoding.h"
#include "support/service_test_fixture.h"
#include "web/item_request_hold.h"
#include "web/main_window_controls.h"
#include "web/service_text.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One item as the apply phase writes it.
std::string Item(const std::string& fsId, const std::string& path, const std::string& newName) {
  // After URL encoding, '+' becomes "%20" and the apostrophe becomes the percent-encoded U+2019 in
  // UTF-8. That is why a name written with "'" turns up with U+2019 in the tree.
  const auto encode = [](const std::string& text) {
    return ReplaceAllText(ReplaceAllText(UrlEncodeText(text), "+", "%20"), "'", "%E2%80%99");
  };
  // The item is a percent-encoded JSON object, with the id inserted as a bare number. It always
  // ends in an encoded comma ("%2C"), which BuildBatchBody takes off the last item.
  return "%7B%22id%22%3A" + fsId + "%2C%22path%22%3A%22" + encode(path) +
         "%22%2C%22newname%22%3A%22" + encode(newName) + "%22%7D%2C";
}

// Each test starts from a tree holding "/d/a", "/d/a.txt" and "/d/b c.txt".
class RenameBatchTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    UseTree(RemoteTree::FromPaths({"/d/a", "/d/a.txt", "/d/b c.txt"}));
  }
  // Dereferences the id unchecked, so the path must be in the current tree.
  std::string Id(const std::string& path) const { return std::to_string(*Tree().FsId(path)); }
  std::string TwoItems() const {
    return Item(Id("/d/a"), "/d/a", "x") + Item(Id("/d/a.txt"), "/d/a.txt", "y.txt");
  }
  std::vector<RecordedRequest> Posts() const { return RequestsTo("/api/filemanager"); }
  std::vector<RecordedRequest> Polls() const { return RequestsTo("/share/taskquery"); }
  // The times value is handed to Fault unchanged, and the default is -1.
  static void TaskReplies(FakeReply reply, int times = -1) {
    Fault("task", "/share/taskquery", "", std::move(reply), 1, times);
  }
};

// With two running polls before the task finishes, there are three polls and one 1500 ms wait
// between each pair of them.
TEST_F(RenameBatchTest, AsynchronousBatchIsFollowedAndBookedRenamed) {
  ModelOptions options;
  options.taskRunningPolls = 2;
  Service().Model().SetOptions(options);
  const std::string items = TwoItems();
  SubmitRenameBatch(items);

  const std::vector<RecordedRequest> posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  // Drops the last item's three-byte "%2C" and wraps the rest in the encoded brackets "%5B" ...
  // "%5D", just as BuildBatchBody does.
  const std::string body = "filelist=%5B" + items.substr(0, items.size() - 3) + "%5D";
  EXPECT_EQ(posts[0].body, body);
  // With neither mode radio checked, the request asks for async=2, the task mode.
  EXPECT_THAT(posts[0].target,
              HasSubstr("?async=2&onnest=fail&opera=rename&bdstoken=" + Account().bdstoken +
                        "&clienttype=0&app_id=250528&web="
                        "1&dp-logid="));
  EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(posts[0].Header("X-Requested-With"), "XMLHttpRequest");
  ASSERT_EQ(Polls().size(), 3u);
  EXPECT_TRUE(Polls()[0].tls);
  EXPECT_EQ(Waits(), (std::vector<std::int64_t>{1500, 1500}));

  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/d/x", "/d/y.txt", "/d/b c.txt"}));
  EXPECT_EQ(g_renamedCount.load(), 2);
  EXPECT_EQ(g_dailyRenamedCount.load(), 2);
  // Each booked item is logged as "old path---->new name" followed by a blank line.
  EXPECT_EQ(LogText(kLogRenamed), "/d/a---->x\r\n\r\n/d/a.txt---->y.txt\r\n\r\n");
  EXPECT_EQ(m_ui.desktop.StatusText(kBatchStatusPanel), "本次提交进度：%");
}

// With the synchronous radio checked, the request carries async=0 and the reply alone decides, so
// no task is polled.
TEST_F(RenameBatchTest, SynchronousSuccessEndsTheAttempts) {
  GetControlStore().SetChecked(kRenameSyncRadio, true);
  SubmitRenameBatch(TwoItems() + Item(Id("/d/b c.txt"), "/d/b c.txt", "b d's.txt"));
  ASSERT_EQ(Posts().size(), 1u);
  EXPECT_THAT(Posts()[0].target, HasSubstr("?async=0&"));
  EXPECT_THAT(Polls(), IsEmpty());
  EXPECT_EQ(g_renamedCount.load(), 3);
  EXPECT_EQ(g_unknownStateCount.load(), 0);
  EXPECT_NE(Tree().Find(U8(u8"/d/b d\u2019s.txt")), nullptr);
  EXPECT_EQ(LogText(kLogRenamed),
            "/d/a---->x\r\n\r\n/d/a.txt---->y.txt\r\n\r\n/d/b c.txt---->b d’s.txt\r\n\r\n");
  EXPECT_EQ(m_ui.desktop.StatusText(kBatchStatusPanel), "正在提交：1：1");
}

// "/d/a" is a prefix of "/d/a.txt". Matching by prefix would fail both items, while the exact path
// fails only one.
TEST_F(RenameBatchTest, ListedFailuresAreMatchedByTheirExactPath) {
  // The failed task names only "/d/a"; "/d/a.txt", which it does not name,
  // was renamed.
  TaskReplies(FakeReply::Json(TaskFailListReply({{-8, "/d/a", "/d/x"}})));
  SubmitRenameBatch(TwoItems());
  EXPECT_EQ(Posts().size(), 1u);
  EXPECT_EQ(g_renameFailedCount.load(), 1);
  EXPECT_EQ(g_renamedCount.load(), 1);
  EXPECT_EQ(LogText(kLogRenameFailed), "/d/a---->x   失败原因：-8\r\n\r\n");
  EXPECT_EQ(LogText(kLogRenamed), "/d/a.txt---->y.txt\r\n\r\n");
  EXPECT_EQ(g_dailyRenamedCount.load(), 1);
}

// The service's failed task lists the items that failed, and may list the
// renamed ones after them: every item it does not name with an error was
// renamed, and is booked as a renamed item is.
TEST_F(RenameBatchTest, AFailedTaskNamesItsFailuresAndTheOtherItemsWereRenamed) {
  struct Row {
    const char* name;
    std::vector<int> errnos;  // the service's answer per item of "/d/f0" ... ; 0 renamed
    bool doneListed;          // the failed task lists the renamed items after the failures
  };
  const Row rows[] = {
      {"[ok, -8, ok]", {0, -8, 0}, false},
      {"[-9, ok, -7, ok]", {-9, 0, -7, 0}, false},
      {"[ok, -8, ok], the renamed listed after the failure", {0, -8, 0}, true},
      {"[-9, ok, -7, ok], the renamed listed after the failures", {-9, 0, -7, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Counters, logs and the tree carry over between rows unless they are reset.
    Reset();
    std::vector<std::string> paths;
    for (size_t i = 0; i < row.errnos.size(); ++i) {
      paths.push_back("/d/f" + std::to_string(i));
    }
    RemoteTree tree;
    for (const std::string& path : paths) {
      tree.AddFile(path, 0);
    }
    UseTree(std::move(tree));
    ModelOptions options;
    options.failedTaskListsDoneItems = row.doneListed;
    Service().Model().SetOptions(options);
    // Starting the day's count at 7 shows that renamed items are added to it, not written over it.
    g_dailyRenamedCount = 7;
    GetControlStore().SetChecked(kRenameAsyncRadio, true);
    std::string items;
    std::string renamedLog;
    std::string failedLog;
    RemoteTree after;
    int renamed = 0;
    // Builds the items together with the expected logs and tree. For example, the row {0, -8, 0}
    // expects f0→n0 and f2→n2 renamed, f1 left in place and failed with -8, two renamed, one
    // failed, and a day's count of 9.
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::string newName = "n" + std::to_string(i);
      items += Item(Id(paths[i]), paths[i], newName);
      const int itemErrno = row.errnos[i];
      if (itemErrno != 0) {
        Service().Model().FailItem(paths[i], itemErrno);
      }
      if (itemErrno == 0) {
        renamedLog += paths[i] + "---->" + newName + "\r\n\r\n";
        after.AddFile("/d/" + newName, 0);
        ++renamed;
      } else {
        failedLog +=
            paths[i] + "---->" + newName + "   失败原因：" + std::to_string(itemErrno) + "\r\n\r\n";
        after.AddFile(paths[i], 0);
      }
    }
    SubmitRenameBatch(items);

    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Tree(), after);
    EXPECT_EQ(g_renamedCount.load(), renamed);
    EXPECT_EQ(g_renameFailedCount.load(), static_cast<int>(paths.size()) - renamed);
    EXPECT_EQ(g_unknownStateCount.load(), 0);
    EXPECT_EQ(g_dailyRenamedCount.load(), 7 + renamed);
    EXPECT_EQ(LogText(kLogRenamed), renamedLog);
    EXPECT_EQ(LogText(kLogRenameFailed), failedLog);
  }
}

// When nothing was renamed, the renamed log file is not created at all, rather than left empty.
TEST_F(RenameBatchTest, AListNamingEveryItemWithAnErrorBooksOnlyFailures) {
  Service().Model().FailItem("/d/a", -9);
  Service().Model().FailItem("/d/a.txt", -8);
  SubmitRenameBatch(TwoItems());
  EXPECT_EQ(g_renameFailedCount.load(), 2);
  EXPECT_EQ(g_renamedCount.load(), 0);
  EXPECT_EQ(LogText(kLogRenameFailed),
            "/d/a---->x   失败原因：-9\r\n\r\n/d/a.txt---->y.txt   失败原因：-8\r\n\r\n");
  EXPECT_FALSE(LogExists(kLogRenamed));
}

TEST_F(RenameBatchTest, TheServicesOwnListBooksEachItem) {
  UseTree(RemoteTree::FromPaths({"/d/a", "/d/a.txt", U8(u8"/d/中.txt")}));
  Service().Model().FailItem(U8(u8"/d/中.txt"), -7);
  SubmitRenameBatch(TwoItems() + Item(Id(U8(u8"/d/中.txt")), "/d/中.txt", "文.txt"));
  EXPECT_EQ(g_renameFailedCount.load(), 1);
  EXPECT_EQ(g_renamedCount.load(), 2);
  EXPECT_EQ(LogText(kLogRenameFailed), "/d/中.txt---->文.txt   失败原因：-7\r\n\r\n");
  EXPECT_EQ(LogText(kLogRenamed), "/d/a---->x\r\n\r\n/d/a.txt---->y.txt\r\n\r\n");
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/d/x", "/d/y.txt", U8(u8"/d/中.txt")}));
}

// A failed task names the items that failed, by "from" or by "path"; the
// others were renamed; what was renamed counts towards the day's limit, also
// in a partly failed batch.
TEST_F(RenameBatchTest, PartlyFailedBatchesBookWhatEachEntrySays) {
  // A failure may be named by "path" instead of "from"; the first row's reply uses "path" with -7.
  // Every row expects one item renamed and one failed, so the day's count ends at 8.
  struct Row {
    const char* name;
    const char* mode;
    std::string taskReply;  // empty: the service's own replies
    bool failA;             // the service fails "/d/a.txt" with -8
    int renamed;
    int failed;
    std::string renamedLog;
    std::string failedLog;
  };
  const Row rows[] = {
      {"failed task naming its item by path", kRenameAsyncRadio,
       "{\"errno\":0,\"request_id\":1,\"task_errno\":4,\"status\":\"failed\",\"list\":[{"
       "\"error_code\":-7,\"path\":\"\\/d\\/a.txt\"}]}",
       false, 1, 1, "/d/a---->x\r\n\r\n", "/d/a.txt---->y.txt   失败原因：-7\r\n\r\n"},
      {"partly failed task", kRenameAsyncRadio, "", true, 1, 1, "/d/a---->x\r\n\r\n",
       "/d/a.txt---->y.txt   失败原因：-8\r\n\r\n"},
      {"partly failed synchronous batch", kRenameSyncRadio, "", true, 1, 1, "/d/a---->x\r\n\r\n",
       "/d/a.txt---->y.txt   失败原因：-8\r\n\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a", "/d/a.txt", "/d/b c.txt"}));
    g_dailyRenamedCount = 7;
    GetControlStore().SetChecked(row.mode, true);
    // An empty reply means the model answers the polls itself.
    if (!row.taskReply.empty()) {
      TaskReplies(FakeReply::Json(row.taskReply));
    }
    if (row.failA) {
      Service().Model().FailItem("/d/a.txt", -8);
    }
    SubmitRenameBatch(TwoItems());
    EXPECT_EQ(Posts().size(), 1u);
    EXPECT_EQ(g_renamedCount.load(), row.renamed);
    EXPECT_EQ(g_renameFailedCount.load(), row.failed);
    EXPECT_EQ(g_unknownStateCount.load(), 0);
    EXPECT_EQ(g_dailyRenamedCount.load(), 7 + row.renamed);
    EXPECT_EQ(LogText(kLogRenamed), row.renamedLog);
    EXPECT_EQ(LogText(kLogRenameFailed), row.failedLog);
  }
}

// A synchronous reply's `info` list names every item the service renamed,
// with errno 0, and every item it failed: an item it does not name is of
// unknown state, never renamed and never failed. Names that JSON reads
// differently stand beside their look-alikes.
TEST_F(RenameBatchTest, ASynchronousInfoListBooksWhatItNamesAndNothingElse) {
  struct Row {
    const char* name;
    std::string reply;
    std::string renamedLog;
    std::string failedLog;
    std::vector<std::string> unknown;  // the items booked of unknown state
  };
  const std::string slashU = "/d/a\\u0041.txt";  // a real backslash, then "u0041"
  const std::string quoted = "/d/say \"hi\".txt";
  const std::string twin = "/d/aA.txt";
  const Row rows[] = {
      {"every named entry 0, one item unnamed",
       "{\"errno\":0,\"info\":[{\"errno\":0,\"path\":\"\\/d\\/a\\\\u0041.txt\"},{\"errno\":0,"
       "\"path\":\"\\/d\\/say \\\"hi\\\".txt\"}],\"request_id\":1}",
       slashU + "---->n1.txt\r\n\r\n" + quoted + "---->n3.txt\r\n\r\n",
       "",
       {twin + "---->n2.txt"}},
      {"a named error, two items unnamed",
       "{\"errno\":12,\"info\":[{\"errno\":-8,\"path\":\"\\/d\\/a\\\\u0041.txt\"}],"
       "\"request_id\":1}",
       "",
       slashU + "---->n1.txt   失败原因：-8\r\n\r\n",
       {twin + "---->n2.txt", quoted + "---->n3.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({slashU, twin, quoted, "/d/say hi.txt"}));
    g_dailyRenamedCount = 7;
    GetControlStore().SetChecked(kRenameSyncRadio, true);
    Fault("sync", "/api/filemanager", "opera=rename", FakeReply::Json(row.reply));
    SubmitRenameBatch(MakeRenameBatchItem(Id(slashU), "/d/a\\u005Cu0041.txt", "n1.txt") +
                      MakeRenameBatchItem(Id(twin), twin, "n2.txt") +
                      MakeRenameBatchItem(Id(quoted), quoted, "n3.txt"));
    EXPECT_EQ(Posts().size(), 1u);
    // The expected renamed count is the number of log entries, counted by their "---->"
    // separators.
    const int renamed = CountTextOccurrences(row.renamedLog, "---->");
    EXPECT_EQ(g_renamedCount.load(), renamed);
    EXPECT_EQ(g_dailyRenamedCount.load(), 7 + renamed);
    EXPECT_EQ(g_renameFailedCount.load(), CountTextOccurrences(row.failedLog, "---->"));
    EXPECT_EQ(g_unknownStateCount.load(), static_cast<int>(row.unknown.size()));
    EXPECT_EQ(LogText(kLogRenamed), row.renamedLog);
    EXPECT_EQ(LogText(kLogRenameFailed), row.failedLog);
    std::string unknownLog;
    for (const std::string& item : row.unknown) {
      // Each unknown item's reason is the whole reply text.
      unknownLog += item + " 原因：" + row.reply + "\r\n\r\n";
    }
    EXPECT_EQ(LogText(kLogUnknownState), unknownLog);
  }
}

// A task that fails naming none of its items may have renamed any of them:
// they are booked of unknown outcome, never failed.
TEST_F(RenameBatchTest, AWholeFailureIsSubmittedFiveTimesThenBookedOfUnknownOutcome) {
  // A failed task that names no items makes the batch submit five times with 3000 ms between
  // submissions, each followed by one poll. Because any item may have been renamed, the batch
  // books them as of unknown outcome, not failed.
  TaskReplies(FakeReply::Json(TaskFailReply()));
  SubmitRenameBatch(TwoItems());
  EXPECT_EQ(Posts().size(), 5u);
  EXPECT_EQ(Polls().size(), 5u);
  EXPECT_EQ(Waits(), (std::vector<std::int64_t>{3000, 3000, 3000, 3000}));
  EXPECT_EQ(g_renameFailedCount.load(), 0);
  EXPECT_EQ(g_unknownStateCount.load(), 2);
  const std::string reason =
      std::string(" 原因：") + kCauseFailedTaskNamingNoItems + kUnknownOutcomeTail + "\r\n\r\n";
  EXPECT_EQ(LogText(kLogUnknownState), "/d/a---->x" + reason + "/d/a.txt---->y.txt" + reason);
  EXPECT_EQ(LogText(kLogRenameFailed), "");
}

// Each submission is polled 9 + 20 = 29 times, so one resubmission makes 58 polls. The unknown
// reason is the last poll's reply, which shows progress 100.
TEST_F(RenameBatchTest, ATaskThatNeverFinishesIsResubmittedOnceThenUnknown) {
  ModelOptions options;
  options.tasksNeverFinish = true;
  Service().Model().SetOptions(options);
  SubmitRenameBatch(TwoItems());
  // Per submission: nine polls below 100 percent, then twenty at 100.
  EXPECT_EQ(Posts().size(), 2u);
  EXPECT_EQ(Polls().size(), 58u);
  EXPECT_EQ(g_unknownStateCount.load(), 2);
  EXPECT_EQ(g_renamedCount.load() + g_renameFailedCount.load(), 0);
  const std::string log = LogText(kLogUnknownState);
  EXPECT_THAT(log, HasSubstr("/d/a---->x 原因：{\"errno\":0,"));
  EXPECT_THAT(log, HasSubstr("\"progress\":100}\r\n\r\n/d/a.txt---->y.txt 原因："));
  EXPECT_EQ(m_ui.desktop.StatusText(kBatchStatusPanel), "本次提交进度：100%");
}

// Each fault answers the first two posts, so the third post succeeds and both items are renamed.
// Only errno 111 earns the 4 s wait. Errno 31034 and a connection closed with no reply both wait 1
// s.
TEST_F(RenameBatchTest, BusyAndEmptyRepliesWaitThenTheTaskDecides) {
  struct Row {
    const char* name;
    FakeReply reply;
    std::vector<std::int64_t> waits;
  };
  const Row rows[] = {
      {"busy 111 waits 4 s", FakeReply::Json(TopBusyReply(111)), {4000, 4000}},
      {"busy 31034 is not recognised", FakeReply::Json(TopBusyReply(31034)), {1000, 1000}},
      {"empty replies wait 1 s", FakeReply::Fault(ReplyFault::kCloseWithoutReply), {1000, 1000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a", "/d/a.txt"}));
    Service().ClearRequests();
    Fault(row.name, "/api/filemanager", "opera=rename", row.reply, 1, 2);
    SubmitRenameBatch(TwoItems());
    EXPECT_EQ(Posts().size(), 3u);
    EXPECT_EQ(Waits(), row.waits);
    EXPECT_EQ(g_renamedCount.load(), 2);
    EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/d/x", "/d/y.txt"}));
  }
}

TEST_F(RenameBatchTest, UndecidedRepliesEndUnknownAfterOneResubmission) {
  struct Row {
    const char* name;
    std::string reply;
    size_t posts;
    std::vector<std::int64_t> waits;
  };
  const std::string unchanged = UnchangedReply();
  const std::string invalid = InvalidReply();
  // Ten attempts of one submission have nine 1000 ms waits between them. Invalid cookies use all
  // ten attempts twice, which gives 20 posts and 18 waits, while an unchanged reply stops after
  // one post per submission, with no wait.
  std::vector<std::int64_t> tenAttempts(9, 1000);
  std::vector<std::int64_t> twice = tenAttempts;
  twice.insert(twice.end(), tenAttempts.begin(), tenAttempts.end());
  const Row rows[] = {
      {"unchanged ends the attempts", unchanged, 2, {}},
      {"invalid cookies use up the attempts", invalid, 20, twice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a", "/d/a.txt"}));
    Service().ClearRequests();
    Fault(row.name, "/api/filemanager", "opera=rename", FakeReply::Json(row.reply));
    SubmitRenameBatch(TwoItems());
    EXPECT_EQ(Posts().size(), row.posts);
    EXPECT_EQ(Waits(), row.waits);
    EXPECT_EQ(g_unknownStateCount.load(), 2);
    EXPECT_EQ(LogText(kLogUnknownState), "/d/a---->x 原因：" + row.reply +
                                             "\r\n\r\n/d/a.txt---->y.txt 原因：" + row.reply +
                                             "\r\n\r\n");
  }
}

// The reason joins the sent-without-answer cause and the attempts-ran-out ending with the
// unknown-outcome tail.
TEST_F(RenameBatchTest, NoReplyAtAllEndsUnknownWithItsReason) {
  Fault("down", "/api/filemanager", "opera=rename",
        FakeReply::Fault(ReplyFault::kCloseWithoutReply));
  SubmitRenameBatch(TwoItems());
  EXPECT_EQ(Posts().size(), 100u);  // 5 cycles of 10, and the resubmission
  EXPECT_EQ(g_unknownStateCount.load(), 2);
  const std::string reason = std::string(" 原因：") + kCauseSentWithoutAnswer + "，" +
                             kEndingAttemptsRanOut + kUnknownOutcomeTail + "\r\n\r\n";
  EXPECT_EQ(LogText(kLogUnknownState), "/d/a---->x" + reason + "/d/a.txt---->y.txt" + reason);
}

// An empty list, an item with no id or new name, and a stop that is already requested each send
// nothing and book nothing.
TEST_F(RenameBatchTest, NothingIsSentWithoutItemsOrAfterAStop) {
  SubmitRenameBatch("");
  SubmitRenameBatch("%7B%22path%22%3A%22%2Fd%2Fa%22%7D");
  g_renameStopRequested = true;
  SubmitRenameBatch(TwoItems());
  EXPECT_THAT(Posts(), IsEmpty());
  EXPECT_EQ(g_renamedCount.load() + g_renameFailedCount.load() + g_unknownStateCount.load(), 0);
  EXPECT_EQ(LogText(kLogRenamed) + LogText(kLogRenameFailed) + LogText(kLogUnknownState), "");
}

// The task reports 50 percent forever. The first wait (1500 ms) sets the stop, later waits use
// kStoppedPollWaitMs, and the third wait marks the bound passed. After that the batch stops
// polling with two polls made and books both items unknown without posting again.
TEST_F(RenameBatchTest, AStopWhileTheTaskRunsPollsItFasterUntilItsBoundThenBooksUnknownState) {
  TaskReplies(FakeReply::Json(TaskRunningReply(50)));
  // The stop comes in the first wait between polls; its bound passes in the
  // third wait.
  int waits = 0;
  m_ui.clock.SetSleepHook([&waits](std::int64_t) {
    g_renameStopRequested = true;
    g_renameStopBoundPassed = ++waits >= 3;
  });
  SubmitRenameBatch(TwoItems());
  m_ui.clock.SetSleepHook({});
  EXPECT_EQ(Posts().size(), 1u) << "nothing sent again";
  EXPECT_EQ(Polls().size(), 2u);
  EXPECT_THAT(Waits(), ElementsAre(1500, kStoppedPollWaitMs, kStoppedPollWaitMs));
  EXPECT_EQ(g_renamedCount.load() + g_renameFailedCount.load(), 0);
  EXPECT_EQ(g_unknownStateCount.load(), 2);
  EXPECT_EQ(LogText(kLogRenamed) + LogText(kLogRenameFailed), "");
  const std::string reason = std::string(" 原因：") + kUnansweredAtStopReason;
  EXPECT_EQ(LogText(kLogUnknownState),
            "/d/a---->x" + reason + "\r\n\r\n/d/a.txt---->y.txt" + reason + "\r\n\r\n");
}

// A reply may name a path the request did not send: such an entry answers
// for nothing sent, and only the items of the request are booked, so the
// counts add up to the items sent. A failed task that names only other paths
// says nothing of the item sent, which may have been renamed.
TEST_F(RenameBatchTest, AReplyNamingAPathNotSentBooksOnlyTheItemSent) {
  // "/d/A.txt" differs from the sent path only in case and is never taken for it, so path matching
  // keeps case.
  struct Row {
    const char* name;
    bool sync;
    std::string reply;  // the task's last poll, or the synchronous answer
    std::string renamedLog;
    std::string failedLog;
    std::string unknownLog;  // "reply": booked unknown with the reply as its reason
  };
  const std::string sent = "/d/a.txt---->y.txt";
  const std::string namesNone =
      std::string(" 原因：") + kCauseFailedTaskNamingNoItems + kUnknownOutcomeTail + "\r\n\r\n";
  const Row rows[] = {
      {"a failed task names the item and its case twin failed", false,
       TaskFailListReply({{-8, "/d/a.txt", "/d/y.txt"}, {-7, "/d/A.txt", "/d/q.txt"}}), "",
       sent + "   失败原因：-8\r\n\r\n", ""},
      {"a failed task names only another path", false,
       TaskFailListReply({{-8, "/d/zz.txt", "/d/q.txt"}}), "", "", sent + namesNone},
      {"a task that succeeded lists the item and another path failed", false,
       "{\"errno\":0,\"request_id\":1,\"task_errno\":0,\"status\":\"success\",\"list\":[{"
       "\"from\":\"\\/d\\/a.txt\",\"to\":\"\\/d\\/y.txt\"},{\"error_code\":-8,\"from\":"
       "\"\\/d\\/zz.txt\",\"to\":\"\\/d\\/q.txt\"}]}",
       sent + "\r\n\r\n", "", ""},
      {"a synchronous answer names the item renamed and another path failed", true,
       ItemsReply({{-8, "/d/zz.txt"}, {0, "/d/a.txt"}}), sent + "\r\n\r\n", "", ""},
      {"a synchronous answer names only the case twin renamed", true, ItemsReply({{0, "/d/A.txt"}}),
       "", "", "reply"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/d/a.txt"}));
    GetControlStore().SetChecked(row.sync ? kRenameSyncRadio : kRenameAsyncRadio, true);
    if (row.sync) {
      Fault("sync", "/api/filemanager", "opera=rename", FakeReply::Json(row.reply));
    } else {
      TaskReplies(FakeReply::Json(row.reply));
    }
    SubmitRenameBatch(Item(Id("/d/a.txt"), "/d/a.txt", "y.txt"));

    EXPECT_EQ(Posts().size(), 1u);
    // "reply" is a marker meaning the expected unknown reason is the row's own reply text.
    const std::string unknownLog =
        row.unknownLog == "reply" ? sent + " 原因：" + row.reply + "\r\n\r\n" : row.unknownLog;
    EXPECT_EQ(LogText(kLogRenamed), row.renamedLog);
    EXPECT_EQ(LogText(kLogRenameFailed), row.failedLog);
    EXPECT_EQ(LogText(kLogUnknownState), unknownLog);
    EXPECT_EQ(g_renamedCount.load(), row.renamedLog.empty() ? 0 : 1);
    EXPECT_EQ(g_renamedCount.load() + g_renameFailedCount.load() + g_unknownStateCount.load(), 1)
        << "the counts add up to the one item sent";
    // The day's count is not preset here, so it must equal the renamed count.
    EXPECT_EQ(g_dailyRenamedCount.load(), g_renamedCount.load());
  }
}

// The last encoded comma is dropped whether its hex letter is upper or lower case, and a list
// without one is wrapped unchanged.
TEST_F(RenameBatchTest, BodyDropsOnlyTheLastComma) {
  EXPECT_EQ(BuildBatchBody("%7B%22id%22%3A1%7D%2C"), "filelist=%5B%7B%22id%22%3A1%7D%5D");
  EXPECT_EQ(BuildBatchBody("%7B%22id%22%3A1%7D%2c"), "filelist=%5B%7B%22id%22%3A1%7D%5D");
  EXPECT_EQ(BuildBatchBody("%7B%22id%22%3A1%7D"), "filelist=%5B%7B%22id%22%3A1%7D%5D");
}

// A name with "'" and the same name with U+2019 are different items. Each must be sent once under
// its own id, and the twin must keep its id. A missing item is sent with id "9" and is booked as
// failed.
TEST_F(RenameBatchTest, EachItemIsSentOnceExactlyAsListed) {
  const struct {
    const char* name;
    std::string path;  // UTF-8
    std::string twin;  // UTF-8: the same name with the other kind of apostrophe
    int renamed;
    int failed;
  } rows[] = {
      {"an apostrophe beside its U+2019 twin", "/d/it's.txt", U8(u8"/d/it’s.txt"), 2, 0},
      {"a U+2019 beside its apostrophe twin", U8(u8"/d/it’s.txt"), "/d/it's.txt", 2, 0},
      {"missing: only its twin is there", "/d/gone's.txt", U8(u8"/d/gone’s.txt"), 1, 1},
  };
  for (const bool sync : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (sync ? ", synchronous" : ", as a task"));
      Reset();
      GetControlStore().SetChecked(kRenameSyncRadio, sync);
      RemoteTree start = RemoteTree::FromPaths({row.twin, "/d/a.txt"});
      if (row.failed == 0) {
        start.AddFile(row.path, 0);
      }
      UseTree(start);
      const RemoteTree before = Tree();
      const std::string id = Tree().FsId(row.path) ? Id(row.path) : "9";
      // Clears earlier records, so the touched list holds only this submission.
      Service().Model().ClearTouched();
      SubmitRenameBatch(MakeRenameBatchItem(id, DecodeUtf8Text(row.path), "n.txt") +
                        MakeRenameBatchItem(Id("/d/a.txt"), "/d/a.txt", "b.txt"));

      ASSERT_EQ(Posts().size(), 1u);
      const std::vector<TouchedItems> touched = Service().Model().Touched();
      // One touched record means both items went out in a single request.
      ASSERT_EQ(touched.size(), 1u);
      EXPECT_EQ(touched[0].fsIds, (std::vector<int64_t>{before.FsId(row.path).value_or(0),
                                                        *before.FsId("/d/a.txt")}));
      EXPECT_EQ(Tree().FsId(row.twin), before.FsId(row.twin));
      EXPECT_EQ(Tree().Find("/d/n.txt") != nullptr, row.renamed == 2);
      EXPECT_EQ(g_renamedCount.load(), row.renamed);
      EXPECT_EQ(g_renameFailedCount.load(), row.failed);
      EXPECT_EQ(CountTextOccurrences(LogText(kLogRenameFailed), "---->"), row.failed);
    }
  }
}

}  // namespace
