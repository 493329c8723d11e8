// The copy request against the service emulator: the body as sent, each
// outcome of the task with its counters and log entries, the keep-both
// resubmission, the waits, stop and pause, and the quota check.

#include "jobs/copy_request.h"

#include <atomic>
#include <functional>
#include <memory>

#include "copy_job_fixture.h"
#include "foundation/url_encoding.h"
#include "web/item_request_hold.h"
#include "web/remote_name_text.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The destination as CopyIntoFolder and BuildCopyBody take it, already URL-encoded ("/d"); the
// decoded bodies below show it as "/d", while the failure log keeps this encoded form after
// "----->到：".
const std::string kDest = "%2Fd";
// The decoded body of the sources /a/x.txt and /b/y into /d.
const std::string kDecodedBody =
    "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/d\",\"newname\":\"x.txt\"},"
    "{\"path\":\"/b/y\",\"dest\":\"/d\",\"newname\":\"y\"}]";
// The same two entries as kDecodedBody, each with "ondup":"newcopy" added, which is what
// BuildCopyBody gives when its keep-both flag is true.
const std::string kDecodedKeepBothBody =
    "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/d\",\"newname\":\"x.txt\",\"ondup\":\"newcopy\"},"
    "{\"path\":\"/b/y\",\"dest\":\"/d\",\"newname\":\"y\",\"ondup\":\"newcopy\"}]";

// The same copy of each source alone: a failed task that names one source
// failed leaves the other copied, and only the failed one goes on.
const std::string kDecodedX =
    "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/d\",\"newname\":\"x.txt\"}]";
// The entry for /b/y alone: when a task fails naming only /a/x.txt, this is what the copied log
// holds, since the source not named was copied.
const std::string kDecodedY = "filelist=[{\"path\":\"/b/y\",\"dest\":\"/d\",\"newname\":\"y\"}]";
// The keep-both entry for /a/x.txt alone, which is the one source resubmitted when only it met a
// same-named twin at /d.
const std::string kDecodedKeepBothX =
    "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/d\",\"newname\":\"x.txt\",\"ondup\":"
    "\"newcopy\"}]";

// Each test starts from the tree /a/x.txt, /b/y/z.txt and an empty /d, with g_copySources set to
// the two sources and every reply recorded; the table lambdas take a CopyRequestTest& to call
// Arrange and Failed.
class CopyRequestTest : public CopyJobTest {
 public:  // the table rows arrange through the fixture
  void SetUp() override {
    CopyJobTest::SetUp();
    // Tests that need another tree or option call Arrange again, so a row never inherits the
    // previous row's counters, logs, requests or replies.
    Arrange();
  }
  // Reset and ResetCopyState zero the counters and copy state before the tree is staged, and
  // ClearRequests runs after UseTree, so Posts and Polls count only what the copy itself sends;
  // RecordReplies sets the hook that LastReply reads.
  void Arrange(std::initializer_list<std::string> tree = {"/a/x.txt:10", "/b/y/z.txt:5", "/d/"}) {
    Reset();
    ResetCopyState();
    ClearReplies();
    UseTree(RemoteTree::FromPaths(tree));
    // CopyIntoFolder sends these sources; ACopyIsOneRequest checks the posted body against
    // BuildCopyBody of this same list.
    g_copySources = {"/a/x.txt", "/b/y"};
    Service().ClearRequests();
    RecordReplies();
  }
  // The copy submissions (opera=copy posts) sent since Arrange.
  std::vector<RecordedRequest> Posts() const { return RequestsTo("/api/filemanager"); }
  // The task-status queries that follow a submission.
  std::vector<RecordedRequest> Polls() const { return RequestsTo("/share/taskquery"); }
  // Runs one copy with the current session into kDest under kStamp, with request_id made R so the
  // result compares with constants and with LastReply; retryFlag 1 marks the repeat that
  // CopyResultAsksRepeat asks for.
  std::string Copy(int retryFlag = 0) {
    return Canonical(CopyIntoFolder(GetAccountSession(), kDest, kStamp, retryFlag));
  }
  // Builds the expected failure-log entry: the label, the decoded body, the encoded destination,
  // the poll reply, and a closing CRLF; blankLines adds one more CRLF pair, as the bad-path rows
  // expect and the missing and same-name rows do not.
  std::string Failed(const std::string& head, const std::string& body, const std::string& reply,
                     bool blankLines) {
    return head + body + "----->到：" + kDest + "----->ret：" + reply +
           (blankLines ? "\r\n\r\n" : "") + "\r\n";
  }
};

// The first expectation pins the exact encoding of the whole body; the rest compare decoded text,
// so they check only the JSON that BuildCopyBody builds.
TEST_F(CopyRequestTest, GoldenBodies) {
  EXPECT_EQ(BuildCopyBody({"/a/x.txt", "/b/y"}, kDest, false),
            "filelist=%5B%7B%22path%22%3A%22%2Fa%2Fx.txt%22%2C%22dest%22%3A%22%2Fd%22%2C%22newname"
            "%22%3A%22x.txt%22%7D%2C%7B%22path%22%3A%22%2Fb%2Fy%22%2C%22dest%22%3A%22%2Fd%22%2C%22"
            "newname%22%3A%22y%22%7D%5D");
  // With keep-both on, every entry gains "ondup":"newcopy"; nothing else in the body changes.
  EXPECT_EQ(UrlDecodeText(BuildCopyBody({"/a/x.txt", "/b/y"}, kDest, true)), kDecodedKeepBothBody);
  struct Row {
    const char* name;
    std::string source;
    std::string destination;
    std::string decoded;
  };
  const Row rows[] = {
      {"double quote escaped", "/a/\"q\".txt", kDest,
       "filelist=[{\"path\":\"/a/\\\"q\\\".txt\",\"dest\":\"/d\",\"newname\":\"\\\"q\\\"."
       "txt\"}]"},
      {"backslashes escaped, in the source and the destination", "/a/b\\c.txt",
       UrlEncodeText("/d\\e"),
       "filelist=[{\"path\":\"/a/b\\\\c.txt\",\"dest\":\"/d\\\\e\",\"newname\":\"b\\\\c.txt\"}]"},
      {"a real backslash before u in the program's text", "/a/x\\u005Cu0041.txt", kDest,
       "filelist=[{\"path\":\"/a/x\\\\u0041.txt\",\"dest\":\"/d\",\"newname\":\"x\\\\u0041."
       "txt\"}]"},
      {"doubled slash made single", "//a//x.txt", "%2F%2Fd",
       "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/d\",\"newname\":\"x.txt\"}]"},
      {"space and Chinese in the destination", "/a/x.txt", UrlEncodeText("/我的 资料"),
       "filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/我的 资料\",\"newname\":\"x.txt\"}]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UrlDecodeText(BuildCopyBody({row.source}, row.destination, false)), row.decoded);
  }
  // Here the space in the destination encodes as "+" and each Chinese character as its UTF-8 bytes
  // in percent form, while slashes stay %2F.
  EXPECT_EQ(BuildCopyBody({"/a/x.txt"}, UrlEncodeText("/我的 资料"), false),
            "filelist=%5B%7B%22path%22%3A%22%2Fa%2Fx.txt%22%2C%22dest%22%3A%22%2F%E6%88%91%E7%9A"
            "%84+%E8%B5%84%E6%96%99%22%2C%22newname%22%3A%22x.txt%22%7D%5D");
}

// One copy with nothing wrong is exactly one submission and one poll; the query parameters are
// compared in this fixed order, with the account's bdstoken and the log id made from its baidu id.
TEST_F(CopyRequestTest, ACopyIsOneRequestAndOnePollInTheServicesForm) {
  EXPECT_EQ(Copy(), kCopyDoneResult2);
  ASSERT_THAT(Posts(), SizeIs(1));
  EXPECT_EQ(Posts()[0].target,
            "/api/filemanager?opera=copy&async=2&onnest=fail&channel=chunlei&web=1&app_id=250528"
            "&bdstoken=" +
                Account().bdstoken + "&logid=" + MakeLogIdFromBaiduId() + "&clienttype=0");
  // The posted body is the one BuildCopyBody makes from g_copySources, and its Content-Length
  // header is that body's byte count.
  EXPECT_EQ(Posts()[0].body, BuildCopyBody(g_copySources, kDest, false));
  EXPECT_EQ(Posts()[0].Header("Content-Length"), std::to_string(Posts()[0].body.size()));
  EXPECT_EQ(Posts()[0].Header("Cookie"), Account().CookieText());
  // The poll names the task by taskid, ends with a 16-digit dp-logid, and goes over TLS.
  ASSERT_THAT(Polls(), SizeIs(1));
  EXPECT_THAT(Polls()[0].target, StartsWith("/share/taskquery?taskid="));
  EXPECT_THAT(Polls()[0].target, ::testing::MatchesRegex(".*&clienttype=0&app_id=250528&web=1"
                                                         "&dp-logid=[0-9]{16}"));
  EXPECT_TRUE(Polls()[0].tls);
  // Both sources land under /d with their sizes, the originals staying where they were.
  EXPECT_EQ(Tree(),
            RemoteTree::FromPaths({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:10", "/d/y/z.txt:5"}));
  Counts(1, 0, 0);
  // Each copied-log entry is the decoded body followed by a blank line (two CRLFs).
  EXPECT_EQ(CopyLog(kLogCopied), kDecodedBody + "\r\n\r\n");
  EXPECT_FALSE(LogExists(kLogCopied));  // the rename task's stamp names no copy log
}

TEST_F(CopyRequestTest, TheLogHoldsEveryCharacterOfTheNames) {
  Arrange({"/a/x.txt:10", U8(u8"/目标 🎉 목적지/子 🎈/")});
  const std::string destination =
      EncodeRemoteQueryValue("/目标 \\uD83C\\uDF89 \\uBAA9\\uC801\\uC9C0/子 \\uD83C\\uDF88");
  g_copySources = {"/a/x.txt"};
  EXPECT_EQ(CopyIntoFolder(GetAccountSession(), destination, kStamp, 0), kCopyDoneResult2);
  EXPECT_NE(Tree().Find(U8(u8"/目标 🎉 목적지/子 🎈/x.txt")), nullptr) << Tree().Print();
  EXPECT_EQ(CopyLogUtf8(kLogCopied),
            U8(u8"filelist=[{\"path\":\"/a/x.txt\",\"dest\":\"/目标 🎉 목적지/子 🎈\","
               u8"\"newname\":\"x.txt\"}]\r\n\r\n"));
}

// Each row stages one outcome, then makes one copy and checks its result (followed by the last
// poll reply when withReply), the three counters, both logs, the number of polls and the fake
// clock's waits.
TEST_F(CopyRequestTest, OutcomesAreCountedAndLoggedOnce) {
  struct Row {
    const char* name;
    std::function<void(CopyRequestTest&)> arrange;
    std::string result;  // followed by the last poll reply when withReply
    bool withReply;
    int copied, failed, sameName;
    std::function<std::string(CopyRequestTest&, const std::string& reply)> successLog;
    std::function<std::string(CopyRequestTest&, const std::string& reply)> failureLog;
    int polls;
    std::vector<std::int64_t> waits;
  };
  // Rows that book no entry in a log expect it empty.
  const auto none = [](CopyRequestTest&, const std::string&) { return std::string(); };
  // When the whole copy succeeds the copied log holds the full body once.
  const auto done = [](CopyRequestTest&, const std::string&) { return kDecodedBody + "\r\n\r\n"; };
  // The failed task lists the copied "/b/y" after the failure.
  const auto listDone = [] {
    // With this option the failed task also lists the item it did copy, after the failure; the
    // loop checks the reply holds that /b/y entry.
    ModelOptions options;
    options.failedTaskListsDoneItems = true;
    Service().Model().SetOptions(options);
  };
  const Row rows[] = {
      {"success", [](CopyRequestTest&) {}, kCopyDoneResult2, false, 1, 0, 0, done, none, 1, {}},
      {"running, then success",
       [](CopyRequestTest&) {
         ModelOptions options;
         // The first poll reports the task still running, so a second poll follows: two polls,
         // with the waits {2000, 1000} this row expects.
         options.taskRunningPolls = 1;
         Service().Model().SetOptions(options);
       },
       kCopyDoneResult2,
       false,
       1,
       0,
       0,
       done,
       none,
       2,
       {2000, 1000}},
      {"bad path (-7): the source not named was copied",
       [](CopyRequestTest&) { Service().Model().FailItem("/a/x.txt", -7); },
       kCopyBadPathResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         // A bad path (-7) on /a/x.txt is booked failed with only its own entry, and /b/y goes to
         // the copied log.
         return t.Failed("要复制的路径错误：", kDecodedX, reply, true);
       },
       1,
       {}},
      {"bad path named by path",
       [](CopyRequestTest&) {
         // The failure names its item by a lone "path" field instead of from and to; it is read
         // the same as the FailItem row above.
         Fault("path form", "/share/taskquery", "",
               FakeReply::Json("{\"errno\":0,\"task_errno\":4,\"status\":\"failed\",\"list\":[{"
                               "\"error_code\":-7,\"path\":\"/a/x.txt\"}]}"));
       },
       kCopyBadPathResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         return t.Failed("要复制的路径错误：", kDecodedX, reply, true);
       },
       1,
       {}},
      {"source missing (-9) is a failure; the source not named was copied",
       [](CopyRequestTest&) { Service().Model().FailItem("/a/x.txt", -9); },
       kCopyMissingResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         // A missing source (-9) is booked failed like a bad path, but its entry ends with a
         // single CRLF.
         return t.Failed("被复制文件不存在：", kDecodedX, reply, false);
       },
       1,
       {}},
      {"bad path, the copied item listed after it: only the failed one is booked failed",
       [listDone](CopyRequestTest&) {
         // Only the failed item is booked failed; the listed /b/y entry is read as copied, not as
         // a second failure.
         listDone();
         Service().Model().FailItem("/a/x.txt", -7);
       },
       kCopyBadPathResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         return t.Failed("要复制的路径错误：", kDecodedX, reply, true);
       },
       1,
       {}},
      {"source missing, the copied item listed after it: only the failed one is booked failed",
       [listDone](CopyRequestTest&) {
         listDone();
         Service().Model().FailItem("/a/x.txt", -9);
       },
       kCopyMissingResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         return t.Failed("被复制文件不存在：", kDecodedX, reply, false);
       },
       1,
       {}},
      {"same name, the copied item listed after it",
       [listDone](CopyRequestTest& t) {
         // /d/x.txt already exists, so x.txt meets a same-named twin; the row re-arranges with
         // that tree before the option is set.
         t.Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
         listDone();
       },
       kCopySameNameResult,
       true,
       0,
       0,
       1,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         // A same-named clash is counted in sameName, not failed, yet its entry goes to the
         // failure log under "复制同名失败111：".
         return t.Failed("复制同名失败111：", kDecodedX, reply, false);
       },
       1,
       {}},
      {"same name, keep-both unticked",
       [](CopyRequestTest& t) {
         // Without keep-both the clash ends the copy: no second task is sent and only one poll is
         // made.
         t.Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
       },
       kCopySameNameResult,
       true,
       0,
       0,
       1,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         return t.Failed("复制同名失败111：", kDecodedX, reply, false);
       },
       1,
       {}},
      {"same name, keep-both ticked: the new task is polled",
       [](CopyRequestTest& t) {
         t.Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
         // With keep-both ticked only the same-named x.txt is resubmitted with ondup newcopy; that
         // second task is polled, so two polls, and the copied log holds Y then the keep-both X.
         GetControlStore().SetChecked(kCopyKeepBothBox, true);
       },
       kCopyKeepBothDoneResult,
       false,
       1,
       0,
       0,
       [](CopyRequestTest&, const std::string&) {
         return kDecodedY + "\r\n\r\n" + kDecodedKeepBothX + "\r\n\r\n";
       },
       none,
       2,
       {}},
      {"same name, keep-both ticked, the new task fails",
       [](CopyRequestTest& t) {
         t.Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
         GetControlStore().SetChecked(kCopyKeepBothBox, true);
         // As its name says, the second task's poll answers a failure naming /a/x.txt with -7, so
         // the keep-both task fails while /b/y stays copied from the first task.
         Fault("second task fails", "/share/taskquery", "",
               FakeReply::Json(TaskFailListReply({{-7, "/a/x.txt", "/d/x.txt"}})), 2);
       },
       kCopyBadPathResult,
       true,
       0,
       1,
       0,
       [](CopyRequestTest&, const std::string&) { return kDecodedY + "\r\n\r\n"; },
       [](CopyRequestTest& t, const std::string& reply) {
         // The failure entry carries the keep-both body, since that is the request that failed.
         return t.Failed("要复制的路径错误：", kDecodedKeepBothX, reply, true);
       },
       2,
       {}},
  };
  // Every row starts from a fresh Arrange, so faults, options and counters of one row do not reach
  // the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange();
    row.arrange(*this);
    const std::string result = Copy();
    const std::string reply = LastReply("/share/taskquery");
    EXPECT_EQ(result, row.result + (row.withReply ? reply : ""));
    // Only under that option should the failed reply list the copied /b/y after the failure.
    if (Service().Model().Options().failedTaskListsDoneItems) {
      EXPECT_THAT(reply, ::testing::HasSubstr("},{\"from\":\"/b/y\",\"to\":\"/d/y\"}]"));
    }
    Counts(row.copied, row.failed, row.sameName);
    // Both logs embed poll replies, which carry request_id, so they are compared canonicalized.
    EXPECT_EQ(Canonical(CopyLog(kLogCopied)), row.successLog(*this, reply));
    EXPECT_EQ(Canonical(CopyLog(kLogCopyFailed)), row.failureLog(*this, reply));
    EXPECT_THAT(Polls(), SizeIs(row.polls));
    EXPECT_EQ(Waits(), row.waits);
  }
}

// Both sources are same-named at the destination; the task that keeps both
// copies fails naming only /a/x.txt. /b/y, which it does not name, was copied:
// it is booked copied once, never failed, and only /a/x.txt goes on.
TEST_F(CopyRequestTest, AKeepBothTaskNamingOneSourceFailedCopiedTheOther) {
  // Both sources have twins at /d, so the first task clashes on both and both go into the
  // keep-both task, whose poll fails naming only /a/x.txt with -30.
  Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1", "/d/y/z.txt:1"});
  GetControlStore().SetChecked(kCopyKeepBothBox, true);
  Fault("second task fails", "/share/taskquery", "",
        FakeReply::Json(TaskFailListReply({{-30, "/a/x.txt", "/d/x.txt"}}, -30)), 2);
  LedgerScope job;  // the copy job's ledger: the repeat sends only what is open
  // The repeat runs only when the result asks for it, as the copy job does, inside the same
  // ledger.
  if (CopyResultAsksRepeat(Copy(0))) {
    Copy(1);
  }
  const std::string keptY =
      "filelist=[{\"path\":\"/b/y\",\"dest\":\"/d\",\"newname\":\"y\",\"ondup\":\"newcopy\"}]";
  EXPECT_EQ(Canonical(CopyLog(kLogCopied)), keptY + "\r\n\r\n");
  EXPECT_THAT(CopyLog(kLogCopyFailed), ::testing::Not(::testing::HasSubstr("/b/y")));
  EXPECT_THAT(CopyLog(kLogUnknownState), ::testing::Not(::testing::HasSubstr("/b/y")));
  EXPECT_THAT(CopyLog(kLogCopyFailed) + CopyLog(kLogUnknownState),
              ::testing::HasSubstr("/a/x.txt"));
  // Counts the submissions whose decoded body mentions /b/y: the first task and the keep-both
  // task.
  int sendsOfY = 0;
  for (const auto& post : Posts()) {
    sendsOfY += UrlDecodeText(post.body).find("/b/y") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(sendsOfY, 2) << "once, then once to keep both copies; never a third time";
}

// A failed task ends its polls at once. One that names none of its sources
// may have made the copies: the repeat books it of unknown outcome.
TEST_F(CopyRequestTest, AFailedTaskIsRepeatedOnceAndCountedOnce) {
  // A failed task whose list names no item.
  Fault("failed task", "/share/taskquery", "", FakeReply::Json(TaskFailListReply({})));
  // The first call books nothing: no counter moves, the failure log stays empty, its result is the
  // poll reply itself, and there are no waits after the one poll.
  const std::string first = Copy(0);
  EXPECT_TRUE(CopyResultAsksRepeat(first));
  EXPECT_EQ(first, LastReply("/share/taskquery"));
  Counts(0, 0, 0);
  EXPECT_EQ(CopyLog(kLogCopyFailed), "");
  EXPECT_THAT(Polls(), SizeIs(1));
  EXPECT_THAT(Waits(), IsEmpty());

  // The repeat also fails naming nothing; it books the body of unknown outcome exactly once, with
  // the cause and the fixed tail before the blank line.
  const std::string repeat = Copy(1);
  const std::string reply = LastReply("/share/taskquery");
  EXPECT_EQ(repeat, reply);
  Counts(0, 0, 0);
  EXPECT_EQ(g_copyUnknownCount.load(), 1);
  EXPECT_EQ(CopyLog(kLogCopyFailed), "");
  EXPECT_EQ(CopyLog(kLogUnknownState), kDecodedBody + "   原因：" + kCauseFailedTaskNamingNoItems +
                                           kUnknownOutcomeTail + "\r\n\r\n");
  EXPECT_THAT(Posts(), SizeIs(2));
}

// A task's list may also name paths the request did not send: only the
// entries for the sources sent are read. A failed task naming only other
// paths says nothing of the sources, which may have been copied: as one that
// names none, it is repeated, then booked of unknown outcome.
TEST_F(CopyRequestTest, OnlyTheEntriesForTheSourcesSentAreRead) {
  struct Row {
    const char* name;
    std::string taskReply;  // every poll's answer
    int failed;
    int unknown;
    std::string copiedLog;
    std::string failedHead;  // how the failure log begins
  };
  const std::string namesNone =
      kDecodedBody + "   原因：" + kCauseFailedTaskNamingNoItems + kUnknownOutcomeTail + "\r\n\r\n";
  // Row by row: the -7 on /c/z.txt is ignored, the -8 on /a/x.txt books it failed as "复制失败3：" and
  // /b/y is copied; an unsent path's -9 alone says nothing, so the pair books unknown once;
  // "/a/X.txt" and "/b/y/" differ by case and slash, so they count as naming none.
  const Row rows[] = {
      {"another path's bad path (-7) before the source's own failure",
       TaskFailListReply({{-7, "/c/z.txt", "/d/z.txt"}, {-8, "/a/x.txt", "/d/x.txt"}}), 1, 0,
       kDecodedY + "\r\n\r\n", "复制失败3：" + kDecodedX + "----->"},
      {"only another path named missing (-9)", TaskFailListReply({{-9, "/c/z.txt", "/d/z.txt"}}), 0,
       1, "", ""},
      {"only a look-alike of a source named done",
       TaskFailListReply({{0, "/a/X.txt", "/d/X.txt"}, {0, "/b/y/", "/d/y/"}}), 0, 1, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange();
    Fault(row.name, "/share/taskquery", "", FakeReply::Json(row.taskReply));
    const LedgerScope job;  // the job's one ledger holds the call and its repeat
    EXPECT_TRUE(CopyResultAsksRepeat(Copy(0))) << "a failed task of no named kind is repeated";
    Copy(1);
    Counts(0, row.failed, 0);
    EXPECT_EQ(g_copyUnknownCount.load(), row.unknown);
    EXPECT_EQ(CopyLog(kLogCopied), row.copiedLog);
    // StartsWith an empty head always passes, so the next line checks that the failure log is
    // empty exactly when no head is given.
    EXPECT_THAT(CopyLog(kLogCopyFailed), StartsWith(row.failedHead));
    EXPECT_EQ(row.failedHead.empty(), CopyLog(kLogCopyFailed).empty());
    EXPECT_EQ(CopyLog(kLogUnknownState), row.unknown == 0 ? "" : namesNone);
  }
}

// A failure without the failed-task list is not repeated: it is booked of unknown outcome at once
// and nothing goes to the failure log.
TEST_F(CopyRequestTest, AFailureWithoutTheFailedTaskStateIsBookedOfUnknownOutcomeAtOnce) {
  Fault("whole failure", "/share/taskquery", "", FakeReply::Json(TaskFailReply()));
  const std::string result = Copy(0);
  EXPECT_FALSE(CopyResultAsksRepeat(result));
  Counts(0, 0, 0);
  EXPECT_EQ(g_copyUnknownCount.load(), 1);
  EXPECT_EQ(CopyLog(kLogCopyFailed), "");
  EXPECT_THAT(CopyLog(kLogUnknownState), ::testing::HasSubstr(kCauseFailedTaskNamingNoItems));
}

// Results that begin with the bad-path, missing or no-task text are not repeated, while a bare
// failed-task reply, here with -1, is.
TEST_F(CopyRequestTest, NamedFailuresAreNotRepeated) {
  for (const std::string& result :
       {std::string(kCopyBadPathResult) + TaskFailListReply({{-7, "/a", "/d/a"}}),
        std::string(kCopyMissingResult) + TaskFailListReply({{-9, "/a", "/d/a"}}),
        std::string(kCopyNoTaskResult) + TaskFailListReply({})}) {
    EXPECT_FALSE(CopyResultAsksRepeat(result)) << result;
  }
  EXPECT_TRUE(CopyResultAsksRepeat(TaskFailListReply({{-1, "/a", "/d/a"}})));
}

// When no submission yields a task, the copy gives up after 100 of them; each item-error attempt
// waits 2000 then 800 ms, each closed connection 800 ms, and no poll is ever made.
TEST_F(CopyRequestTest, NoTaskIn100Submissions) {
  struct Row {
    const char* name;
    FakeReply reply;
    std::vector<std::int64_t> waitsPerAttempt;
    // The sends went out without an answer: the copy may have been made.
    bool unknown;
  };
  const Row rows[] = {
      {"item errors", FakeReply::Json(ItemReply(111, "/a/x.txt")), {2000, 800}, false},
      {"no reply", FakeReply::Fault(ReplyFault::kCloseWithoutReply), {800}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange();
    Fault(row.name, "/api/filemanager", "opera=copy", row.reply);
    const std::string result = Copy();
    const std::string reply = LastReply("/api/filemanager");
    // Unanswered sends give the unknown result and one unknown-state entry; answered item errors
    // give the no-task result with the last reply, booked as one failure.
    EXPECT_EQ(result, row.unknown ? std::string(kCopyUnknownResult) : kCopyNoTaskResult + reply);
    EXPECT_THAT(Posts(), SizeIs(100));
    EXPECT_THAT(Polls(), IsEmpty());
    std::vector<std::int64_t> waits;
    for (int i = 0; i < 100; ++i) {
      waits.insert(waits.end(), row.waitsPerAttempt.begin(), row.waitsPerAttempt.end());
    }
    EXPECT_EQ(Waits(), waits);
    if (row.unknown) {
      Counts(0, 0, 0);
      EXPECT_EQ(g_copyUnknownCount.load(), 1);
      EXPECT_EQ(CopyLog(kLogCopyFailed), "");
      EXPECT_EQ(CopyLog(kLogUnknownState), kDecodedBody + "   原因：" + kCauseSentWithoutAnswer +
                                               "，" + kEndingAttemptsRanOut + kUnknownOutcomeTail +
                                               "\r\n\r\n");
      continue;
    }
    Counts(0, 1, 0);
    // This failure entry has no "----->到：" part and ends with three CRLFs.
    EXPECT_EQ(Canonical(CopyLog(kLogCopyFailed)),
              "复制失败1：" + kDecodedBody + "----->ret：" + reply + "\r\n\r\n\r\n");
  }
}

// A stop that comes before the service accepted any copy sends nothing more and books nothing: in
// the second row the first submission is answered with error 111, the stop comes in its second
// wait (the 800 ms one), so only that one submission was sent.
TEST_F(CopyRequestTest, StopBeforeTheServiceTookTheCopyOnSendsAndBooksNothing) {
  struct Row {
    const char* name;
    std::function<void(CopyRequestTest&)> arrange;
    int stopAtWait;  // the wait during which stop is pressed; 0: before the call
    int posts;
  };
  const Row rows[] = {
      {"before the first submission", [](CopyRequestTest&) {}, 0, 0},
      {"between submissions",
       [](CopyRequestTest&) {
         Fault("busy", "/api/filemanager", "", FakeReply::Json(ItemReply(111, "/a/x.txt")));
       },
       2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange();
    row.arrange(*this);
    int waits = 0;
    m_ui.clock.SetSleepHook([&](std::int64_t) {
      if (++waits == row.stopAtWait) {
        g_copyStopRequested = true;
      }
    });
    // Only the first row starts with the stop already set; the flag is cleared after the copy so
    // the next row begins unstopped.
    g_copyStopRequested = row.stopAtWait == 0;
    EXPECT_EQ(Copy(), kCopyStoppedResult);
    m_ui.clock.SetSleepHook({});
    g_copyStopRequested = false;
    EXPECT_THAT(Posts(), SizeIs(row.posts));
    EXPECT_THAT(Polls(), IsEmpty());
    Counts(0, 0, 0);
    // A stopped copy leaves all three logs empty.
    EXPECT_EQ(CopyLog(kLogCopied) + CopyLog(kLogCopyFailed) + CopyLog(kLogUnknownState), "");
  }
}

// The task never finishes, so only the stop ends the polling; the copy is then booked of unknown
// state, since the service may still make it.
TEST_F(CopyRequestTest, AStopWhileTheTaskRunsPollsItFasterUntilItsBoundThenBooksUnknownState) {
  ModelOptions options;
  options.tasksNeverFinish = true;
  Service().Model().SetOptions(options);
  // The stop comes in the first wait; its bound passes in the fourth.
  int waits = 0;
  m_ui.clock.SetSleepHook([&waits](std::int64_t) {
    g_copyStopRequested = true;
    // The stop is set from the first wait on, its bound passes from the fourth wait on.
    g_copyStopBoundPassed = ++waits >= 4;
  });
  EXPECT_EQ(Copy(), kCopyStoppedResult);
  m_ui.clock.SetSleepHook({});
  EXPECT_THAT(Posts(), SizeIs(1));
  EXPECT_THAT(Polls(), SizeIs(2));
  // The usual wait of a running task, cut short, then the stop's poll waits.
  EXPECT_THAT(Waits(), ElementsAre(2000, kStoppedPollWaitMs, 2000, kStoppedPollWaitMs));
  Counts(0, 0, 0);
  EXPECT_EQ(CopyLog(kLogCopied) + CopyLog(kLogCopyFailed), "");
  EXPECT_EQ(CopyLog(kLogUnknownState),
            kDecodedBody + "   原因：" + kUnansweredAtStopReason + "\r\n\r\n");
}

// The keep-both resubmission is answered unchanged, and the stop comes in the wait after it: the
// copy returns the first task's same-name result, with two submissions and one poll.
TEST_F(CopyRequestTest, AStopBeforeTheKeepBothCopyWasTakenOnBooksTheFirstTasksSameName) {
  Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
  GetControlStore().SetChecked(kCopyKeepBothBox, true);
  Fault("busy", "/api/filemanager", "", FakeReply::Json(UnchangedReply()), 2);
  m_ui.clock.SetSleepHook([](std::int64_t) { g_copyStopRequested = true; });
  const std::string result = Copy();
  m_ui.clock.SetSleepHook({});
  EXPECT_THAT(result, StartsWith(kCopySameNameResult));
  EXPECT_THAT(Posts(), SizeIs(2));
  EXPECT_THAT(Polls(), SizeIs(1));
  Counts(0, 0, 1);
  // The first task copied what had no same-named twin.
  EXPECT_EQ(Tree(),
            RemoteTree::FromPaths({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1", "/d/y/z.txt:5"}));
  // The logs say so: only the source that met its twin is booked same-named.
  EXPECT_THAT(CopyLog(kLogCopyFailed), StartsWith("复制同名失败111：" + kDecodedX + "----->"));
  EXPECT_EQ(CopyLog(kLogCopied), kDecodedY + "\r\n\r\n");
  EXPECT_EQ(CopyLog(kLogUnknownState), "");
}

// The first poll sets the pause; each 1000 ms wait is one pause step, and the second step lifts
// it.
TEST_F(CopyRequestTest, APauseHoldsTheKeepBothSubmission) {
  Arrange({"/a/x.txt:10", "/b/y/z.txt:5", "/d/x.txt:1"});
  GetControlStore().SetChecked(kCopyKeepBothBox, true);
  auto pausedOnce = std::make_shared<std::atomic<bool>>(false);
  Service().SetHook([pausedOnce](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/share/taskquery" && !pausedOnce->exchange(true)) {
      g_copyPaused = true;
    }
    return std::nullopt;
  });
  std::vector<size_t> postsAtPauseSteps;
  m_ui.clock.SetSleepHook([&](std::int64_t ms) {
    if (ms == 1000) {
      postsAtPauseSteps.push_back(Posts().size());
      if (postsAtPauseSteps.size() == 2) {
        g_copyPaused = false;
      }
    }
  });
  EXPECT_EQ(Copy(), kCopyKeepBothDoneResult);
  m_ui.clock.SetSleepHook({});
  // At both pause steps only the first submission had been sent, so the keep-both one waited for
  // the pause to end.
  EXPECT_EQ(postsAtPauseSteps, (std::vector<size_t>{1, 1}));
  EXPECT_THAT(Posts(), SizeIs(2));
}

// An empty destination returns at once: no request is sent and no counter moves.
TEST_F(CopyRequestTest, AnEmptyDestinationSendsNothing) {
  EXPECT_EQ(CopyIntoFolder(GetAccountSession(), "", kStamp, 0), kCopyNoDestinationResult);
  EXPECT_THAT(Posts(), IsEmpty());
  Counts(0, 0, 0);
}

// Each row sets the account's used bytes against a total of 2199023255552 bytes (2 times 1024 to
// the fourth power, shown as "2tb") or faults the reply.
TEST_F(CopyRequestTest, Quota) {
  struct Row {
    const char* name;
    std::optional<FakeReply> reply;  // nullopt: the model's answer
    int64_t used;
    bool answered;
    int full;
    const char* box;  // nullptr: no box
  };
  const int64_t total = 2199023255552;
  // Used equal to total sets full to 1; one byte less leaves 0; a rejected cookie or a reply
  // without total returns false and shows the quoted box.
  const Row rows[] = {
      {"used equal to total is full", std::nullopt, total, true, 1, nullptr},
      {"one byte less is not", std::nullopt, total - 1, true, 0, nullptr},
      {"cookies no longer valid", FakeReply::Json(InvalidReply()), 0, false, 0,
       "查询网盘容量时：cookies已失效，请重新登陆后操作。"},
      {"no total", FakeReply::Json("{\"errno\":0,\"used\":5,\"request_id\":1}"), 0, false, 0,
       "查询网盘容量时：查询失败，请重试。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arrange();
    FakeAccount account = *Service().Model().Account("demo");
    account.quotaUsed = row.used;
    Service().Model().AddAccount(account);
    if (row.reply) {
      Fault(row.name, "/api/quota", "", *row.reply);
    }
    // The failing rows show one box, so an OK answer is queued for it before the query.
    if (row.box != nullptr) {
      m_ui.desktop.AnswerNext(kBoxResultOk);
    }
    const size_t boxes = m_ui.desktop.Boxes().size();
    DriveQuota quota;
    int full = 0;
    // QueryDriveQuota fills the quota and the full flag through its arguments and returns whether
    // the service answered with a usable total.
    EXPECT_EQ(QueryDriveQuota(Account().CookieText(), quota, full), row.answered);
    EXPECT_EQ(full, row.full);
    ASSERT_THAT(RequestsTo("/api/quota"), SizeIs(1));
    EXPECT_THAT(RequestsTo("/api/quota")[0].target,
                ::testing::MatchesRegex("/api/quota\\?clienttype=0&app_id=250528&web=1&dp-logid="
                                        "[0-9]{16}"));
    const std::vector<RecordedBox> shown = m_ui.desktop.Boxes();
    if (row.box == nullptr) {
      EXPECT_EQ(shown.size(), boxes);
      EXPECT_EQ(quota.totalBytes, std::to_string(total));
      EXPECT_EQ(quota.usedBytes, std::to_string(row.used));
      EXPECT_EQ(quota.totalSize, "2tb");
    } else {
      // The failure box is an information box (type 64) titled "提示：" that closes itself after 15
      // seconds.
      ASSERT_EQ(shown.size(), boxes + 1);
      EXPECT_EQ(shown.back().text, row.box);
      EXPECT_EQ(shown.back().caption, "提示：");
      EXPECT_EQ(shown.back().timeoutMs, 15000);
      EXPECT_EQ(shown.back().type, 64);
    }
  }
}

}  // namespace
