// Typed keywords and rule texts in whole rename tasks against the service
// emulator, in every run mode: a keyword acts only on the names that hold it,
// and rule texts reach the service and the logs with every character.

#include <deque>
#include <set>

#include "foundation/unicode_notation.h"
#include "foundation/url_encoding.h"
#include "platform/code_page_codec.h"
#include "platform/fake_clock.h"
#include "prefetch_task_fixture.h"
#include "web/remote_name_text.h"

namespace {

FakeClock& RowClock() {
  static auto* clocks = new std::deque<FakeClock>();
  return clocks->emplace_back();
}

// A keyword typed into a delete, include or exclude box acts on exactly the
// items whose names hold every character of it, in every run mode: names
// holding other characters code page 936 lacks, twins that differ in one
// character and ASCII names are left alone. The boxes hold what the user
// typed, as an edit box gives it.
TEST_F(PrefetchTaskTest, AKeywordActsOnlyOnTheNamesThatHoldIt) {
  enum class Box { kDeleteFiles, kDeleteFolders, kInclude, kExclude };
  const struct {
    const char* name;
    Box box;
  } boxes[] = {{"files delete", Box::kDeleteFiles},
               {"folders delete", Box::kDeleteFolders},
               {"include", Box::kInclude},
               {"exclude", Box::kExclude}};
  const std::vector<std::string> files = {U8(u8"한국어.txt"),
                                          U8(u8"안녕하세요 😀.txt"),
                                          U8(u8"😀😀.txt"),
                                          U8(u8"🎉派对.txt"),
                                          U8(u8"中文.txt"),
                                          "what?.txt",
                                          U8(u8"？.txt"),
                                          "%41.txt",
                                          "A.txt",
                                          "it's.txt",
                                          "a\\u0041.txt",
                                          "aA.txt",
                                          "plain.txt"};
  const std::vector<std::string> folders = {U8(u8"한국어폴더"), U8(u8"📦😀box"), U8(u8"中文夹"), "q?",
                                            "plain dir"};
  const struct {
    const char16_t* typed;
    std::vector<std::string> holders;  // the names that hold it
  } keywords[] = {
      {u"한국", {U8(u8"한국어.txt"), U8(u8"한국어폴더")}},
      {u"😀😀", {U8(u8"😀😀.txt")}},
      {u"😀", {U8(u8"안녕하세요 😀.txt"), U8(u8"😀😀.txt"), U8(u8"📦😀box")}},
      {u"中文", {U8(u8"中文.txt"), U8(u8"中文夹")}},
      {u"?", {"what?.txt", "q?"}},
      {u"？", {U8(u8"？.txt")}},
      {u"%41", {"%41.txt"}},
      {u"'", {"it's.txt"}},
      {u"\\u0041", {"a\\u0041.txt"}},
  };
  const auto legal = [](const std::string& name) {
    return Replaced(Replaced(name, "'", U8(u8"’")), "?", U8(u8"？"));
  };
  for (const auto& mode : kRunModes) {
    if (mode.mode == Mode::kTicked) {
      continue;  // ticked items are renamed whatever their names hold
    }
    for (const auto& box : boxes) {
      for (const auto& keyword : keywords) {
        const std::string typed = TypedTextNotation(keyword.typed);
        SCOPED_TRACE(std::string(mode.name) + ", " + box.name + ": " + typed);
        // A clock of the row's own: the waits a run records go with it. It
        // is never freed: an idle pool worker may still read the clock it
        // looked up after the row has put the previous one back.
        FakeClock& clock = RowClock();
        const ScopedClock useClock(clock);
        Reset();
        Options(mode.mode == Mode::kBatch);
        ControlStore& store = GetControlStore();
        store.SetChecked(kPrefetchBox, mode.mode != Mode::kTraversal);
        const bool renames = box.box == Box::kInclude || box.box == Box::kExclude;
        store.SetChecked(kPrefixRuleBox, renames);
        store.SetChecked(kDeleteFilesBox, box.box == Box::kDeleteFiles);
        store.SetText(kDeleteFilesKeywordsEdit, typed);
        store.SetChecked(kDeleteFoldersBox, box.box == Box::kDeleteFolders);
        store.SetText(kDeleteFoldersKeywordsEdit, typed);
        store.SetChecked(kIncludeRuleBox, box.box == Box::kInclude);
        store.SetText(kIncludeKeywordsEdit, typed);
        store.SetChecked(kExcludeRuleBox, box.box == Box::kExclude);
        store.SetText(kExcludeKeywordsEdit, typed);
        RemoteTree start = RemoteTree::FromPaths({"/k/", "/other/"});
        start.AddFile(U8(u8"/other/한국어.txt"), 1);
        for (const std::string& name : files) {
          start.AddFile("/k/" + name, 1);
        }
        for (const std::string& name : folders) {
          start.AddFolder("/k/" + name);
        }
        UseTree(start);
        GetFolderTree().Clear();
        AddTreeRoot();
        Tick(AddTreePath("/k/"));
        AddTreePath("/other/");

        std::multiset<int64_t> deletedIds;
        std::multiset<int64_t> renamedIds;
        std::vector<std::string> deletedLog;
        std::vector<std::string> renamedLog;
        RemoteTree after = start;
        for (const bool folder : {false, true}) {
          for (const std::string& name : folder ? folders : files) {
            const std::string path = "/k/" + name;
            const int64_t id = *start.FsId(path);
            const bool held = std::find(keyword.holders.begin(), keyword.holders.end(), name) !=
                              keyword.holders.end();
            if ((box.box == Box::kDeleteFiles && !folder && held) ||
                (box.box == Box::kDeleteFolders && folder && held)) {
              deletedIds.insert(id);
              deletedLog.push_back(path);
              after.Remove(path);
            } else if ((box.box == Box::kInclude && held) || (box.box == Box::kExclude && !held)) {
              renamedIds.insert(id);
              renamedLog.push_back(path + "---->P_" + legal(name));
              after.Rename(path, "P_" + legal(name), -8);
            }
          }
        }
        std::map<std::string, std::multiset<int64_t>> touched = RunConfirmedTask();
        EXPECT_EQ(touched["delete"], deletedIds);
        EXPECT_EQ(touched["rename"], renamedIds);
        EXPECT_EQ(Tree(), after);
        EXPECT_EQ(SortedEntries(kLogDeleted), Sorted(deletedLog));
        EXPECT_EQ(SortedEntries(kLogRenamed), Sorted(renamedLog));
        EXPECT_FALSE(LogExists(kLogRenameFailed)) << LogText(kLogRenameFailed);
      }
    }
  }
}

// Rule texts keep every character typed: a prefix and a suffix with an emoji
// and Hangul reach the service as those characters (UTF-8 in the body) and
// the result log, in every run mode, on a name code page 936 holds and on
// names that take the backslash-u route.
TEST_F(PrefetchTaskTest, RuleTextsReachTheServiceWithEveryCharacter) {
  const auto& modes = kRunModes;
  const std::u16string names[] = {u"a.txt", u"한국.txt", u"it's.txt", u"a\\u0041.txt"};
  const std::u16string renamed[] = {u"😀한_a_🎉.txt", u"😀한_한국_🎉.txt", u"😀한_it’s_🎉.txt",
                                    u"😀한_a\\u0041_🎉.txt"};
  const auto utf8 = [](const std::u16string& text) { return EncodeFromUtf16(text, kCodePageUtf8); };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    Reset();
    Options(mode.mode == Mode::kBatch);
    ControlStore& store = GetControlStore();
    store.SetChecked(kTickedItemsOnlyRadio, mode.mode == Mode::kTicked);
    store.SetChecked(kPrefetchBox, mode.mode == Mode::kPerItem || mode.mode == Mode::kBatch);
    store.SetChecked(kDeleteFilesBox, false);
    store.SetChecked(kDeleteFoldersBox, false);
    store.SetText(kPrefixEdit, TypedTextNotation(u"😀한_"));
    store.SetChecked(kSuffixRuleBox, true);
    store.SetText(kSuffixEdit, TypedTextNotation(u"_🎉"));
    RemoteTree start = RemoteTree::FromPaths({"/r/"});
    for (const std::u16string& name : names) {
      start.AddFile("/r/" + utf8(name), 1);
    }
    UseTree(start);
    GetFolderTree().Clear();
    const int folder = AddTreeItem(AddTreeRoot(), u"r", 1);
    if (mode.mode == Mode::kTicked) {
      for (const std::u16string& name : names) {
        Tick(AddTreeItem(folder, name, 0));
      }
    } else {
      Tick(folder);
    }
    m_ui.desktop.AnswerNext(kBoxResultYes);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    store.SetEnabled(kStartRenameButton, false);
    RunRenameTask(kRenameFirstRun);

    RemoteTree after = RemoteTree::FromPaths({"/r/"});
    std::vector<std::string> log;
    std::string bodies;
    for (const RecordedRequest& request : RequestsTo("/api/filemanager")) {
      bodies += UrlDecodeText(request.body, false);
    }
    for (size_t i = 0; i < std::size(names); ++i) {
      after.AddFile("/r/" + utf8(renamed[i]), 1);
      log.push_back("/r/" + utf8(names[i]) + "---->" + utf8(renamed[i]));
      EXPECT_NE(bodies.find(JsonEscapedUtf8(utf8(renamed[i]))), std::string::npos)
          << utf8(renamed[i]);
    }
    EXPECT_EQ(Tree(), after);
    EXPECT_EQ(SortedEntries(kLogRenamed), Sorted(log));
    EXPECT_FALSE(LogExists(kLogRenameFailed)) << LogText(kLogRenameFailed);
  }
}

// A comma list in the include or exclude box selects the same names in every
// run mode: the list is split at "," wherever it is read (the batch's query
// too), an empty entry never counts, an included name holds every entry and
// an excluded one any entry. The names left out are neither renamed nor
// booked as failures.
TEST_F(PrefetchTaskTest, AKeywordListSelectsTheSameNamesInEveryMode) {
  const std::vector<std::string> files = {"a.txt",        "b.txt",        "a_b.txt",
                                          "a,b.txt",      "c.txt",        U8(u8"한국.txt"),
                                          U8(u8"한.txt"), U8(u8"😀🎉.txt"), U8(u8"😀.txt")};
  const struct {
    const char* name;
    bool include;  // else exclude
    const char16_t* typed;
    std::vector<std::string> renamed;
  } lists[] = {
      {"include a,b", true, u"a,b", {"a_b.txt", "a,b.txt"}},
      {"include a", true, u"a", {"a.txt", "a_b.txt", "a,b.txt"}},
      {"include a,", true, u"a,", {"a.txt", "a_b.txt", "a,b.txt"}},
      {"include ,b", true, u",b", {"b.txt", "a_b.txt", "a,b.txt"}},
      {"include Hangul", true, u"한,국", {U8(u8"한국.txt")}},
      {"include emoji", true, u"🎉,😀", {U8(u8"😀🎉.txt")}},
      {"exclude a,b",
       false,
       u"a,b",
       {"c.txt", U8(u8"한국.txt"), U8(u8"한.txt"), U8(u8"😀🎉.txt"), U8(u8"😀.txt")}},
      {"exclude a",
       false,
       u"a",
       {"b.txt", "c.txt", U8(u8"한국.txt"), U8(u8"한.txt"), U8(u8"😀🎉.txt"), U8(u8"😀.txt")}},
      {"exclude a,",
       false,
       u"a,",
       {"b.txt", "c.txt", U8(u8"한국.txt"), U8(u8"한.txt"), U8(u8"😀🎉.txt"), U8(u8"😀.txt")}},
      {"exclude ,b",
       false,
       u",b",
       {"a.txt", "c.txt", U8(u8"한국.txt"), U8(u8"한.txt"), U8(u8"😀🎉.txt"), U8(u8"😀.txt")}},
      {"exclude Hangul and an emoji",
       false,
       u"국,😀",
       {"a.txt", "b.txt", "a_b.txt", "a,b.txt", "c.txt", U8(u8"한.txt")}},
  };
  for (const auto& mode : kRunModes) {
    if (mode.mode == Mode::kTicked) {
      continue;  // ticked items are renamed whatever their names hold
    }
    for (const auto& list : lists) {
      SCOPED_TRACE(std::string(mode.name) + ", " + list.name);
      FakeClock& clock = RowClock();
      const ScopedClock useClock(clock);
      Reset();
      Options(mode.mode == Mode::kBatch);
      ControlStore& store = GetControlStore();
      store.SetChecked(kPrefetchBox, mode.mode != Mode::kTraversal);
      store.SetChecked(kDeleteFilesBox, false);
      store.SetChecked(kDeleteFoldersBox, false);
      store.SetChecked(kIncludeRuleBox, list.include);
      store.SetText(kIncludeKeywordsEdit, list.include ? TypedTextNotation(list.typed) : "");
      store.SetChecked(kExcludeRuleBox, !list.include);
      store.SetText(kExcludeKeywordsEdit, list.include ? "" : TypedTextNotation(list.typed));
      RemoteTree start = RemoteTree::FromPaths({"/k/"});
      for (const std::string& name : files) {
        start.AddFile("/k/" + name, 1);
      }
      UseTree(start);
      GetFolderTree().Clear();
      AddTreeRoot();
      Tick(AddTreePath("/k/"));

      std::multiset<int64_t> expectedIds;
      std::vector<std::string> expectedLog;
      RemoteTree after = start;
      for (const std::string& name : list.renamed) {
        expectedIds.insert(*start.FsId("/k/" + name));
        expectedLog.push_back("/k/" + name + "---->P_" + name);
        after.Rename("/k/" + name, "P_" + name, -8);
      }
      EXPECT_EQ(RunConfirmedTask()["rename"], expectedIds);
      EXPECT_EQ(Tree(), after);
      EXPECT_EQ(SortedEntries(kLogRenamed), Sorted(expectedLog));
      EXPECT_FALSE(LogExists(kLogRenameFailed)) << LogText(kLogRenameFailed);
    }
  }
}

}  // namespace
