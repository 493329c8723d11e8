// The copy job's destination folders against the service emulator: the
// sub-folder listing as sent, first level and all levels breadth first, the
// sources left out, paging, a folder that cannot be listed, and the keyword
// filter of folder names.

#include "jobs/copy_targets.h"

#include "copy_job_fixture.h"
#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "jobs/rename_rule_options.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// Matches a CopyTarget whose encoded path and isEmpty text both equal the given values, where
// isEmpty is compared as the text "0" or "1".
MATCHER_P2(IsTarget, path, isEmpty, "") {
  return arg.path == path && arg.isEmpty == isEmpty;
}

// Every test starts from one tree: /D holds s1 (with folder x and a file), an empty s2, s3 (with a
// non-ASCII folder that holds z) and the source src (with inner).
class CopyTargetsTest : public CopyJobTest {
 protected:
  void SetUp() override {
    CopyJobTest::SetUp();
    UseTree(RemoteTree::FromPaths(
        {"/D/s1/x/", "/D/s1/f.txt", "/D/s2/", U8(u8"/D/s3/中/z/"), "/D/src/inner/"}));
    // The tree was loaded through the emulator, so its requests are dropped here; the listing
    // counts in the tests then include only requests made by the code under test.
    Service().ClearRequests();
  }
  // The destination is URL-encoded before the call, so every target comes back encoded, e.g.
  // "/D/s3" as "%2FD%2Fs3"; the sources stay plain.
  std::vector<CopyTarget> Collect(const TextArray& sources = {"/D/src"},
                                  const std::string& destination = "/D") {
    std::vector<CopyTarget> targets;
    CollectCopyTargets(GetAccountSession(), sources, UrlEncodeText(destination), kStamp, targets);
    return targets;
  }
  // The `dir` of every listing request, in order.
  std::vector<std::string> ListedDirs() const {
    std::vector<std::string> dirs;
    // RawQueryValue keeps the encoding as it was sent, and "?" marks a listing that carried no dir
    // at all.
    for (const RecordedRequest& request : RequestsTo("/api/list")) {
      dirs.push_back(request.RawQueryValue("dir").value_or("?"));
    }
    return dirs;
  }
};

// Only dp-logid changes between runs, so the regex accepts any sixteen digits there; every other
// query field, including dir as sent and folder=1, must match exactly.
TEST_F(CopyTargetsTest, TheListingGoesOutInTheServicesForm) {
  std::vector<SubfolderEntry> entries;
  EXPECT_TRUE(ListSubfolders(GetAccountSession(), "%2FD", entries));
  ASSERT_THAT(RequestsTo("/api/list"), SizeIs(1));
  const RecordedRequest request = RequestsTo("/api/list")[0];
  EXPECT_THAT(
      request.target,
      MatchesRegex("/api/list\\?channel=chunlei&clienttype=0&web=1&app_id=250528"
                   "&showempty=0&dp-logid=[0-9]{16}&logId=" +
                   MakeLogIdFromBaiduId() + "&order=time&desc=1&dir=%2FD&num=100&page=1&folder=1"));
  EXPECT_EQ(request.Header("Content-Length"), "0");
  EXPECT_EQ(request.Header("Cookie"), Account().CookieText());
  // The listing returns src as well, because sources are dropped only by CollectCopyTargets;
  // entries come in the service's time-descending order, and dirEmpty is the text "1" for the
  // empty s2 and "0" for s1, which holds x and f.txt.
  ASSERT_THAT(entries, SizeIs(4));
  EXPECT_EQ(entries[0].path, "/D/src");
  EXPECT_EQ(entries[1].path, "/D/s3");
  EXPECT_EQ(entries[2].path, "/D/s2");
  EXPECT_EQ(entries[2].dirEmpty, "1");
  EXPECT_EQ(entries[3].dirEmpty, "0");
}

TEST_F(CopyTargetsTest, FirstLevelOnlyInTheServicesOrderWithoutTheSource) {
  // With the first-level radio set, only /D is listed: four sub-folders minus the source src gives
  // the three targets that the status line reports.
  GetControlStore().SetChecked(kCopyFirstLevelRadio, true);
  EXPECT_THAT(Collect(), ElementsAre(IsTarget("%2FD%2Fs3", "0"), IsTarget("%2FD%2Fs2", "1"),
                                     IsTarget("%2FD%2Fs1", "0")));
  EXPECT_THAT(ListedDirs(), ElementsAre("%2FD"));
  EXPECT_EQ(m_ui.desktop.StatusText(1), "正在初始化子目录数据，已获取待复制目录数量：3");
}

// Breadth first: the first level comes in listing order, then the next level in the order its
// parents were listed (s3 before s1, so its folder comes before x), then z below it.
TEST_F(CopyTargetsTest, AllLevelsBreadthFirstAndEmptyFoldersAreNeverListed) {
  const std::string middle = "%2FD%2Fs3%2F%E4%B8%AD";
  EXPECT_THAT(Collect(),
              ElementsAre(IsTarget("%2FD%2Fs3", "0"), IsTarget("%2FD%2Fs2", "1"),
                          IsTarget("%2FD%2Fs1", "0"), IsTarget(middle, "0"),
                          IsTarget("%2FD%2Fs1%2Fx", "1"), IsTarget(middle + "%2Fz", "1")));
  // s2, x and z are empty: never listed; src is a source: neither a target nor listed.
  EXPECT_THAT(ListedDirs(), ElementsAre("%2FD", "%2FD%2Fs3", "%2FD%2Fs1", middle));
  // A complete run counts no failure.
  EXPECT_EQ(g_copyFailedCount.load(), 0);
}

// A pause holds the collection where it comes: at the next entry of a listing
// or at the next level, in one-second steps, and the collection then goes on.
TEST_F(CopyTargetsTest, APauseHoldsTheEntryAndLevelLoops) {
  // pauseAtFolderWait counts the 50 ms waits, and listingsMeanwhile is the number of listing
  // requests recorded at each one-second pause step.
  struct Row {
    const char* name;
    bool firstLevel;
    int pauseAtFolderWait;     // 0: the pause comes with the first listing
    size_t listingsMeanwhile;  // listings made while paused
    size_t targets;
  };
  // The first-level run makes its only listing while the pause starts; the all-levels run pauses
  // at the second 50 ms wait and has made three of its four listings by then.
  const Row rows[] = {
      {"the entries of a listing", true, 0, 1, 3},
      {"the next level", false, 2, 3, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Service().ClearRequests();
    // Unpauses so that a pause left by the previous row does not stop this one before it starts.
    g_copyPaused = false;
    GetControlStore().SetChecked(kCopyFirstLevelRadio, row.firstLevel);
    if (row.pauseAtFolderWait == 0) {
      // The hook sets the pause but returns no reply of its own, so the listing is still answered
      // and its entries are then held.
      Service().SetHook([](const RecordedRequest&) -> std::optional<FakeReply> {
        g_copyPaused = true;
        return std::nullopt;
      });
    }
    int folderWaits = 0;
    std::vector<size_t> listingsAtPauseSteps;
    // The first one-second step also removes the request hook, so it cannot pause the run again;
    // the second step unpauses, so exactly two steps are recorded.
    m_ui.clock.SetSleepHook([&](std::int64_t ms) {
      if (ms == 50 && ++folderWaits == row.pauseAtFolderWait) {  // after a folder's listing
        g_copyPaused = true;
      }
      if (ms != 1000) {
        return;
      }
      listingsAtPauseSteps.push_back(RequestsTo("/api/list").size());
      Service().ClearHook();
      if (listingsAtPauseSteps.size() == 2) {
        g_copyPaused = false;
      }
    });
    EXPECT_THAT(Collect(), SizeIs(row.targets));
    m_ui.clock.SetSleepHook({});
    Service().ClearHook();
    // Both steps see the same count: no listing goes out while the run is paused.
    EXPECT_EQ(listingsAtPauseSteps, std::vector<size_t>(2, row.listingsMeanwhile));
  }
}

TEST_F(CopyTargetsTest, SourcesAreComparedAsDecodedPathsOneByOne) {
  struct Row {
    const char* name;
    TextArray sources;
    size_t targets;
  };
  // Six targets when only src is left out; leaving out nothing adds src and inner (8); leaving out
  // /D/s3 drops s3, its folder and z but adds src and inner (6-3+2=5); "/D/s" matches nothing,
  // because names are compared whole.
  const Row rows[] = {
      {"no source below the destination", {"/elsewhere/a.txt"}, 8},
      {"a source folder and a file", {"/a.txt", "/D/src"}, 6},
      {"a trailing slash", {"/D/src/"}, 6},
      {"a source inside a sub-folder", {"/D/s3"}, 5},
      {"a Chinese source", {"/D/s3/中"}, 6},
      {"a name that only starts like a source", {"/D/s"}, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THAT(Collect(row.sources), SizeIs(row.targets));
  }
}

// A full page of 100 makes the code ask for page 2, which is empty, so 100 targets cost two
// listings.
TEST_F(CopyTargetsTest, HundredSubfoldersCostASecondPage) {
  RemoteTree tree;
  for (int i = 0; i < 100; ++i) {
    tree.AddFolder("/D/f" + std::to_string(i));
  }
  UseTree(tree);
  Service().ClearRequests();
  GetControlStore().SetChecked(kCopyFirstLevelRadio, true);
  EXPECT_THAT(Collect(), SizeIs(100));
  const std::vector<RecordedRequest> listings = RequestsTo("/api/list");
  ASSERT_THAT(listings, SizeIs(2));
  EXPECT_EQ(listings[1].QueryValue("page"), "2");
}

TEST_F(CopyTargetsTest, AFolderThatCannotBeListedIsAFailure) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    int listings;
    std::string reply;
  };
  // With only /other in the tree, /D cannot be found and the service answers errno -9 once; a
  // connection closed without a reply is tried ten times and logs an empty reply.
  const Row rows[] = {
      {"the destination is gone", [] {}, 1, "{\"errno\":-9,\"request_id\":R}"},
      {"no answer ten times",
       [] { Fault("silent", "/api/list", "", FakeReply::Fault(ReplyFault::kCloseWithoutReply)); },
       10, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both resets run on every row, so the failure count and log of the previous row do not add up
    // to 2.
    Reset();
    ResetCopyState();
    UseTree(RemoteTree::FromPaths({"/other/"}));
    Service().ClearRequests();
    row.arrange();
    EXPECT_THAT(Collect(), IsEmpty());
    EXPECT_THAT(RequestsTo("/api/list"), SizeIs(row.listings));
    // A failing destination counts as exactly one failure and yields no targets.
    EXPECT_EQ(g_copyFailedCount.load(), 1);
    EXPECT_EQ(Canonical(CopyLog(kLogCopyFailed)),
              "获取子目录失败：/D----->ret：" + row.reply + "\r\n\r\n\r\n");
  }
}

TEST_F(CopyTargetsTest, KeywordFilter) {
  struct Row {
    const char* box;
    const char* edit;
    const char16_t* typed;
    std::vector<std::u16string> kept;
  };
  // Empty keywords between commas are ignored: "a,,b" acts like "a,b", and a lone "," excludes
  // nothing; an empty include list keeps every name; with no box ticked, the keywords have no
  // effect.
  const Row rows[] = {
      {kExcludeRuleBox, kExcludeKeywordsEdit, u"a,b", {u"c", u"한1", u"😀"}},
      {kExcludeRuleBox, kExcludeKeywordsEdit, u"a,,b", {u"c", u"한1", u"😀"}},
      {kExcludeRuleBox, kExcludeKeywordsEdit, u",", {u"a1", u"ab", u"b2", u"c", u"한1", u"😀"}},
      {kIncludeRuleBox, kIncludeKeywordsEdit, u"a,b", {u"a1", u"ab", u"b2"}},
      {kIncludeRuleBox, kIncludeKeywordsEdit, u"a,,", {u"a1", u"ab"}},
      {kIncludeRuleBox, kIncludeKeywordsEdit, u"", {u"a1", u"ab", u"b2", u"c", u"한1", u"😀"}},
      {nullptr, kExcludeKeywordsEdit, u"a", {u"a1", u"ab", u"b2", u"c", u"한1", u"😀"}},
      // Characters code page 936 lacks: only the names that hold them.
      {kExcludeRuleBox, kExcludeKeywordsEdit, u"한", {u"a1", u"ab", u"b2", u"c", u"😀"}},
      {kIncludeRuleBox, kIncludeKeywordsEdit, u"😀", {u"😀"}},
      {kIncludeRuleBox, kIncludeKeywordsEdit, u"?", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.box == nullptr ? "no box" : row.box) + " " +
                 TypedTextNotation(row.typed));
    // The store is cleared so that a box ticked by the previous row does not stay on.
    GetControlStore().Clear();
    if (row.box != nullptr) {
      GetControlStore().SetChecked(row.box, true);
    }
    GetControlStore().SetText(row.edit, TypedTextNotation(row.typed));
    std::vector<std::u16string> kept;
    // Every row filters the same six names, and the kept ones stay in this order for the
    // comparison.
    for (const char16_t* name : {u"a1", u"ab", u"b2", u"c", u"한1", u"😀"}) {
      if (PassesCopyKeywordFilter(name)) {
        kept.push_back(name);
      }
    }
    EXPECT_EQ(kept, row.kept);
  }
}

}  // namespace
