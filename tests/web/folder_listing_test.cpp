// Folder listings against the service emulator: the page fetch of the
// traversal and the root listing that fills the folder tree.

#include "web/folder_listing.h"

#include <atomic>

#include "data/json_document.h"
#include "foundation/text_encodings.h"
#include "support/service_test_fixture.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FolderListingTest : public ServiceTest {
 protected:
  std::vector<RecordedRequest> Listings() const { return RequestsTo("/api/list"); }
  // Statuses keeps only texts shown in status panel 1, in the order they were set.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> lines;
    for (const RecordedStatus& status : m_ui.desktop.StatusHistory()) {
      if (status.panel == 1) {
        lines.push_back(status.text);
      }
    }
    return lines;
  }
  static std::vector<std::string> ItemTexts() {
    std::vector<std::string> texts;
    for (const FolderTreeItem& item : GetFolderTree().Items()) {
      // Tree item texts are UTF-16 bytes held in a std::string. Two zero bytes are added as a
      // terminator before Utf16ToText converts them.
      texts.push_back(Utf16ToText(item.textUtf16 + std::string(2, '\0')));
    }
    return texts;
  }
};

TEST_F(FolderListingTest, PagesOfAFolderOf450Entries) {
  RemoteTree tree;
  // The files are named f000 to f449. At 200 entries per page, pages 1 to 4 hold 200, 200, 50 and
  // 0 entries.
  for (int i = 0; i < 450; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/big/f%03d.txt", i);
    tree.AddFile(name, i);
  }
  UseTree(tree);
  GetControlStore().SetChecked(kSortNameAscRadio, true);
  const int expected[] = {200, 200, 50, 0};
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    JsonDocument document;
    ASSERT_TRUE(document.Parse(FetchFolderListPage("/big", 0, page), 0));
    EXPECT_EQ(document.GetCount("list"), expected[page - 1]);
    if (expected[page - 1] > 0) {
      // Page p starts at entry (p - 1) * 200. For example, page 3 starts with "f400.txt".
      EXPECT_EQ(document.GetText("list[0].server_filename"),
                "f" + std::to_string((page - 1) * 2) + "00.txt");
    }
  }
  const std::vector<RecordedRequest> listings = Listings();
  ASSERT_EQ(listings.size(), 4u);
  // The traversal query has an empty bdstoken and no logid parameter, unlike the root query. The
  // folder path is percent-encoded in dir.
  EXPECT_EQ(listings[2].target,
            "/api/list?order=name&desc=0&showempty=0&web=1&page=3&num=200&dir=%2Fbig&t="
            "0.9874196068828893&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0");
  EXPECT_EQ(listings[2].Header("Cookie"), Account().CookieText());
  EXPECT_THAT(Waits(), IsEmpty());
}

TEST_F(FolderListingTest, RootFlagListsTheRootWithItsOwnQuery) {
  // With the root flag set to 1, the folder argument is ignored. The query lists "/" ordered by
  // time, descending, and has its own t value and a logid parameter.
  EXPECT_THAT(FetchFolderListPage("/ignored", 1, 0), HasSubstr("{\"errno\":0,"));
  ASSERT_EQ(Listings().size(), 1u);
  EXPECT_EQ(
      Listings()[0].target,
      "/api/list?order=time&desc=1&showempty=0&web=1&page=1&num=200&dir=%2F&t="
      "0.18259558284517108&channel=chunlei&web=1&app_id=250528&bdstoken=&logid=&clienttype=0");
}

TEST_F(FolderListingTest, FolderPathsAreEncodedForTheirRoute) {
  struct Row {
    const char* name;
    const char* path;
    const char* dir;
  };
  // A space becomes "+". "%" and "+" are escaped as characters of the name. Backslash-u text is
  // first turned into UTF-8 bytes and then percent-encoded, so a literal "%20" after it becomes
  // "%2520".
  const Row rows[] = {
      {"plain", "/a b/c", "%2Fa+b%2Fc"},
      {"an apostrophe as itself", "/it's", "%2Fit's"},
      {"a real U+2019 as itself", "/it’s", "%2Fit%E2%80%99s"},
      {"a percent sign is a character", "/a%26b", "%2Fa%2526b"},
      {"a plus sign is a character", "/a+b", "%2Fa%2Bb"},
      {"Chinese", "/中文", "%2F%E4%B8%AD%E6%96%87"},
      {"backslash-u keeps a literal %20", "/\\u4e2d%20x", "%2F%E4%B8%AD%2520x"},
      {"backslash-u Hangul", "/\\uD55C\\uAD6D", "%2F%ED%95%9C%EA%B5%AD"},
      {"backslash-u emoji", "/\\uD83D\\uDE00dir", "%2F%F0%9F%98%80dir"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeListingDir(row.path), row.dir);
  }
}

TEST_F(FolderListingTest, FailedPagesShowABoxThatClosesItself) {
  const std::u16string gone =
      u"目录不存在，可能是选中的目录名有变化或有乱码，重新刷新目录后再试，30秒后将自动跳过。\r\n\r"
      u"\n";
  const std::u16string failed =
      u"连续5次获取失败，可能是选中的目录名有变化或乱码，重新刷新目录后再试，30秒后将自动跳过。\r\n"
      u"\r\n";
  struct Row {
    const char* name;
    const char* folder;
    bool revoked;
    int requests;
    std::vector<std::int64_t> waits;
    std::u16string shown;  // the box as the user reads it
  };
  // A folder that is gone ends after one request with no retry. Five failures on a revoked account
  // give five attempts, each followed by a 500 ms wait.
  const Row rows[] = {
      {"a gone folder ends at once", "/gone", false, 1, {}, gone + u"/gone"},
      {"an apostrophe folder gone: its twin is not tried",
       "/gone's",
       false,
       1,
       {},
       gone + u"/gone's"},
      {"a gone folder of Hangul and emoji shows every character",
       "/\\uD55C\\uAD6D\\uC5B4 \\uD83D\\uDE00",
       false,
       1,
       {},
       gone + u"/한국어 😀"},
      {"five failures", "/docs", true, 5, {500, 500, 500, 500, 500}, failed + u"/docs"},
      {"five failures of a folder with a literal backslash-u",
       "/a\\u005Cu0041",
       true,
       5,
       {500, 500, 500, 500, 500},
       failed + u"/a\\u0041"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // "/gone's" does not exist, but its U+2019 twin does. The single request shows the twin is not
    // tried in its place.
    UseTree(RemoteTree::FromPaths({"/docs/a.txt", "/it's/b.txt", U8(u8"/gone’s/b.txt")}));
    if (row.revoked) {
      Service().Model().RevokeAccount("demo");
    }
    Service().ClearRequests();
    // The next box times out. Its 30000 ms wait is recorded as the last sleep, and the pop_back at
    // 854 leaves only the retry waits.
    m_ui.desktop.AnswerNext(kBoxResultTimedOut);
    const size_t boxes = m_ui.desktop.Boxes().size();
    EXPECT_EQ(FetchFolderListPage(row.folder, 0, 1), "");
    EXPECT_EQ(static_cast<int>(Listings().size()), row.requests);
    std::vector<std::int64_t> waits = Waits();
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), 30000);  // the box ran out
    waits.pop_back();
    EXPECT_EQ(waits, row.waits);
    ASSERT_EQ(m_ui.desktop.Boxes().size(), boxes + 1);
    const RecordedBox box = m_ui.desktop.Boxes().back();
    EXPECT_EQ(box.caption, "提示：");
    EXPECT_TRUE(box.fromUtf16);
    // The box shows the message followed by the folder with its backslash-u decoded. A literal
    // backslash before "u" is shown as it is.
    EXPECT_EQ(box.unicode, row.shown);
    EXPECT_EQ(box.type, kBoxIconWarning);
    EXPECT_EQ(box.timeoutMs, 30000);
  }
}

// A page asked while the service refuses every connection (a minute on the
// fake clock, far more refusals than the page's five attempts) is asked again
// after the outage: a refused request is none of its attempts, so the folder
// is listed, not skipped with a box and an "err.txt" line.
TEST_F(FolderListingTest, AnOutageIsWaitedOutBeforeThePageIsAsked) {
  UseTree(RemoteTree::FromPaths({"/docs/a.txt"}));
  Service().ClearRequests();
  // The emulator reads time from the test clock, so the 60-second outage passes only as the
  // program's own sleeps move that clock forward.
  Service().SetClock([this] { return m_ui.clock.SteadyMs(); });
  const int refusedBefore = Service().RefusedConnections();
  Service().PlanOutage(1, 60 * 1000);
  const size_t boxes = m_ui.desktop.Boxes().size();
  const std::string page = FetchFolderListPage("/docs", 0, 1);
  // The outage and the clock link are undone before the checks, so they do not carry into later
  // tests.
  Service().PlanOutage(1, 0);
  Service().SetClock(nullptr);
  EXPECT_THAT(page, HasSubstr("\"a.txt\""));
  // More than five refusals still end in one answered listing request and no box, because a
  // refused connection counts as none of the page's attempts.
  EXPECT_GT(Service().RefusedConnections() - refusedBefore, 5);
  EXPECT_EQ(Listings().size(), 1u);
  EXPECT_EQ(m_ui.desktop.Boxes().size(), boxes);
}

TEST_F(FolderListingTest, ARealBackslashBeforeUIsListedAsItself) {
  UseTree(RemoteTree::FromPaths({"/a\\u0041.txt", "/aA.txt", "/b\\\\u0042\\x.txt"}));
  SetWorkingAccount("", Account().CookieText());
  GetControlStore().SetChecked(kSortNameAscRadio, true);
  LoadRootFolderTree(0);

  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"demo的网盘", "aA.txt", "a\\u0041.txt",
                                                   "b\\\\u0042\\x.txt"}));
}

TEST_F(FolderListingTest, ALineFeedInANameIsListedAsItself) {
  UseTree(RemoteTree::FromPaths({"/a\nb.txt", "/c\r\nd.txt"}));
  SetWorkingAccount("", Account().CookieText());
  GetControlStore().SetChecked(kSortNameAscRadio, true);
  LoadRootFolderTree(0);

  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"demo的网盘", "a\nb.txt", "c\r\nd.txt"}));
}

TEST_F(FolderListingTest, RootListingFillsTheTree) {
  // The listing starts with an empty user name and only the cookies. The user name and bdstoken
  // are filled from the service, as the checks on the session show.
  UseTree(RemoteTree::FromPaths({"/docs/", U8(u8"/中文.txt"), "/a.mp3"}));
  SetWorkingAccount("", Account().CookieText());
  GetControlStore().SetChecked(kSortNameAscRadio, true);
  LoadRootFolderTree(0);

  const std::vector<FolderTreeItem> items = GetFolderTree().Items();
  ASSERT_EQ(items.size(), 4u);
  // Folders come before files: "docs" is listed ahead of "a.mp3" even though name order would put
  // "a.mp3" first.
  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"demo的网盘", "docs", "a.mp3", "中文.txt"}));
  EXPECT_EQ(items[0].parent, -1);
  EXPECT_EQ(items[0].image, kRootImage);
  EXPECT_EQ(items[0].data, kRootItemData);
  EXPECT_TRUE(items[0].expanded);
  EXPECT_EQ(items[1].parent, 0);
  EXPECT_EQ(items[1].data, kFolderItemData);
  EXPECT_EQ(items[2].data, kFileItemData);
  EXPECT_EQ(items[3].data, kFileItemData);

  const AccountSession session = GetAccountSession();
  EXPECT_EQ(session.user, "demo");
  EXPECT_EQ(session.bdstoken, Account().bdstoken);
  EXPECT_TRUE(GetControlStore().Enabled(kRefreshButton));
  EXPECT_FALSE(GetControlStore().Visible(kRefreshHintLabel));
  // The first status has an empty user name, because the listing starts before the user name is
  // known.
  EXPECT_EQ(Statuses(),
            (std::vector<std::string>{
                "正在获取  的目录结构", "开始验证cookies有效性...", "正在获取第 1 页...",
                "demo    获取网盘主目录列表成功，双击右上方的对应目录，可继续获取文件列表。"}));
}

// A second root listing started while the first one waits for its page (the
// working account switched, or refresh pressed again) supersedes it: the tree
// shows one account only, and the first listing touches nothing afterwards.
TEST_F(FolderListingTest, ASecondRootListingSupersedesTheOneRunning) {
  struct Row {
    const char* name;
    bool otherAccount;
    std::vector<std::string> tree;
    const char* finalStatus;
  };
  const Row rows[] = {
      {"another account chosen",
       true,
       {"other的网盘", "b-docs", "b.txt"},
       "other    获取网盘主目录列表成功，双击右上方的对应目录，可继续获取文件列表。"},
      {"refresh pressed again",
       false,
       {"demo的网盘", "a-docs", "a.txt"},
       "demo    获取网盘主目录列表成功，双击右上方的对应目录，可继续获取文件列表。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseTree(RemoteTree::FromPaths({"/a-docs/", "/a.txt"}));
    const FakeAccount other =
        FakeAccount::Make("other", RemoteTree::FromPaths({"/b-docs/", "/b.txt"}));
    Service().Model().AddAccount(other);
    GetControlStore().SetChecked(kSortNameAscRadio, true);
    const std::string demoCookies = Account().CookieText();
    std::atomic<bool> started{false};
    // The first listing's first page is held until a second listing, started
    // right then, has run to its end.
    Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
      if (request.Path() == "/api/list" && request.Header("Cookie") == demoCookies &&
          !started.exchange(true)) {
        if (row.otherAccount) {
          SetWorkingAccount(other.userName, other.CookieText());
        }
        LoadRootFolderTree(0);
      }
      return std::nullopt;
    });
    LoadRootFolderTree(0);
    EXPECT_TRUE(started.load());
    EXPECT_EQ(ItemTexts(), row.tree);
    // Every item hangs directly under the single root, so the first listing added neither a second
    // root nor any children.
    for (const FolderTreeItem& item : GetFolderTree().Items()) {
      EXPECT_EQ(item.parent, item.data == kRootItemData ? -1 : 0);
    }
    EXPECT_TRUE(GetControlStore().Enabled(kRefreshButton));
    ASSERT_FALSE(Statuses().empty());
    EXPECT_EQ(Statuses().back(), row.finalStatus);
    EXPECT_EQ(GetAccountSession().user, row.otherAccount ? "other" : "demo");
  }
}

TEST_F(FolderListingTest, RootListingOfExactly200EntriesAsksForASecondPage) {
  // There are exactly 200 entries, one full page. A full page makes the program ask for page 2,
  // which is empty, so there are 2 requests and 201 items counting the root.
  RemoteTree tree;
  for (int i = 0; i < 200; ++i) {
    tree.AddFile("/f" + std::to_string(i), 1);
  }
  UseTree(tree);
  LoadRootFolderTree(0);
  EXPECT_EQ(Listings().size(), 2u);
  EXPECT_EQ(GetFolderTree().Items().size(), 201u);
}

TEST_F(FolderListingTest, RootListingTakesTheFirstAccountRowWithoutAWorkingAccount) {
  SetAccountSession({});
  // With no working account, the root listing takes its cookies from the first row of the account
  // list. The row's fields are separated by tabs, and the cookies are the fourth field.
  GetControlStore().SetItems(kAccountList,
                             {"1\tdemo\t正常\t" + Account().CookieText() + "\t" + Account().uk});
  LoadRootFolderTree(0);
  EXPECT_EQ(GetAccountSession().cookies, Account().CookieText());
  EXPECT_EQ(GetAccountSession().user, "demo");
  EXPECT_EQ(Listings().size(), 1u);
}

TEST_F(FolderListingTest, RootListingWithoutAnyAccountAsksToSignIn) {
  SetAccountSession({});
  GetControlStore().SetSelection(kMainPages, 2);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  // Without any account, the listing shows an information box, switches the main pages back to
  // page 0, re-enables refresh and sends no request at all.
  LoadRootFolderTree(0);
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 1u);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text,
            "没有可操作的百度帐号cookies，请先通过 登陆百度帐号 操作。");
  EXPECT_EQ(m_ui.desktop.Boxes()[0].type, kBoxIconInformation);
  EXPECT_EQ(GetControlStore().Selection(kMainPages), 0);
  EXPECT_TRUE(GetControlStore().Enabled(kRefreshButton));
  EXPECT_THAT(Service().Requests(), IsEmpty());
}

TEST_F(FolderListingTest, RootListingFailuresEndWithAStatusLine) {
  struct Row {
    const char* name;
    FakeReply reply;
    const char* status;
  };
  const Row rows[] = {
      {"no reply", FakeReply::Fault(ReplyFault::kCloseWithoutReply),
       "获取失败，请检查自己的网络问题。"},
      {"invalid cookies", FakeReply::Json(InvalidReply()), "cookies可能无效,请重新登陆"},
      {"gone", FakeReply::Json(GoneReply()), "当前目录已不存在（已被删除或改名），需要重新刷新。"},
      {"anything else", FakeReply::Html("<html>502</html>", 502),
       "获取目录列表失败，可能是此目录已改名，或有乱码。请重试"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    Fault(row.name, "/api/list", "", row.reply);
    LoadRootFolderTree(0);
    EXPECT_EQ(Statuses().back(), row.status);
    EXPECT_TRUE(GetControlStore().Enabled(kRefreshButton));
    // After each failure the tree holds only the root item.
    EXPECT_EQ(GetFolderTree().Items().size(), 1u);  // the root item only
  }
}

TEST_F(FolderListingTest, RootListingIsQuietWhileARenameJobRuns) {
  // A disabled start-rename button means a rename job is running. The listing then sets no status
  // lines, but its request is still sent.
  GetControlStore().SetEnabled(kStartRenameButton, false);
  Fault("gone", "/api/list", "", FakeReply::Json(GoneReply()));
  LoadRootFolderTree(0);
  EXPECT_THAT(Statuses(), IsEmpty());
  EXPECT_EQ(Listings().size(), 1u);
}

TEST_F(FolderListingTest, RootListingWithDeadCookiesReportsTheCheck) {
  Service().Model().RevokeAccount("demo");
  GetControlStore().SetEnabled(kStartRenameButton, false);  // quiet, but this line still shows
  m_ui.desktop.AnswerNext(kBoxResultOk);
  // With revoked cookies, the listing stops at the account check. It shows a box and one status
  // line, leaves the user name empty and never asks for a listing.
  LoadRootFolderTree(0);
  ASSERT_EQ(m_ui.desktop.Boxes().size(), 1u);
  EXPECT_EQ(m_ui.desktop.Boxes()[0].text, std::string("刷新失败，原因：") + kSessionInvalidNotice);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"获取用户名失败，可能是cookies失效，或百度网盘已"
                                                  "更新。如果一直出现则联系更新，"}));
  EXPECT_EQ(GetAccountSession().user, "");
  EXPECT_THAT(Listings(), IsEmpty());
  EXPECT_TRUE(GetControlStore().Enabled(kRefreshButton));
}

}  // namespace
