// The archive job against the service emulator: the remote tree afterwards,
// the requests it sent (and did not send), paging, a vanished folder, failed
// and busy moves with their "err.txt" lines.

#include "jobs/archive_job.h"

#include <algorithm>

#include "copy_job_fixture.h"
#include "foundation/url_encoding.h"
#include "foundation/wait_until.h"
#include "jobs/archive_requests.h"
#include "web/service_wait_line.h"
#include "web/unanswered_sends.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;

class ArchiveJobTest : public CopyJobTest {
 protected:
  void Run(const std::string& folder) {
    GetControlStore().SetEnabled(kArchiveButton, false);
    RunArchiveJob(GetAccountSession(), folder);
    EXPECT_TRUE(GetControlStore().Enabled(kArchiveButton));
  }
  // Runs the job on `folder` and expects the summary box with the counts.
  void RunToSummary(const std::string& folder, int archived, int failed) {
    m_ui.desktop.AnswerNext(kBoxResultOk);
    Run(folder);
    const std::string counts =
        "归档成功数量：" + std::to_string(archived) + "   归档失败数量：" + std::to_string(failed);
    ASSERT_FALSE(m_ui.desktop.Boxes().empty());
    const RecordedBox box = m_ui.desktop.Boxes().back();
    EXPECT_EQ(box.text, "归档处理已完成。\r\n\r\n" + counts);
    EXPECT_EQ(box.caption, "提示：");
    EXPECT_EQ(box.type, 64);
    EXPECT_EQ(box.timeoutMs, 0);
    EXPECT_EQ(m_ui.desktop.StatusText(1), counts + "         归档处理已完成。");
  }
  std::vector<RecordedRequest> Creates() const { return RequestsTo("/api/create"); }
  std::vector<RecordedRequest> Moves() const { return RequestsTo("/api/filemanager"); }
  // The decoded `newname` of every move request.
  std::vector<std::string> MovedNames() const {
    std::vector<std::string> names;
    for (const RecordedRequest& move : Moves()) {
      const std::string list = move.FormValue("filelist").value_or("");
      const size_t at = list.find("\"newname\":\"");
      names.push_back(list.substr(at + 11, list.find('"', at + 11) - at - 11));
    }
    return names;
  }
};

TEST_F(ArchiveJobTest, FilesGoIntoFoldersNamedBeforeTheirFirstDot) {
  const std::string enye = U8(u8"\u00f1o.txt");
  UseTree(RemoteTree::FromPaths({"/f/a.part1.rar:3", "/f/a.txt:1", "/f/b:2", "/f/.hidden:4",
                                 "/f/x-1.txt:5", "/f/" + enye + ":6", "/f/c/old.txt:7",
                                 "/f/c.mp4:8", "/f/sub/inner.txt:9"}));
  Service().ClearRequests();
  RunToSummary("/f", 5, 0);
  EXPECT_EQ(Tree(),
            RemoteTree::FromPaths({"/f/a/a.part1.rar:3", "/f/a/a.txt:1", "/f/b:2", "/f/.hidden:4",
                                   "/f/x-1/x-1.txt:5", "/f/" + U8(u8"\u00f1o") + "/" + enye + ":6",
                                   "/f/c/old.txt:7", "/f/c/c.mp4:8", "/f/sub/inner.txt:9"}));
  std::vector<std::string> created;
  for (const RecordedRequest& create : Creates()) {
    created.push_back(create.FormValue("path").value_or(""));
  }
  EXPECT_THAT(created, UnorderedElementsAre("/f/a", "/f/x-1", "/f/" + U8(u8"\u00f1o")));
  std::vector<std::string> moved = MovedNames();
  std::sort(moved.begin(), moved.end());
  EXPECT_THAT(moved, ElementsAre("a.part1.rar", "a.txt", "c.mp4", "x-1.txt", enye));
  for (const RecordedRequest& listing : RequestsTo("/api/list")) {
    EXPECT_NE(listing.RawQueryValue("dir"), "%2Ff%2F") << "a file without a folder name was tested";
  }
  EXPECT_EQ(ErrTxt(), "");
}

// The status line names the folder each file goes into as that folder is
// named, whether the name travels escaped (characters code page 936 lacks, a
// hyphen, an apostrophe) or plain.
TEST_F(ArchiveJobTest, TheStatusLineNamesEachFolderAsItIsNamed) {
  struct Row {
    const char* name;
    std::string file;      // UTF-8
    std::string folder;    // UTF-8
    std::u16string shown;  // the folder's name on the status line
  };
  const Row rows[] = {
      {"Hangul and an emoji", U8(u8"파일13😀.txt"), U8(u8"파일13😀"), u"파일13😀"},
      {"Chinese and a hyphen", U8(u8"相册10-1.jpg"), U8(u8"相册10-1"), u"相册10-1"},
      {"Chinese", U8(u8"相册10.jpg"), U8(u8"相册10"), u"相册10"},
      {"an apostrophe", "it's.txt", "it's", u"it's"},
      {"a percent sign", "100%.txt", "100%", u"100%"},
      {"a backslash-u of its own", "a\\u0041-b.txt", "a\\u0041-b", u"a\\u0041-b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/f/" + row.file}));
    const size_t mark = m_ui.desktop.StatusHistory().size();
    RunToSummary("/f", 1, 0);
    EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/" + row.folder + "/" + row.file}));
    std::vector<std::u16string> shown;
    const std::vector<RecordedStatus> history = m_ui.desktop.StatusHistory();
    for (size_t i = mark; i < history.size(); ++i) {
      if (history[i].unicode.find(u"正在归档处理：") != std::u16string::npos) {
        shown.push_back(history[i].unicode);
      }
    }
    EXPECT_THAT(shown,
                ElementsAre(u"归档成功数量：0   归档失败数量：0     正在归档处理：" + row.shown));
  }
}

TEST_F(ArchiveJobTest, RequestsGoOutInTheServicesForm) {
  UseTree(RemoteTree::FromPaths({"/f/a b.txt"}));
  Service().ClearRequests();
  RunToSummary("/f", 1, 0);
  const std::vector<RecordedRequest> listings = RequestsTo("/api/list");
  ASSERT_THAT(listings, SizeIs(2));
  const std::string tail =
      "&t=0.9874196068828893&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0";
  EXPECT_EQ(listings[0].target,
            "/api/list?order=time&desc=1&showempty=0&web=1&page=1&num=100&dir=%2Ff" + tail);
  EXPECT_EQ(listings[1].target,
            "/api/list?order=time&desc=1&showempty=0&web=1&page=1&num=100&dir=%2Ff%2Fa+b" + tail);
  ASSERT_THAT(Creates(), SizeIs(1));
  EXPECT_EQ(Creates()[0].target,
            "/api/create?a=commit&channel=chunlei&web=1&app_id=250528&bdstoken=" +
                Account().bdstoken + "&logid=" + MakeLogIdFromBaiduId() + "&clienttype=0");
  EXPECT_EQ(Creates()[0].body, "path=%2Ff%2Fa+b&isdir=1&block_list=%5B%5D");
  ASSERT_THAT(Moves(), SizeIs(1));
  EXPECT_EQ(Moves()[0].target, "/api/filemanager?async=2&onnest=fail&opera=move&bdstoken=" +
                                   Account().bdstoken + "&clienttype=0&app_id=250528&web=1");
  EXPECT_EQ(Moves()[0].body,
            "filelist=%5B%7B%22path%22%3A%22%2Ff%2Fa+b.txt%22%2C%22dest%22%3A%22%2Ff%2Fa+b%22%2C"
            "%22newname%22%3A%22a+b.txt%22%7D%5D");
  const std::vector<RecordedRequest> polls = RequestsTo("/share/taskquery");
  ASSERT_THAT(polls, SizeIs(1));
  EXPECT_EQ(polls[0].target, "/share/taskquery?taskid=" + polls[0].QueryValue("taskid").value() +
                                 "&clienttype=0&app_id=250528&web=1");
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a b/a b.txt"}));
}

TEST_F(ArchiveJobTest, AllPagesAreReadBeforeAnythingMoves) {
  RemoteTree tree;
  for (int i = 0; i < 150; ++i) {
    tree.AddFile("/f/g." + std::to_string(i) + ".txt", 1);
  }
  UseTree(tree);
  Service().ClearRequests();
  RunToSummary("/f", 150, 0);
  const std::vector<RecordedRequest> all = Service().Requests();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].RawQueryValue("page"), "1");
  EXPECT_EQ(all[1].RawQueryValue("page"), "2");
  EXPECT_EQ(all[1].RawQueryValue("dir"), "%2Ff");
  EXPECT_THAT(Creates(), SizeIs(1));
  const RemoteTree after = Tree();  // Find points into this copy
  const RemoteItem* g = after.Find("/f/g");
  ASSERT_NE(g, nullptr);
  EXPECT_THAT(g->children, SizeIs(150));
  EXPECT_THAT(after.Find("/f")->children, SizeIs(1));
}

TEST_F(ArchiveJobTest, TheRootCanBeArchived) {
  UseTree(RemoteTree::FromPaths({"/a.txt", "/keep/"}));
  RunToSummary("/", 1, 0);
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/a/a.txt", "/keep/"}));
}

TEST_F(ArchiveJobTest, AVanishedFolderReloadsTheRootWithoutSummary) {
  m_ui.desktop.AnswerNext(kBoxResultOk);
  Run("/gone");
  const std::vector<RecordedBox> boxes = m_ui.desktop.Boxes();
  ASSERT_THAT(boxes, SizeIs(1));
  EXPECT_EQ(boxes[0].text, "当前目录已不存在（已被删除或改名或有乱码），需要重新刷新。");
  EXPECT_EQ(boxes[0].caption, "信息：");
  ThreadHandle reload = LastArchiveRootReload();
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return IsThreadRunning(reload) == 0; }));
  EXPECT_THAT(Moves(), IsEmpty());
  std::vector<std::string> statuses;
  for (const RecordedStatus& status : m_ui.desktop.StatusHistory()) {
    statuses.push_back(status.text);
  }
  EXPECT_THAT(statuses, Contains("获取目录列表失败，请重试"));
  EXPECT_THAT(statuses, Contains("当前目录已不存在（已被删除或改名或有乱码），需要重新刷新。"));
  // The reload listed the root folder.
  bool rootListed = false;
  for (const RecordedRequest& listing : RequestsTo("/api/list")) {
    rootListed = rootListed || listing.RawQueryValue("dir") == "%2F";
  }
  EXPECT_TRUE(rootListed);
}

TEST_F(ArchiveJobTest, AFailedListingEndsWithoutSummary) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
  Fault("broken", "/api/list", "", FakeReply::Json(ErrnoReply(2)));
  const ThreadHandle reloadBefore = LastArchiveRootReload();
  Run("/f");
  EXPECT_THAT(m_ui.desktop.Boxes(), IsEmpty());
  EXPECT_EQ(m_ui.desktop.StatusText(1), "获取目录列表失败，请重试");
  EXPECT_EQ(LastArchiveRootReload(), reloadBefore);
}

// The service took the move on (and did it); its poll then says the cookies
// are no longer valid, which says nothing of the task: the move is of unknown
// outcome, never failed.
TEST_F(ArchiveJobTest, AMoveWhosePollSaysInvalidCookiesIsOfUnknownOutcome) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
  Fault("invalid", "/share/taskquery", "", FakeReply::Json(InvalidReply()));
  m_ui.desktop.AnswerNext(kBoxResultOk);
  Run("/f");
  const std::string counts = "归档成功数量：0   归档失败数量：0   未知状态：1（见_未知状态_日志）";
  ASSERT_FALSE(m_ui.desktop.Boxes().empty());
  EXPECT_EQ(m_ui.desktop.Boxes().back().text, "归档处理已完成。\r\n\r\n" + counts);
  ASSERT_THAT(RequestsTo("/share/taskquery"), SizeIs(1));
  EXPECT_THAT(LogBytesAsText(LogsOfKind(kLogUnknownState)), ::testing::HasSubstr(kCauseTaskLeft));
  EXPECT_EQ(ErrTxt(), "");
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a/a.txt"}));
}

TEST_F(ArchiveJobTest, AMoveThatNeverSucceedsCostsTwentyPasses) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
  Fault("refused", "/api/filemanager", "", FakeReply::Json(ErrnoReply(2)));
  RunToSummary("/f", 0, 1);
  EXPECT_THAT(Moves(), SizeIs(20));
  EXPECT_EQ(Canonical(ErrTxt()),
            "移动失败2：%2Ff%2Fa.txt---->名：a.txt----->到：%2Ff%2Fa----->"
            "taskid:  ret：{\"errno\":2,\"request_id\":R}\r\n");
}

// While the service refuses every connection the move keeps its counts (ten
// sends a pass, twenty passes) but pauses after each failed connection.
TEST_F(ArchiveJobTest, RefusedConnectionsAreRetriedAFewTimesASecond) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
  Fault("refused", "/api/filemanager", "", FakeReply::Fault(ReplyFault::kResetConnection));
  // Each request went out before its connection was reset: the service may
  // have moved the file, so the move is of unknown outcome, not failed.
  m_ui.desktop.AnswerNext(kBoxResultOk);
  Run("/f");
  const std::string counts = "归档成功数量：0   归档失败数量：0   未知状态：1（见_未知状态_日志）";
  ASSERT_FALSE(m_ui.desktop.Boxes().empty());
  EXPECT_EQ(m_ui.desktop.Boxes().back().text, "归档处理已完成。\r\n\r\n" + counts);
  EXPECT_EQ(m_ui.desktop.StatusText(1), counts + "         归档处理已完成。");
  EXPECT_THAT(LogBytesAsText(LogsOfKind(kLogUnknownState)),
              ::testing::HasSubstr(kEndingAttemptsRanOut));
  EXPECT_THAT(Moves(), SizeIs(200));
  EXPECT_EQ(Waits(), std::vector<std::int64_t>(200, kConnectionFailureWaitMs));
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a.txt", "/f/a/"}));
}

TEST_F(ArchiveJobTest, BusyAnswersWaitFifteenSeconds) {
  struct Row {
    const char* name;
    FakeReply reply;
  };
  const Row rows[] = {
      {"whole request", FakeReply::Json(TopBusyReply(31034))},
      {"item form", FakeReply::Json(ItemReply(111, "/f/a.txt"))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
    Fault(row.name, "/api/filemanager", "", row.reply, 1, 1);
    RunToSummary("/f", 1, 0);
    EXPECT_THAT(Waits(), Contains(15000));
    EXPECT_THAT(Moves(), SizeIs(2));
    EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a/a.txt"}));
  }
}

// An answer whose entry for another path says done says nothing of the file:
// the move is sent again and booked by its own answer.
TEST_F(ArchiveJobTest, AnEntryForAnotherPathSaysNothingOfTheMove) {
  UseTree(RemoteTree::FromPaths({"/f/a.txt"}));
  Fault("other", "/api/filemanager", "",
        FakeReply::Json(ItemsReply({{0, "/f/a.TXT"}, {-8, "/f/a.txt"}})), 1, 1);
  RunToSummary("/f", 1, 0);
  EXPECT_THAT(Moves(), SizeIs(2));
  EXPECT_EQ(Tree(), RemoteTree::FromPaths({"/f/a/a.txt"}));
}

TEST_F(ArchiveJobTest, CreationIsJudgedByItsErrnoWhereverItStands) {
  struct Row {
    const char* name;
    std::string reply;
    bool created;
    int attempts;
  };
  const Row rows[] = {
      {"the service's order",
       "{\"fs_id\":1,\"path\":\"/f/a\",\"ctime\":1,\"mtime\":1,\"status\":0,\"isdir\":1,"
       "\"errno\":0,\"request_id\":1}",
       true, 1},
      {"errno before isdir",
       "{\"fs_id\":1,\"path\":\"/f/a\",\"status\":0,\"errno\":0,\"isdir\":1,\"request_id\":1}",
       true, 1},
      {"no folder", "{\"fs_id\":1,\"status\":0,\"errno\":0,\"isdir\":0,\"request_id\":1}", false,
       10},
      {"an error", "{\"errno\":-8,\"request_id\":1}", false, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    Fault(row.name, "/api/create", "", FakeReply::Json(row.reply));
    EXPECT_EQ(CreateRemoteFolder(GetAccountSession(), "%2Ff%2Fa"), row.created);
    EXPECT_THAT(Creates(), SizeIs(row.attempts));
    EXPECT_EQ(Waits(), std::vector<std::int64_t>(row.created ? 0 : 10, 500));
  }
}

// The service goes away (every connection refused before its request goes
// out) at a point of the job and stays away for a while. An outage within the
// bound is waited out; one past it ends the job by itself, soon after the
// bound: the files it did not archive stay where they are and are named in
// "err.txt", the box says why it stopped and gives the counts so far, and no
// file is moved twice or lost.
TEST_F(ArchiveJobTest, AnOutagePastItsBoundEndsTheJobWithItsBox) {
  enum class From { kFirstSubfolderTest, kFirstCreation, kThirdMove, kThirdSubfolderTest };
  struct Row {
    const char* name;
    From from;
    std::int64_t outageMs;
    int archived;
    int unknown;  // booked in the "_未知状态_" log, not in "err.txt"
  };
  constexpr std::int64_t kLong = 10 * 60 * 1000;
  const Row rows[] = {
      {"the sub-folder's test refused from the start", From::kFirstSubfolderTest, kLong, 0, 0},
      {"the folder's creation refused from the start", From::kFirstCreation, kLong, 0, 0},
      // Its first send went out on the connection kept from the folder's
      // creation and was cut: the service may have moved the file.
      {"a move cut, then refused, after two files", From::kThirdMove, kLong, 2, 1},
      {"refused after two files were archived", From::kThirdSubfolderTest, kLong, 2, 0},
      {"an outage shorter than the bound", From::kThirdSubfolderTest, 60 * 1000, 5, 0},
  };
  const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  struct Seams {
    explicit Seams(FakeClock& fakeClock) : clock(fakeClock) {}
    ~Seams() {
      clock.SetSleepHook(nullptr);
      Service().ClearHook();
      Service().PlanOutage(1, 0);
      Service().SetClock(nullptr);
      g_archiveStopRequested = false;
    }
    FakeClock& clock;
  } seams(m_ui.clock);
  Service().SetClock([this] { return m_ui.clock.SteadyMs(); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    RemoteTree tree;
    for (const std::string& name : names) {
      tree.AddFile("/f/" + name + ".txt", 1);
    }
    tree.AddFile("/f/nodot", 1);  // left alone by the job in any case
    UseTree(tree);
    Service().ClearRequests();
    // The trigger: the request after which the service goes away.
    std::atomic<int> seen{0};
    Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
      bool trigger = false;
      const std::string dir = request.QueryValue("dir").value_or("");
      switch (row.from) {
        case From::kFirstSubfolderTest:
          trigger = request.Path() == "/api/list" && dir == "/f" && ++seen == 1;
          break;
        case From::kFirstCreation:
          trigger = request.Path() == "/api/list" && dir != "/f" && ++seen == 1;
          break;
        case From::kThirdMove:
          trigger = request.Path() == "/api/create" && ++seen == 3;
          break;
        case From::kThirdSubfolderTest:
          trigger = request.Path() == "/share/taskquery" && ++seen == 2;
          break;
      }
      if (trigger) {
        Service().PlanOutage(1, row.outageMs);
      }
      return std::nullopt;
    });
    // A job that never ends by itself is ended as by the program's end, so
    // that it fails the row instead of hanging the test.
    const std::int64_t start = m_ui.clock.SteadyMs();
    m_ui.clock.SetSleepHook([&](std::int64_t) {
      if (m_ui.clock.SteadyMs() - start > 3 * kArchiveOutageBoundMs) {
        g_archiveStopRequested = true;
      }
    });
    m_ui.desktop.AnswerNext(kBoxResultOk);
    Run("/f");
    const std::int64_t waited = m_ui.clock.SteadyMs() - start;
    m_ui.clock.SetSleepHook(nullptr);
    Service().ClearHook();
    Service().PlanOutage(1, 0);

    const RemoteTree after = Tree();
    std::vector<std::string> left;
    int archived = 0;
    for (const std::string& name : names) {
      const bool moved = after.Find("/f/" + name + "/" + name + ".txt") != nullptr;
      const bool stayed = after.Find("/f/" + name + ".txt") != nullptr;
      EXPECT_NE(moved, stayed) << name << ".txt: exactly one place";
      archived += moved ? 1 : 0;
      if (stayed) {
        left.push_back(name);
      }
    }
    EXPECT_EQ(archived, row.archived);
    EXPECT_NE(after.Find("/f/nodot"), nullptr);
    EXPECT_EQ(ErrTxt().find("nodot"), std::string::npos);
    std::vector<std::string> moves = MovedNames();
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end()) << "a file moved twice";
    const std::string counts = "归档成功数量：" + std::to_string(row.archived) +
                               "   归档失败数量：0" + UnknownStateCountText("   ", row.unknown);
    ASSERT_FALSE(m_ui.desktop.Boxes().empty());
    if (row.outageMs < kArchiveOutageBoundMs) {
      EXPECT_EQ(m_ui.desktop.Boxes().back().text, "归档处理已完成。\r\n\r\n" + counts);
      EXPECT_EQ(ErrTxt(), "");
      EXPECT_LT(waited, kArchiveOutageBoundMs);
      continue;
    }
    const size_t named = left.size() - static_cast<size_t>(row.unknown);
    EXPECT_EQ(m_ui.desktop.Boxes().back().text, "无法连接服务器，归档已停止。\r\n\r\n" + counts +
                                                    "\r\n\r\n未归档的文件：" +
                                                    std::to_string(named) + "个，已记入err.txt");
    EXPECT_EQ(m_ui.desktop.StatusText(1), counts + "         无法连接服务器，归档已停止。");
    // Every file that stayed is named once: in "err.txt", or as of unknown
    // outcome.
    std::vector<std::string> lines;
    const std::string err = ErrTxt();
    for (size_t at = 0, end; (end = err.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(err.substr(at, end - at));
    }
    EXPECT_EQ(lines.size(), named);
    const std::string unknownLog = LogBytesAsText(LogsOfKind(kLogUnknownState));
    for (const std::string& name : left) {
      const std::string line = "未归档（无法连接服务器，归档已停止）：/f/" + name + ".txt";
      const bool inErr = std::find(lines.begin(), lines.end(), line) != lines.end();
      const bool inUnknown = unknownLog.find("/f/" + name + ".txt") != std::string::npos;
      EXPECT_NE(inErr, inUnknown) << name;
    }
    // It ended by itself, soon after the bound.
    EXPECT_FALSE(g_archiveStopRequested.load());
    EXPECT_GE(waited, kArchiveOutageBoundMs);
    EXPECT_LT(waited, kArchiveOutageBoundMs + 30000);
  }
}

}  // namespace
