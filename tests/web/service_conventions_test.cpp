// What every service request shares: the header block, the request ids, the
// task id cut, the mode and sort values, the text edits of the request
// builders and the result-log files.

#include "web/service_conventions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/file_system_path.h"
#include "foundation/shared_locks.h"
#include "platform/control_store.h"
#include "support/scratch_folder.h"
#include "web/main_window_controls.h"
#include "web/rename_task_state.h"
#include "web/result_log.h"
#include "web/service_config.h"
#include "web/service_text.h"

namespace {

// Sets the host before loading the config, so every URL and header block in these tests is built
// from pan.example:8443. Clears the control store so radio ticks from an earlier test do not
// change the sort-order rows.
class ServiceConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUILLMERE_WEB_HOST", "pan.example:8443", 1);
    LoadServiceConfig();
    GetControlStore().Clear();
  }
};

// The template keeps a placeholder in the Content-Length line, and FillRequestHeaderTemplate puts
// the decimal byte count there. Host, Origin and Referer all come from the host loaded in SetUp.
TEST_F(ServiceConventionsTest, HeaderTemplateCarriesTheBodyLengthInBytes) {
  const std::string expected =
      "Accept: application/json, text/javascript, */*; q=0.01\r\n"
      "Accept-Encoding: deflate, br\r\n"
      "Accept-Language: zh-CN,zh;q=0.9\r\n"
      "Cache-Control: no-cache\r\n"
      "Connection: keep-alive\r\n"
      "Content-Length: 1234\r\n"
      "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
      "Host: pan.example:8443\r\n"
      "Origin: https://pan.example:8443\r\n"
      "Pragma: no-cache\r\n"
      "Referer: https://pan.example:8443/disk/home\r\n"
      "Sec-Fetch-Dest: empty\r\n"
      "Sec-Fetch-Mode: cors\r\n"
      "Sec-Fetch-Site: same-origin\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/80.0.3987.87 Safari/537.36 SE 2.X MetaSr 1.0\r\n"
      "X-Requested-With: XMLHttpRequest";
  EXPECT_EQ(FillRequestHeaderTemplate(1234), expected);
  EXPECT_THAT(FillRequestHeaderTemplate(0), ::testing::HasSubstr("\r\nContent-Length: 0\r\n"));
  EXPECT_THAT(RequestHeaderTemplate(), ::testing::HasSubstr("\r\nContent-Length: 长度\r\n"));
}

// The request path keeps the settings and the header block per thread: a new
// host loaded between two requests must reach the next one.
TEST_F(ServiceConventionsTest, ANewHostReachesTheNextRequestOfTheSameThread) {
  EXPECT_EQ(ServiceUrl("/api/list"), "https://pan.example:8443/api/list");
  EXPECT_THAT(FillRequestHeaderTemplate(1), ::testing::HasSubstr("\r\nHost: pan.example:8443\r\n"));
  // Changing the variable has no effect until LoadServiceConfig runs again, so the reload must
  // come before the next request on this thread.
  setenv("QUILLMERE_WEB_HOST", "other.example", 1);
  LoadServiceConfig();
  EXPECT_EQ(CurrentServiceConfig().webHost, "other.example");
  EXPECT_EQ(ServiceUrl("/api/list"), "https://other.example/api/list");
  const std::string block = FillRequestHeaderTemplate(1);
  EXPECT_THAT(block, ::testing::HasSubstr("\r\nHost: other.example\r\n"));
  // No copy of the old host may survive anywhere in the block, not only in the Host line.
  EXPECT_THAT(block, ::testing::Not(::testing::HasSubstr("pan.example")));
}

// The log id is the standard Base64 of everything after the first '=' of the BAIDUID entry, up to
// its ';'. For example, "x:FG=1" encodes to "eDpGRz0x". The name match ignores case. An entry
// whose name only ends in the name, such as XBAIDUID, is skipped. With no such entry, or with
// empty text, the result is empty.
TEST_F(ServiceConventionsTest, LogIdIsTheBase64OfTheBaiduIdCookie) {
  struct Row {
    const char* name;
    const char* cookies;
    const char* logid;
  };
  const Row rows[] = {
      {"no BAIDUID", "BDUSS=b; STOKEN=s", ""},
      {"empty text", "", ""},
      {"one character pads twice", "BAIDUID=A; BDUSS=b", "QQ=="},
      {"two characters pad once", "BDUSS=b; BAIDUID=AB", "QUI="},
      {"three characters, no padding", "BAIDUID=ABC", "QUJD"},
      {"name without case", "baiduid=ABC", "QUJD"},
      {"only an entry beginning with the name", "XBAIDUID=1; BAIDUID=ABC", "QUJD"},
      {"value holding '=' and ':'", "BAIDUID=x:FG=1", "eDpGRz0x"},
      {"entries separated without a blank", "BDUSS=b;BAIDUID=AB", "QUI="},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakeLogIdFromCookies(row.cookies), row.logid);
  }
}

TEST_F(ServiceConventionsTest, TaskIdAndTaskQuery) {
  EXPECT_EQ(CutTaskId("{\"errno\":0,\"info\":[],\"request_id\":1,\"taskid\":260145123456789}"),
            "260145123456789");
  // With no taskid field, the result is empty rather than an error.
  EXPECT_EQ(CutTaskId("{\"errno\":0,\"info\":[],\"request_id\":1}"), "");
  EXPECT_EQ(RenameTaskQueryUrl("42"),
            "https://pan.example:8443/share/taskquery?taskid=42&clienttype=0&app_id=250528&web=1"
            "&dp-logid=");
}

// With no radio ticked, the listing sorts by time, descending. The name radios are checked before
// the time radios, so name descending wins over time ascending when both are ticked.
TEST_F(ServiceConventionsTest, RadiosChooseSortOrderInTheirTestingOrder) {
  struct Row {
    const char* name;
    std::vector<const char*> ticked;
    const char* order;
    const char* desc;
  };
  const Row rows[] = {
      {"none", {}, "time", "1"},
      {"name ascending", {kSortNameAscRadio}, "name", "0"},
      {"name descending", {kSortNameDescRadio}, "name", "1"},
      {"time ascending", {kSortTimeAscRadio}, "time", "0"},
      {"time descending", {kSortTimeDescRadio}, "time", "1"},
      {"first in order wins", {kSortTimeAscRadio, kSortNameDescRadio}, "name", "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing the store for each row keeps one row's ticks out of the next.
    GetControlStore().Clear();
    for (const char* radio : row.ticked) {
      GetControlStore().SetChecked(radio, true);
    }
    const ListingSortOrder sort = ReadListingSortOrder();
    EXPECT_EQ(sort.order, row.order);
    EXPECT_EQ(sort.desc, row.desc);
  }
}

TEST_F(ServiceConventionsTest, TextEditsOfTheRequestBuilders) {
  // By default the count ignores case, so the lowercase "%7b%22id%22%3a" also counts and the total
  // is 2. The true flag restricts matching to exact case, which gives 1. Matches do not overlap,
  // so "aaaa" holds "aa" twice. Empty text or an empty needle gives 0.
  EXPECT_EQ(CountTextOccurrences("%7B%22id%22%3A1%7b%22id%22%3a2", "%7B%22id%22%3A"), 2);
  EXPECT_EQ(CountTextOccurrences("%7B%22id%22%3A1%7b%22id%22%3a2", "%7B%22id%22%3A", true), 1);
  EXPECT_EQ(CountTextOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountTextOccurrences("", "a"), 0);
  EXPECT_EQ(CountTextOccurrences("a", ""), 0);
  // For ReplaceAllText, the true flag lets the lowercase "%2c%5D" match "%2C%5D".
  EXPECT_EQ(ReplaceAllText("x%2c%5D", "%2C%5D", "%5D", true), "x%5D");
  EXPECT_EQ(ReplaceAllText("a+b+", "+", "%20"), "a%20b%20");
  // A trail byte never starts a match: 0x81 0x2B is one character.
  EXPECT_EQ(ReplaceAllText("\x81+", "+", "%20"), "\x81+");
}

// Slashes, backslashes and control characters (tab and 0x7f) each become '_'. A lone dot stays,
// but in "../../x" all six leading characters become '_'. Multi-byte characters are kept whole.
TEST_F(ServiceConventionsTest, UserNamesAreMadeSafeForFileNames) {
  struct Row {
    const char* name;
    const char* user;
    const char* safe;
  };
  const Row rows[] = {
      {"plain", "demo_01", "demo_01"},
      {"Chinese kept whole", "张三", "张三"},
      {"slash", "a/b", "a_b"},
      {"backslash", "a\\b", "a_b"},
      {"parent folder", "../../x", "______x"},
      {"single dot kept", "a.b", "a.b"},
      {"control characters", "a\tb\x7f", "a_b_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SafeFileNamePart(row.user), row.safe);
  }
}

// The path is CP936 text, so it goes through FileSystemPathFromText before opening. The bytes are
// read unchanged, so the "\r\n" line ends can be compared exactly.
std::string ReadFile(const std::string& cp936Path) {
  std::ifstream in(FileSystemPathFromText(cp936Path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ServiceConventionsTest, ResultLogsAreCreatedThenGrowPerAccount) {
  ScratchFolder folder;
  setenv("QUILLMERE_HOME", folder.Utf8().c_str(), 1);
  // The lock is held for the whole test, while the stamp is set and while paths are built and
  // entries written.
  std::lock_guard lock(g_counterLock);
  g_renameTaskStamp = "2025年7月9日13时";
  const std::string first = ResultLogPath("甲", kLogRenamed);
  // The file name is the account, then the log kind, then the stamp, placed in the folder named by
  // QUILLMERE_HOME.
  EXPECT_EQ(first, folder.Utf8() + "/甲_修改成功_2025年7月9日13时.txt");
  EXPECT_TRUE(AppendResultLogEntry("甲", kLogRenamed, "/a---->b"));
  // A line end is always appended, even after an entry that already ends in "\r\n". This entry
  // therefore leaves a blank line in the file.
  EXPECT_TRUE(AppendResultLogEntry("甲", kLogRenamed, "/c---->d\r\n"));
  EXPECT_TRUE(AppendResultLogEntry("乙", kLogRenamed, "/e---->f"));
  EXPECT_EQ(ReadFile(first), "/a---->b\r\n/c---->d\r\n\r\n");
  EXPECT_EQ(ReadFile(ResultLogPath("乙", kLogRenamed)), "/e---->f\r\n");

  // The account part of the name is made safe as well, so "../x" becomes "___x" and the log stays
  // inside the home folder.
  EXPECT_TRUE(AppendResultLogEntry("../x", kLogRenamed, "y"));
  EXPECT_EQ(ReadFile(folder.Utf8() + "/___x_修改成功_2025年7月9日13时.txt"), "y\r\n");
}

}  // namespace
