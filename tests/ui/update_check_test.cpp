// The update check against the emulator's update host: the start-up check,
// the update window's fetch, the updater hand-over with fake process start,
// version reader and exit, and the window itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakeservice/fake_service.h"
#include "foundation/run_directory.h"
#include "platform/code_page_codec.h"
#include "platform/qt/qt_desktop.h"
#include "support/emulator_fixture.h"
#include "support/file_bytes.h"
#include "support/pe_image_builder.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/scripted_desktop_guard.h"
#include "ui/file_version.h"
#include "ui/main_window.h"
#include "ui/main_window_setup.h"
#include "ui/start_up.h"
#include "ui/update_manifest.h"
#include "ui/update_session.h"
#include "ui/update_window.h"
#include "ui_test_support.h"
#include "web/service_config.h"

namespace {

// The path of the manifest request. Tests count the requests logged for it: the start-up check
// sends one even when the reply is empty, and the window's fetch sends three when every reply is
// empty.
constexpr const char* kManifestPath = "/softupdate/tarrowbyupdate.html";
// The updater's path as requested: its UTF-8 name percent-encoded.
constexpr const char* kUpdaterPath =
    "/softupdate/%E8%87%AA%E5%8A%A8%E5%8D%87%E7%BA%A7%E7%A8%8B%E5%BA%8F.exe";

// Reinterprets the bytes of a UTF-8 literal as a std::string, so file names and notes outside
// ASCII compare byte for byte with the store's text. Since C++20 a char8_t literal no longer
// converts to std::string directly.
std::string U8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// One manifest entry (UTF-8 JSON).
std::string Entry(const std::string& softname, const std::string& version,
                  const std::string& force = "false", const std::string& notes = "line1\\nline2",
                  const std::string& upTime = "2024-01-01",
                  const std::string& downurl = "https://{U}/softupdate/x.zip?[rand]") {
  // Plain concatenation with no escaping, so callers pass JSON-escaped text. The default notes
  // hold a backslash and an n inside the JSON, which the window shows as CR LF ("line1\r\nline2"
  // in the rows). The {U} and [rand] in downurl are left for the code under test to expand.
  return "{\"softname\":\"" + softname + "\",\"version\":\"" + version + "\",\"up_time\":\"" +
         upTime + "\",\"version_explain\":\"" + notes + "\",\"version_force_update\":\"" + force +
         "\",\"downurl\":\"" + downurl + "\"}";
}

// Joins the entries with commas inside a "data" array. An empty list gives {"data":[]}; one entry
// gives no comma.
std::string Manifest(const std::vector<std::string>& entries) {
  std::string data;
  for (const std::string& entry : entries) {
    data += (data.empty() ? "" : ",") + entry;
  }
  return "{\"data\":[" + data + "]}";
}

// Exactly 13 characters, all decimal digits: the form of the stamp the code adds as the manifest
// query and in place of each [rand]. A 12-digit value, or one with a sign or a letter, fails.
bool IsStamp(const std::string& text) {
  return text.size() == 13 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Every test here runs against the emulator started by EmulatorFixture, with the update host and
// the program's home pointed at it and at a scratch folder.
class UpdateTest : public EmulatorFixture<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    EmulatorFixture::SetUpTestSuite();
    // Must come before LoadServiceConfig, or the config would not see the emulator's host. The
    // third argument, 1, replaces any value already in the environment.
    setenv("QUILLMERE_UPDATE_HOST", s_service->Host().c_str(), 1);
    LoadServiceConfig();
  }

  // Members are built in declaration order, and m_folder comes before m_home, so the folder's path
  // exists when QUILLMERE_HOME is set to it. The variable is restored when the fixture is
  // destroyed.
  UpdateTest() : m_home("QUILLMERE_HOME", m_folder.Utf8()) {}

  void SetUp() override { Reset(); }

  // Called from SetUp and again at the top of each table row, so every row starts alike: no
  // faults, default model options, empty request and failure logs, the fixture's product key and
  // version, no download address, an empty scratch folder, fake services that succeed, and a fresh
  // box mark.
  void Reset() {
    Service().Faults().Clear();
    Service().Model().SetOptions(ModelOptions{});
    Service().ClearRequests();
    Service().ClearFailures();
    g_productKey = kProductKey;
    g_programVersion = kProgramVersion;
    SetUpdateDownloadUrl({});
    // Removing the folder and creating it again leaves it empty, which Files() and the leftover
    // checks rely on.
    std::filesystem::remove_all(m_folder.Path());
    std::filesystem::create_directories(m_folder.Path());
    m_started.clear();
    m_startResult = ProcessStartResult::kStarted;
    m_updaterRunsHere = true;
    m_ends = 0;
    m_closes = 0;
    // The desktop's box record is never cleared here. Only its current size is kept, and Boxes()
    // slices from it.
    m_boxMark = m_ui.desktop.Boxes().size();
  }

  // The boxes shown since the last Reset.
  std::vector<RecordedBox> Boxes() const {
    const std::vector<RecordedBox> all = m_ui.desktop.Boxes();
    // The record only grows, so a mark taken in Reset stays within range. With 2 boxes before
    // Reset and 3 now, this returns the last one only.
    return std::vector<RecordedBox>(all.begin() + static_cast<std::ptrdiff_t>(m_boxMark),
                                    all.end());
  }

  // Setting the options replaces all of ModelOptions. The updater body is what the emulator serves
  // at the updater path, which the rows expect to find written after a download ("MZ new" by
  // default).
  static void UseManifest(const std::string& manifest, const std::string& updater = "MZ new") {
    ModelOptions options;
    options.manifest = manifest;
    options.updaterBody = updater;
    Service().Model().SetOptions(options);
  }

  // A fault rule, named by its path, answers every request to that path with the given reply. An
  // empty FakeReply gives empty replies, and a 404 page or an empty 200 stands for a failed
  // download.
  static void AnswerEveryRequestTo(const std::string& path, FakeReply reply) {
    FaultRule rule;
    rule.name = path;
    rule.path = path;
    rule.reply = std::move(reply);
    Service().Faults().Add(rule);
  }

  // A session as a fresh update window has it, with fake services.
  std::shared_ptr<UpdateSession> NewSession() {
    // Both buttons start disabled, as in a fresh window, so the tests can see whether the fetch
    // enables them.
    auto session = std::make_shared<UpdateSession>();
    session->store->SetEnabled(kUpdateStartButton, false);
    session->store->SetEnabled(kUpdateDownloadButton, false);
    // Logs each start with its path and working folder, and returns m_startResult, so a test picks
    // started, failed or not runnable here.
    session->services.startProcess = [this](const std::string& path, const std::string& folder) {
      m_started.push_back({path, folder});
      return m_startResult;
    };
    // Logs the path asked for and returns m_updaterVersion with the error cleared. In the rows, an
    // empty version stands for one that could not be read.
    session->services.readVersion = [this](const std::string& path, std::string& error) {
      m_versionAsked = path;
      error.clear();
      return m_updaterVersion;
    };
    // The endProgram and closeWindow hooks only count calls, so a test can assert that the program
    // would end without ending the test process.
    session->services.endProgram = [this] { ++m_ends; };
    session->services.updaterRunsHere = [this] { return m_updaterRunsHere; };
    session->closeWindow = [this] { ++m_closes; };
    return session;
  }

  // The updater's UTF-8 name inside the scratch folder. Its presence and bytes are what the launch
  // rows check.
  std::string UpdaterFile() const { return m_folder.Utf8(U8(u8"自动升级程序.exe")); }
  std::string HandoffFile() const { return m_folder.Utf8("updateset.ini"); }
  // Lists names only, without recursing, so tests can assert that nothing but the updater and the
  // hand-off file is left.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The ASSERT on the count returns only from this helper. Each box is then checked for the common
  // caption and its text, in order.
  void ExpectBoxes(const std::vector<std::string>& texts) const {
    const std::vector<RecordedBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), texts.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].caption, "提示：");
      EXPECT_EQ(boxes[i].text, texts[i]);
    }
  }

  // Declared before m_home on purpose; see the constructor.
  ScratchFolder m_folder;
  ScopedEnvironment m_home;
  ScriptedDesktopGuard m_ui;
  std::vector<std::pair<std::string, std::string>> m_started;
  ProcessStartResult m_startResult = ProcessStartResult::kStarted;
  bool m_updaterRunsHere = true;
  std::string m_updaterVersion = "1.1.0.0";
  std::string m_versionAsked;
  int m_ends = 0;
  int m_closes = 0;
  size_t m_boxMark = 0;
};

// A start-up check case. With emptyReplies set, every manifest request gets an empty reply. The
// opens field is both the expected return value and whether the callback runs.
struct CheckRow {
  const char* name;
  std::string manifest;  // empty: the emulator's sample (11211)
  bool emptyReplies;
  bool opens;
};

TEST_F(UpdateTest, TheStartUpCheckOpensTheWindowOnlyForANewerVersion) {
  // The program's version in these tests is 11210. The start-up check compares versions as numbers
  // and looks past older entries of the product, so 11210.5 and an 11300 that follows 11000 both
  // open the window. Compare the window's fetch below, which reads the first entry only and
  // compares as integers.
  const CheckRow rows[] = {
      {"newer", "", false, true},
      {"equal", Manifest({Entry("quillmere", "11210")}), false, false},
      {"11210.5 is newer as a number", Manifest({Entry("quillmere", "11210.5")}), false, true},
      {"a newer entry after an older one",
       Manifest(
           {Entry("other", "99999"), Entry("quillmere", "11000"), Entry("quillmere", "11300")}),
       false, true},
      {"only another product is newer", Manifest({Entry("other", "99999")}), false, false},
      {"not a number", Manifest({Entry("quillmere", "new")}), false, false},
      {"not JSON", "<html>busy</html>", false, false},
      {"an empty reply", "", true, false},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseManifest(row.manifest);
    if (row.emptyReplies) {
      AnswerEveryRequestTo(kManifestPath, FakeReply{});
    }
    int opened = 0;
    // The return value and the callback must agree: a true result means the window was opened
    // once, through the callback.
    EXPECT_EQ(CheckForUpdate([&opened] { ++opened; }), row.opens);
    EXPECT_EQ(opened, row.opens ? 1 : 0);
    const std::vector<RecordedRequest> requests = Service().RequestsTo(kManifestPath);
    // The start-up check sends one request even when the reply is empty, unlike the window fetch,
    // which sends three.
    ASSERT_EQ(requests.size(), 1u);  // once, without retry
    EXPECT_TRUE(requests[0].tls);
    EXPECT_TRUE(IsStamp(requests[0].Query()));
    // The start-up check shows no box on any row: not for a broken reply, and not when the version
    // is up to date.
    EXPECT_TRUE(Boxes().empty());
  }
}

// A window fetch case. The buttonsEnabled field covers both the start and the download button. The
// upToDate field expects the up-to-date box and one close of the window.
struct FetchRow {
  const char* name;
  std::string manifest;
  bool emptyReplies;
  std::string versionLine;  // 透明标签1; empty: untouched
  std::string notes;
  bool buttonsEnabled;
  bool upToDate;  // the box and the close
};

TEST_F(UpdateTest, TheWindowShowsTheFirstEntryOfTheProduct) {
  // The notes text shown when the product has no entry, the reply is unusable, or a newer entry
  // has no notes.
  const std::string nothing = "未检测到到时更新内容。";
  // These rows differ from the start-up check: 11210.5 counts as up to date, and a second, newer
  // entry is ignored. An empty up_time drops the time from the version line. A newer entry without
  // notes shows the placeholder and leaves the buttons disabled.
  const FetchRow rows[] = {
      {"newer", "", false, "最新版本： 11211     更新时间：2024-01-01", "line1\r\nline2", true,
       false},
      {"equal", Manifest({Entry("quillmere", "11210")}), false,
       "最新版本： 11210     更新时间：2024-01-01", "line1\r\nline2", false, true},
      {"11210.5 is not newer as an integer", Manifest({Entry("quillmere", "11210.5")}), false,
       "最新版本： 11210.5     更新时间：2024-01-01", "line1\r\nline2", false, true},
      {"the first entry counts",
       Manifest({Entry("quillmere", "11000"), Entry("quillmere", "11300")}), false,
       "最新版本： 11000     更新时间：2024-01-01", "line1\r\nline2", false, true},
      {"an empty up_time", Manifest({Entry("quillmere", "11300", "false", "a", "")}), false,
       "最新版本： 11300", "a", true, false},
      {"notes in Chinese with LF and CR LF",
       Manifest({Entry("quillmere", "11300", "false", U8(u8"修复\\n新增\\r\\n完"))}), false,
       "最新版本： 11300     更新时间：2024-01-01", "修复\r\n新增\r\n完", true, false},
      {"newer without notes", Manifest({Entry("quillmere", "11300", "false", "")}), false,
       "最新版本： 11300     更新时间：2024-01-01", nothing, false, false},
      {"product missing", Manifest({Entry("other", "99999")}), false, "", nothing, false, false},
      {"not JSON", "<html>busy</html>", false, "", nothing, false, false},
      {"three empty replies", "", true, "", nothing, false, false},
  };
  for (const FetchRow& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseManifest(row.manifest);
    if (row.emptyReplies) {
      AnswerEveryRequestTo(kManifestPath, FakeReply{});
    }
    if (row.upToDate) {
      // The up-to-date box is scripted to time out, as if nobody answered it; the window still
      // closes.
      m_ui.desktop.AnswerNext(kBoxResultTimedOut);
    }
    const auto session = NewSession();
    FetchUpdateInfo(*session);
    const ControlStore& store = *session->store;
    EXPECT_EQ(store.Text(kUpdateVersionLabel), row.versionLine);
    EXPECT_EQ(store.Text(kUpdateNotesBox), row.notes);
    EXPECT_EQ(store.Enabled(kUpdateStartButton), row.buttonsEnabled);
    EXPECT_EQ(store.Enabled(kUpdateDownloadButton), row.buttonsEnabled);
    EXPECT_EQ(m_closes, row.upToDate ? 1 : 0);
    if (row.upToDate) {
      ExpectBoxes({"已是最新版本，无需更新。"});
      EXPECT_EQ(Boxes()[0].type, 64);
      // The up-to-date box closes by itself after 10 seconds.
      EXPECT_EQ(Boxes()[0].timeoutMs, 10000);
    } else {
      ExpectBoxes({});
    }
    // Only the window fetch retries. With every reply empty it asks three times; in every other
    // row it asks once.
    EXPECT_EQ(Service().RequestsTo(kManifestPath).size(), row.emptyReplies ? 3u : 1u);
    // The download address is stored exactly when an entry for the product was found, that is,
    // when a version line is shown. An up-to-date entry still sets it.
    EXPECT_EQ(GetUpdateDownloadUrl().empty(), row.versionLine.empty());
    // The fetch marks itself finished on every path, failures included. The window tests wait on
    // this flag.
    EXPECT_TRUE(session->fetchFinished);
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(m_started.empty());
  }
}

TEST_F(UpdateTest, EveryRandInTheDownloadAddressGetsAStamp) {
  UseManifest(
      Manifest({Entry("quillmere", "11300", "false", "n", "", "https://{U}/a?[rand]&b=[rand]")}));
  FetchUpdateInfo(*NewSession());
  const std::string url = GetUpdateDownloadUrl();
  // {U} becomes the emulator's host, which SetUpTestSuite set as the update host.
  const std::string prefix = "https://" + Service().Host() + "/a?";
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
  const std::string query = url.substr(prefix.size());
  // 13 + 3 + 13 = 29 characters: a stamp, "&b=", then a stamp. So every [rand] is replaced, not
  // only the first one.
  ASSERT_EQ(query.size(), 13u + 3 + 13);
  EXPECT_TRUE(IsStamp(query.substr(0, 13)));
  EXPECT_EQ(query.substr(13, 3), "&b=");
  EXPECT_TRUE(IsStamp(query.substr(16)));
}

TEST_F(UpdateTest, AForcedUpdateHandsOverToARecentUpdaterWithoutAClick) {
  std::ofstream(UpdaterFile()) << "old updater";
  UseManifest(Manifest({Entry("quillmere", "11300", "true")}));
  const auto session = NewSession();
  FetchUpdateInfo(*session);
  // The hand-off line joins the product key, the current version, the program's file name and a
  // flag with '|'. It is written before the updater starts.
  EXPECT_EQ(ReadFileBytes(HandoffFile()), "quillmere|11210|" + ProgramFileName() + "|启动真");
  EXPECT_EQ(m_versionAsked, RunDirectoryPath("自动升级程序.exe"));
  ASSERT_EQ(m_started.size(), 1u);
  EXPECT_EQ(m_started[0].first, UpdaterFile());
  // The updater is started with the scratch folder as its working folder.
  EXPECT_EQ(m_started[0].second, m_folder.Utf8());
  EXPECT_EQ(m_ends, 1);
  // The start button stays disabled, because the program is ending rather than waiting for another
  // click.
  EXPECT_FALSE(session->store->Enabled(kUpdateStartButton));
  ExpectBoxes({});
  // The recent updater is neither downloaded again nor rewritten.
  EXPECT_EQ(ReadFileBytes(UpdaterFile()), "old updater");
}

// For a forced update, a failed start still ends the program after its OK box. A failed start from
// a click keeps the program running (see AFailedStartOrHandOffKeepsTheProgramRunning).
TEST_F(UpdateTest, AForcedUpdateThatCannotStartStillEndsTheProgram) {
  std::ofstream(UpdaterFile()) << "old updater";
  m_startResult = ProcessStartResult::kFailed;
  m_ui.desktop.AnswerNext(kBoxResultOk);
  UseManifest(Manifest({Entry("quillmere", "11300", "true")}));
  FetchUpdateInfo(*NewSession());
  ExpectBoxes({"启动 自动升级程序.exe 失败，请重试。"});
  EXPECT_EQ(m_ends, 1);
}

TEST_F(UpdateTest, TheUpdaterVersionRule) {
  const struct {
    const char* version;
    bool accepted;
  } rows[] = {{"1.0.9.9", false}, {"1.1.0.0", true}, {"2.0", false}, {"1.1.0.0.5", true},
              {"1,1,0,0", true},  {"", true},        {"x.y", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(UpdaterVersionAccepted(row.version), row.accepted) << row.version;
  }
}

// A LaunchRow gives the box answers to queue, in the order the boxes appear, and the download
// reply. The started field expects a process start, the program's end and a hand-off file
// together.
struct LaunchRow {
  const char* name;
  std::string updaterBefore;  // "-": no updater
  std::string version;        // what the version reader answers
  std::vector<int> answers;
  std::optional<FakeReply> download;  // none: the emulator's updater
  std::vector<std::string> boxes;
  std::string updaterAfter;  // "-": none
  bool started;
};

TEST_F(UpdateTest, LaunchingTheUpdater) {
  const std::string declined =
      "自动升级程序.exe "
      "不是最新的，不能进行自动升级，请手动下载最新的压缩包解压后替换，不会影响原设置。";
  const std::string missing = "自动升级程序.exe 不存在，是否下载？";
  const std::string tooOld = "自动升级程序.exe 不是最新的，是否下载？";
  const std::string failed = "下载 自动升级程序.exe 失败，请重试。";
  // An empty optional, so rows that use it add no fault, and the emulator serves the model's
  // updater body.
  const std::optional<FakeReply> emulator;
  const FakeReply notFound = FakeReply::Html("<html>404 Not Found</html>", 404);
  // A missing updater is downloaded and then needs a second click. A too-old one, answered Yes, is
  // replaced and started in the same call with a single box. Any failed or refused download leaves
  // no updater file behind.
  const LaunchRow rows[] = {
      {"missing, Yes: saved, start again",
       "-",
       "",
       {6, 1},
       emulator,
       {missing, "下载文件 自动升级程序.exe 成功，请重新点击  开始更新 按钮。"},
       "MZ new",
       false},
      {"missing, No", "-", "", {7, 1}, emulator, {missing, declined}, "-", false},
      {"missing, the question times out",
       "-",
       "",
       {32000, 1},
       emulator,
       {missing, declined},
       "-",
       false},
      {"missing, a 404 page writes nothing",
       "-",
       "",
       {6, 1},
       notFound,
       {missing, failed},
       "-",
       false},
      {"missing, an empty 200 writes nothing",
       "-",
       "",
       {6, 1},
       FakeReply::Html(""),
       {missing, failed},
       "-",
       false},
      {"recent: started", "old", "1.1.0.0", {}, emulator, {}, "old", true},
      {"no dots: not checked", "old", "1,0,0,0", {}, emulator, {}, "old", true},
      {"unreadable version: not checked", "old", "", {}, emulator, {}, "old", true},
      {"too old, No", "old", "1.0.9.9", {7, 1}, emulator, {tooOld, declined}, "old", false},
      {"too old, Yes: replaced and started",
       "old",
       "1.0.9.9",
       {6},
       emulator,
       {tooOld},
       "MZ new",
       true},
      {"too old, Yes, the download fails",
       "old",
       "1.0.9.9",
       {6, 1},
       notFound,
       {tooOld, failed},
       "-",
       false},
  };
  for (const LaunchRow& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseManifest("");
    if (row.download) {
      AnswerEveryRequestTo(kUpdaterPath, *row.download);
    }
    if (row.updaterBefore != "-") {
      std::ofstream(UpdaterFile()) << row.updaterBefore;
    }
    m_updaterVersion = row.version;
    for (int answer : row.answers) {
      m_ui.desktop.AnswerNext(answer);
    }
    const auto session = NewSession();
    // Set after NewSession because Reset cleared it. Without an address LaunchUpdater only asks to
    // retry (see StartingWithoutManifestDataOnlySaysSo).
    SetUpdateDownloadUrl("https://example.test/x.zip");
    EXPECT_EQ(LaunchUpdater(*session), row.started);
    ExpectBoxes(row.boxes);
    // Every box of the launch closes by itself after 10000 ms. The two questions share one box
    // type and every other box has another.
    for (const RecordedBox& box : Boxes()) {
      EXPECT_EQ(box.timeoutMs, 10000);
      EXPECT_EQ(box.type, box.text == missing || box.text == tooOld ? 36 : 64);
    }
    if (row.updaterAfter == "-") {
      EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
    } else {
      EXPECT_EQ(ReadFileBytes(UpdaterFile()), row.updaterAfter);
      // A zero-initialised stat struct. The mode is checked only when the download wrote the file.
      struct stat info {};
      ASSERT_EQ(::stat(UpdaterFile().c_str(), &info), 0);
      if (row.updaterAfter != row.updaterBefore) {
        // 0111 is the execute bit for owner, group and others. All three must be set on a freshly
        // downloaded updater.
        EXPECT_EQ(info.st_mode & 0111, 0111u);  // executable
      }
    }
    EXPECT_EQ(m_started.size(), row.started ? 1u : 0u);
    EXPECT_EQ(m_ends, row.started ? 1 : 0);
    // The hand-off file exists exactly when the updater was started.
    EXPECT_EQ(std::filesystem::exists(HandoffFile()), row.started);
    // Every path that does not end the program gives the button back.
    EXPECT_EQ(session->store->Enabled(kUpdateStartButton), !row.started);
    // Nothing but the updater and the hand-off file is left behind.
    for (const std::string& name : Files()) {
      // Failed downloads must leave no temporary files in the folder.
      EXPECT_TRUE(name == "updateset.ini" || name == U8(u8"自动升级程序.exe")) << name;
    }
  }
}

// An updater that cannot be replaced: a folder where the new one would be
// saved, or an old updater that turns out to be a folder that cannot be
// deleted (swapped in while its version is read). Each stops with its box,
// the button back and nothing started.
TEST_F(UpdateTest, AnUpdaterThatCannotBeReplacedStopsWithItsBox) {
  const std::string missing = "自动升级程序.exe 不存在，是否下载？";
  const std::string tooOld = "自动升级程序.exe 不是最新的，是否下载？";
  struct Row {
    const char* name;
    bool oldUpdater;  // else a folder in the updater's place from the start
    std::vector<std::string> boxes;
    bool downloads;
  };
  const Row rows[] = {
      {"a folder in the way of the download",
       false,
       {missing, "保存文件 自动升级程序.exe 失败，请重试。"},
       true},
      {"the old updater cannot be deleted",
       true,
       {tooOld, "删除 自动升级程序.exe 失败，请手动强制删除后再试。"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    UseManifest("");
    const std::string updater = UpdaterFile();
    auto session = NewSession();
    if (row.oldUpdater) {
      std::ofstream(updater) << "old";
      // Swaps the old file for a folder that has a child while its version is read, then reports a
      // version below 1.1.0.0. The later delete of a single entry fails on a folder that is not
      // empty.
      session->services.readVersion = [updater](const std::string&, std::string& error) {
        error.clear();
        std::filesystem::remove(updater);
        std::filesystem::create_directories(updater + "/inside");
        return std::string("1.0.9.9");
      };
    } else {
      std::filesystem::create_directories(updater + "/inside");
    }
    // Yes answers the download question, and Ok answers the failure box that follows.
    m_ui.desktop.AnswerNext(kBoxResultYes);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    SetUpdateDownloadUrl("https://example.test/x.zip");
    EXPECT_FALSE(LaunchUpdater(*session));
    ExpectBoxes(row.boxes);
    EXPECT_EQ(Boxes().back().type, 64);
    // The first row reaches the download before saving fails. The second stops at the delete, so
    // nothing is fetched.
    EXPECT_EQ(Service().RequestsTo(kUpdaterPath).size(), row.downloads ? 1u : 0u);
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(session->store->Enabled(kUpdateStartButton));
    // The folder in the updater's place is left as it was.
    EXPECT_TRUE(std::filesystem::is_directory(updater + "/inside"));
    // No half-written updater is left beside it.
    for (const std::string& name : Files()) {
      EXPECT_EQ(name, U8(u8"自动升级程序.exe"));
    }
  }
}

// Two failures after the download address is known. Each shows the same box, keeps the program
// running, and gives the start button back.
TEST_F(UpdateTest, AFailedStartOrHandOffKeepsTheProgramRunning) {
  std::ofstream(UpdaterFile()) << "old";
  SetUpdateDownloadUrl("https://example.test/x.zip");
  m_startResult = ProcessStartResult::kFailed;
  m_ui.desktop.AnswerNext(kBoxResultOk);
  auto session = NewSession();
  EXPECT_FALSE(LaunchUpdater(*session));
  ExpectBoxes({"启动 自动升级程序.exe 失败，请重试。"});
  EXPECT_EQ(Boxes()[0].type, 64);
  EXPECT_EQ(m_ends, 0);
  EXPECT_TRUE(session->store->Enabled(kUpdateStartButton));

  // The hand-off file cannot be written: the updater is not started.
  Reset();
  std::ofstream(UpdaterFile()) << "old";
  // A folder at the hand-off file's path makes writing it fail. The start is then never attempted,
  // although the fake would report success.
  std::filesystem::create_directories(HandoffFile());
  SetUpdateDownloadUrl("https://example.test/x.zip");
  m_startResult = ProcessStartResult::kStarted;
  m_ui.desktop.AnswerNext(kBoxResultOk);
  session = NewSession();
  EXPECT_FALSE(LaunchUpdater(*session));
  ExpectBoxes({"启动 自动升级程序.exe 失败，请重试。"});
  EXPECT_TRUE(m_started.empty());
  EXPECT_EQ(m_ends, 0);
}

// The updater is a Windows program: where this system cannot run it, starting
// it again can never work. The box and the window say so and point to the
// download page; the start button stays disabled and the program goes on.
TEST_F(UpdateTest, AnUpdaterThisSystemCannotRunIsNeverOfferedAgain) {
  const std::string cannotRun =
      "自动升级程序.exe 是 Windows 程序，不能在本系统上运行，所以本软件不能在这里自动更新。\r\n"
      "请点击 手动下载 按钮，下载最新的压缩包解压后替换，不会影响原设置。";
  std::ofstream(UpdaterFile()) << "MZ windows program";
  m_startResult = ProcessStartResult::kNotRunnableHere;
  UseManifest(Manifest({Entry("quillmere", "11300", "false", "new")}));
  const auto session = NewSession();
  FetchUpdateInfo(*session);
  ASSERT_TRUE(session->store->Enabled(kUpdateStartButton));
  // Two clicks on the same session. Reset between them empties the folder, so the updater is
  // rewritten each time. The notes check shows that the message is put above the notes once, not
  // once per click.
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    Reset();
    std::ofstream(UpdaterFile()) << "MZ windows program";
    m_startResult = ProcessStartResult::kNotRunnableHere;
    SetUpdateDownloadUrl("https://example.test/x.zip");
    m_ui.desktop.AnswerNext(kBoxResultOk);
    session->store->SetEnabled(kUpdateStartButton, false);  // as the click does
    EXPECT_FALSE(LaunchUpdater(*session));
    ExpectBoxes({cannotRun});
    EXPECT_EQ(Boxes()[0].type, 64);
    // Here the start is attempted, and the not-runnable result comes back from it. In
    // WhereTheUpdaterCanNeverRunTheFirstClickSaysSo no start is attempted at all.
    EXPECT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_ends, 0);
    EXPECT_FALSE(session->store->Enabled(kUpdateStartButton));
    EXPECT_TRUE(session->store->Enabled(kUpdateDownloadButton));
    // Said once above the change notes, however often it is tried.
    EXPECT_EQ(session->store->Text(kUpdateNotesBox), cannotRun + "\r\n\r\nnew");
  }

  // A forced update ends the program as before, but the box names the
  // download page and its button can be clicked while the box is open.
  Reset();
  std::ofstream(UpdaterFile()) << "MZ windows program";
  m_startResult = ProcessStartResult::kNotRunnableHere;
  UseManifest(Manifest({Entry("quillmere", "11300", "true")}));
  bool downloadEnabledDuringBox = false;
  const auto forced = NewSession();
  // The hook runs as the box is shown, so it records the download button's state while the box is
  // open.
  m_ui.desktop.SetBoxHook([&](const RecordedBox&) {
    downloadEnabledDuringBox = forced->store->Enabled(kUpdateDownloadButton);
  });
  // The forced update's box times out, and the program still ends.
  m_ui.desktop.AnswerNext(kBoxResultTimedOut);
  FetchUpdateInfo(*forced);
  m_ui.desktop.SetBoxHook({});
  ExpectBoxes({cannotRun});
  EXPECT_TRUE(downloadEnabledDuringBox);
  EXPECT_EQ(m_ends, 1);
}

// Where no Windows program can run, the first click says so: whatever
// updater lies there, nothing is downloaded, written or started, and the
// window has said it above the change notes since it opened.
TEST_F(UpdateTest, WhereTheUpdaterCanNeverRunTheFirstClickSaysSo) {
  const std::string cannotRun =
      "自动升级程序.exe 是 Windows 程序，不能在本系统上运行，所以本软件不能在这里自动更新。\r\n"
      "请点击 手动下载 按钮，下载最新的压缩包解压后替换，不会影响原设置。";
  const struct {
    const char* name;
    std::string updaterBefore;  // "-": no updater
    std::string version;
  } rows[] = {
      {"no updater", "-", ""},
      {"a recent updater", "MZ old", "1.1.0.0"},
      {"an updater too old", "MZ old", "1.0.9.9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // The updater cannot run here, so the fetch already puts the message above the notes and still
    // enables both buttons. Only the click gives the box.
    m_updaterRunsHere = false;
    m_updaterVersion = row.version;
    if (row.updaterBefore != "-") {
      std::ofstream(UpdaterFile()) << row.updaterBefore;
    }
    UseManifest(Manifest({Entry("quillmere", "11300", "false", "new")}));
    const auto session = NewSession();
    FetchUpdateInfo(*session);
    EXPECT_EQ(session->store->Text(kUpdateNotesBox), cannotRun + "\r\n\r\nnew");
    EXPECT_TRUE(session->store->Enabled(kUpdateStartButton));
    EXPECT_TRUE(session->store->Enabled(kUpdateDownloadButton));
    ExpectBoxes({});

    m_ui.desktop.AnswerNext(kBoxResultOk);
    session->store->SetEnabled(kUpdateStartButton, false);  // as the click does
    EXPECT_FALSE(LaunchUpdater(*session));
    // Exactly one box, and no download question, whether the updater is missing, recent or too
    // old.
    ASSERT_EQ(Boxes().size(), 1u);
    ExpectBoxes({cannotRun});
    EXPECT_EQ(Boxes()[0].type, 64);
    EXPECT_TRUE(Service().RequestsTo(kUpdaterPath).empty());
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(m_ends, 0);
    EXPECT_FALSE(std::filesystem::exists(HandoffFile()));
    if (row.updaterBefore == "-") {
      EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
    } else {
      EXPECT_EQ(ReadFileBytes(UpdaterFile()), row.updaterBefore);
    }
    EXPECT_FALSE(session->store->Enabled(kUpdateStartButton));
    EXPECT_TRUE(session->store->Enabled(kUpdateDownloadButton));
    EXPECT_EQ(session->store->Text(kUpdateNotesBox), cannotRun + "\r\n\r\nnew");
  }
}

// The real process start: an executable file of a kind the kernel cannot run
// (as a Windows program is where nothing is set up to run one) is told from a
// start that merely failed.
TEST_F(UpdateTest, TheProcessStartTellsAFileThisSystemCannotRunFromAFailure) {
  const std::string folder = m_folder.Utf8();
  const std::string foreign = m_folder.Utf8("foreign");
  // The literal is 19 bytes: three control bytes, a space and "no known format" (15). Taking 20
  // adds its terminating NUL. No known executable format begins this way.
  std::ofstream(foreign, std::ios::binary) << std::string("\x01\x02\x03 no known format", 20);
  // Read, write and execute for the owner, so the kernel refuses the file for its format, not for
  // a missing permission.
  std::filesystem::permissions(foreign, std::filesystem::perms::owner_all);
  // Three outcomes are told apart: a file of no known format, a path that does not exist, and a
  // program that really starts.
  EXPECT_EQ(StartDetachedProcess(foreign, folder), ProcessStartResult::kNotRunnableHere);
  EXPECT_EQ(StartDetachedProcess(m_folder.Utf8("missing"), folder), ProcessStartResult::kFailed);
  EXPECT_EQ(StartDetachedProcess("/bin/true", folder), ProcessStartResult::kStarted);
}

// No manifest was fetched and Reset left no download address, so the click only says to retry. The
// box has no timeout (0) and nothing is written to the folder.
TEST_F(UpdateTest, StartingWithoutManifestDataOnlySaysSo) {
  m_ui.desktop.AnswerNext(kBoxResultOk);
  const auto session = NewSession();
  EXPECT_FALSE(LaunchUpdater(*session));
  ExpectBoxes({"可能获取的升级信息不正确，请重试。"});
  EXPECT_EQ(Boxes()[0].timeoutMs, 0);
  EXPECT_TRUE(session->store->Enabled(kUpdateStartButton));
  EXPECT_TRUE(Files().empty());
}

TEST_F(UpdateTest, TheDownloadPageOpensOnlyWebAddresses) {
  const std::string https = "https://example.test/x.zip";
  const struct {
    std::string url;
    int openResult;  // what opening the page gives
    bool opens;
    bool ends;
  } rows[] = {{https, 42, true, true},
              {"HTTP://example.test/x.zip", 42, true, true},
              // No browser: the box shows the address and the program stays
              // so that the address can be copied.
              {https, 2, true, false},
              {"file:///etc/passwd", 42, false, false},
              {"/usr/bin/xterm", 42, false, false},
              {"javascript:alert(1)", 42, false, false},
              {"", 42, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url + " " + std::to_string(row.openResult));
    // A guard of its own for each row, so the row's opened targets and boxes start empty. Its
    // desktop is the one that answers and records for this row.
    ScriptedDesktopGuard ui;
    ui.desktop.SetOpenResult(row.openResult);
    // Opened but not ended means opening failed. Exactly one box is then expected, and it contains
    // the address.
    const bool failsToOpen = row.opens && !row.ends;
    if (failsToOpen) {
      ui.desktop.AnswerNext(kBoxResultOk);
    }
    m_ends = 0;
    SetUpdateDownloadUrl(row.url);
    OpenDownloadPage(NewSession()->services);
    EXPECT_EQ(ui.desktop.OpenedTargets(),
              row.opens ? std::vector<std::string>{row.url} : std::vector<std::string>{});
    EXPECT_EQ(m_ends, row.ends ? 1 : 0);
    const std::vector<RecordedBox> boxes = ui.desktop.Boxes();
    ASSERT_EQ(boxes.size(), failsToOpen ? 1u : 0u);
    if (failsToOpen) {
      EXPECT_NE(boxes[0].text.find(row.url), std::string::npos) << boxes[0].text;
    }
  }
}

// Reads version text from images built by pe_test. The error starts as "stale" so each row shows
// that it is overwritten, emptied on success. A table under a translation other than the one
// listed gives an empty version with no error.
TEST_F(UpdateTest, TheFileVersionTextFollowsTheVersionLookups) {
  const struct {
    const char* name;
    std::string content;
    std::string version;
    std::string error;
  } rows[] = {
      {"a PE image", pe_test::PeImage(pe_test::VersionBlock({.fileVersion = u"1.0.9.9"})),
       "1.0.9.9", ""},
      {"another translation",
       pe_test::PeImage(
           pe_test::VersionBlock({.fileVersion = u"3.1", .language = 0x0409, .codePage = 1252})),
       "3.1", ""},
      {"no translation", pe_test::PeImage(pe_test::VersionBlock({.withTranslation = false})), "",
       "VerQueryValue（查询Version）失败"},
      {"a table of another translation",
       pe_test::PeImage(pe_test::VersionBlock({.tableKey = u"040904B0"})), "", ""},
      {"not a PE image", "MZ quillmere updater", "", "GetFileVersionInfoSize（获取信息长度）失败"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Truncating makes each row replace the previous row's file entirely.
    std::ofstream(UpdaterFile(), std::ios::binary | std::ios::trunc) << row.content;
    std::string error = "stale";
    EXPECT_EQ(ReadFileVersionText(RunDirectoryPath("自动升级程序.exe"), error), row.version);
    EXPECT_EQ(error, row.error);
  }
}

// The update window over its own store, with the fake services.
class UpdateWindowTest : public UpdateTest {
 protected:
  // The fake hooks from a fresh session, so the window's own session calls them.
  UpdaterServices FakeServices() { return NewSession()->services; }

  // Shows the window, runs its created handler and waits for its fetch. The
  // fetch has then made all its writes, so the calls that bring them to the
  // controls are all queued: each of them runs, not only the first few.
  static std::shared_ptr<UpdateSession> ShowAndFetch(UpdateWindow& window) {
    window.show();
    window.OnCreated();
    const auto session = window.Session();
    EXPECT_TRUE(ProcessEventsUntil([&] { return session->fetchFinished.load(); }));
    QCoreApplication::sendPostedEvents();
    return session;
  }
};

TEST_F(UpdateWindowTest, TheWindowShowsTheNewestVersionInItsOwnControls) {
  // Text on the main store's control of the same name. The window must leave it alone.
  GetControlStore().SetText("透明标签2", "main window label");
  UpdateWindow window(FakeServices());
  const auto session = ShowAndFetch(window);
  EXPECT_TRUE(window.findChild<QAbstractButton*>(Q(u"按钮_开始更新程序"))->isEnabled());
  EXPECT_TRUE(window.findChild<QAbstractButton*>(Q(u"按钮2"))->isEnabled());
  EXPECT_EQ(window.findChild<QLabel*>(Q(u"透明标签1"))->text(),
            Q(u"最新版本： 11211     更新时间：2024-01-01"));
  EXPECT_EQ(window.findChild<QLabel*>(Q(u"透明标签2"))->text(), Q(u"当前版本： 11210"));
  EXPECT_EQ(window.findChild<QPlainTextEdit*>(Q(u"超级编辑框1"))->toPlainText(),
            Q(u"line1\nline2"));
  EXPECT_EQ(window.windowTitle(), Q(u"检测新版本"));
  // The main window's control of the same name is another control.
  EXPECT_EQ(GetControlStore().Text("透明标签2"), "main window label");
  EXPECT_NE(session->store.get(), &GetControlStore());

  // "下次再说" closes the window and touches no file.
  window.findChild<QAbstractButton*>(Q(u"按钮3"))->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(m_ends, 0);
  // Clears the main store so this text does not reach later tests.
  GetControlStore().Clear();
}

// The boxes of the update's work, on the program's own desktop: each stands
// in front of the modal update window, modal for it alone so that the window
// manager keeps it there when the window is touched, and is answered there.
// The user downloads the missing updater, starts again, and learns that this
// system cannot run it.
TEST_F(UpdateWindowTest, TheUpdatesBoxesStandInFrontOfTheUpdateWindow) {
  // A real Qt desktop instead of the scripted one, installed for this test's scope. So the boxes
  // are real QMessageBox widgets.
  QtDesktop desktop;
  ScopedDesktop use(desktop);
  m_startResult = ProcessStartResult::kNotRunnableHere;
  UpdateWindow window(FakeServices());
  window.setWindowModality(Qt::ApplicationModal);  // as exec() makes it
  window.show();
  window.OnCreated();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Session()->fetchFinished.load(); }));
  auto* start = window.findChild<QAbstractButton*>(Q(u"按钮_开始更新程序"));
  // The start button is enabled only when the fetch's queued writes reach the controls, so the
  // test waits for that too.
  ASSERT_TRUE(ProcessEventsUntil([&] { return start->isEnabled(); }));

  // Waits for the next box, checks where it stands and answers it.
  std::vector<std::string> texts;
  // Takes a visible QMessageBox from the top-level widgets; if more than one is visible, the last
  // one found wins. Asserts on that box before clicking the given button.
  const auto answer = [&](QMessageBox::StandardButton button) {
    QMessageBox* box = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<QMessageBox*>(widget);
        if (candidate != nullptr && candidate->isVisible())
          box = candidate;
      }
      return box != nullptr;
    }));
    texts.push_back(Cp936FromWidgetText(box->text()));
    SCOPED_TRACE(texts.back());
    ASSERT_NE(box->windowHandle(), nullptr);
    // The box's transient parent is the update window and it is modal for that window alone. It
    // has no parent widget.
    EXPECT_EQ(box->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowTitle(), Q(u"提示："));
    box->button(button)->click();
    // Waits until the box is hidden, so the next answer does not find this same box again.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !box->isVisible(); }));
  };
  start->click();
  // First click: Yes to the download question, then Ok to the success box. The second click gets
  // only the cannot-run box.
  answer(QMessageBox::Yes);
  answer(QMessageBox::Ok);
  ASSERT_TRUE(ProcessEventsUntil([&] { return start->isEnabled(); }));
  EXPECT_TRUE(std::filesystem::exists(UpdaterFile()));
  start->click();
  answer(QMessageBox::Ok);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "自动升级程序.exe 不存在，是否下载？",
                       "下载文件 自动升级程序.exe 成功，请重新点击  开始更新 按钮。",
                       "自动升级程序.exe 是 Windows 程序，不能在本系统上运行，所以本软件不能在"
                       "这里自动更新。\r\n请点击 手动下载 按钮，下载最新的压缩包解压后替换，"
                       "不会影响原设置。",
                   }));
  // The window says it too, and offers only the download page.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(window.findChild<QPlainTextEdit*>(Q(u"超级编辑框1"))
                  ->toPlainText()
                  .startsWith(Q(u"自动升级程序.exe 是 Windows 程序")));
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(window.findChild<QAbstractButton*>(Q(u"按钮2"))->isEnabled());
  EXPECT_EQ(m_ends, 0);
  // The desktop goes with this test: the update's threads, which hold the
  // session, must have left it first.
  EXPECT_TRUE(ProcessEventsUntil([&] { return window.Session().use_count() == 1; }));
  window.close();
}

// Where the updater can never run, the window says so when it opens, and the
// first click on "开始更新" says it in a box and fetches nothing.
TEST_F(UpdateWindowTest, WhereTheUpdaterCanNeverRunTheWindowSaysSoFromTheStart) {
  m_updaterRunsHere = false;
  UpdateWindow window(FakeServices());
  const auto session = ShowAndFetch(window);
  auto* notes = window.findChild<QPlainTextEdit*>(Q(u"超级编辑框1"));
  EXPECT_TRUE(notes->toPlainText().startsWith(Q(u"自动升级程序.exe 是 Windows 程序")));
  auto* start = window.findChild<QAbstractButton*>(Q(u"按钮_开始更新程序"));
  ASSERT_TRUE(start->isEnabled());
  m_ui.desktop.AnswerNext(kBoxResultOk);
  start->click();
  // A count of 2 means only the window and this test hold the session, so the click's work has let
  // go of it.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Boxes().empty() && session.use_count() == 2; }));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text.rfind("自动升级程序.exe 是 Windows 程序", 0), 0u);
  EXPECT_TRUE(Service().RequestsTo(kUpdaterPath).empty());
  EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(window.findChild<QAbstractButton*>(Q(u"按钮2"))->isEnabled());
  EXPECT_EQ(m_ends, 0);
  window.close();
}

// The window is destroyed before the fetch runs. The session lives on through the shared pointer,
// so the fetch writes only to the session's store, and its box is still shown.
TEST_F(UpdateWindowTest, AFetchThatOutlivesItsWindowWritesOnlyItsStore) {
  UseManifest(Manifest({Entry("quillmere", "11210")}));
  std::shared_ptr<UpdateSession> session;
  {
    UpdateWindow window(FakeServices());
    session = window.Session();
  }
  m_ui.desktop.AnswerNext(kBoxResultTimedOut);
  FetchUpdateInfo(*session);
  // Runs any queued calls that the fetch aimed at the destroyed window's controls.
  QCoreApplication::processEvents();
  EXPECT_EQ(session->store->Text(kUpdateNotesBox), "line1\r\nline2");
  ExpectBoxes({"已是最新版本，无需更新。"});
}

// The main window opens the update window from the start-up check and from
// "检测更新", modally; the test closes it once its fetch is done.
TEST_F(UpdateWindowTest, StartUpAndTheButtonOpenTheWindow) {
  // Both ways of opening the window, each with its own store and main window.
  for (bool fromButton : {false, true}) {
    SCOPED_TRACE(fromButton ? "按钮10" : "start-up");
    ControlStore store;
    MainWindow main{store};
    main.SetProcessEnder([this] { ++m_ends; });
    InstallMainWindowHandlers(main.Handlers(), &main);
    // Its centre where each window fits round it on the test's small screen.
    main.move(-190, 5);
    main.show();
    std::string shown;
    bool modal = false;
    QPoint centre;
    bool placedByProgram = false;
    // Polls every 5 ms from the event loop, so it runs while the update window is open. Once the
    // fetch is done and the download button is enabled, it records modality, position and label,
    // then closes the window.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* window = main.findChild<UpdateWindow*>();
      if (window == nullptr || !window->Session()->fetchFinished ||
          !window->findChild<QAbstractButton*>(Q(u"按钮2"))->isEnabled()) {
        return;
      }
      // Counts as modal if the window is the active modal widget or is itself modal.
      modal = QApplication::activeModalWidget() == window || window->isModal();
      centre = window->frameGeometry().center();
      // WA_Moved is set when the program, not the window manager, gave the window its place.
      placedByProgram = window->testAttribute(Qt::WA_Moved);
      shown = Cp936FromWidgetText(window->findChild<QLabel*>(Q(u"透明标签1"))->text());
      window->close();
    });
    poll.start();
    if (fromButton) {
      main.ControlAs<QAbstractButton>(u"按钮10")->click();
    } else {
      main.Handlers().startUpdateCheck();
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return !shown.empty(); }));
    // Waits for the window to be gone before the main window and store go out of scope.
    EXPECT_TRUE(ProcessEventsUntil([&] { return main.findChild<UpdateWindow*>() == nullptr; }));
    EXPECT_EQ(shown, "最新版本： 11211     更新时间：2024-01-01");
    EXPECT_TRUE(modal);
    // Over the main window, where the user looks, at a place the program
    // asks for rather than one the window manager picks.
    EXPECT_NEAR(centre.x(), main.frameGeometry().center().x(), 1);
    EXPECT_NEAR(centre.y(), main.frameGeometry().center().y(), 1);
    EXPECT_TRUE(placedByProgram);
    EXPECT_EQ(m_ends, 0);
  }
}

}  // namespace
