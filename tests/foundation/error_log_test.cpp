// "err.txt" is UTF-8 that names every remote name as the service holds it,
// and a file an earlier version wrote in code page 936 is never continued in
// another encoding.

#include "foundation/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Turns a u8 literal into std::string so expected file bytes compare directly.
std::string U8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// Binary mode keeps "\r\n" and zero bytes exactly as given.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every test sets QUILLMERE_HOME to a scratch folder, so "err.txt" is made there.
class ErrorLogTest : public ::testing::Test {
 protected:
  ScopedEnvironment m_home{"QUILLMERE_HOME"};
};

TEST_F(ErrorLogTest, LinesAreUtf8WithEveryNameAsTheServiceHoldsIt) {
  ScratchFolder folder;
  setenv("QUILLMERE_HOME", folder.Utf8().c_str(), 1);
  ASSERT_TRUE(AppendErrorLogLine(
      "移动失败2：/\\uD55C\\uAD6D/\\uD83D\\uDE00 a\\u005Cu0041 50%+it's---->名：\\uc0cc"));
  ASSERT_TRUE(AppendErrorLogLine("/中文"));
  EXPECT_EQ(ReadFileBytes(folder.Utf8("err.txt")),
            U8(u8"移动失败2：/한국/😀 a\\u0041 50%+it's---->名：샌\r\n/中文\r\n"));
}

TEST_F(ErrorLogTest, AFileOfAnEarlierVersionIsMovedAsideNotContinued) {
  const std::string earlier = "旧版本的记录：/中文 a.txt\r\n";  // code page 936 bytes
  const std::string line = U8(u8"移动失败2：/한\r\n");
  // `before` is seeded into the folder; `errTxt` and `beside` are the folder's expected contents
  // afterwards.
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;  // file name, bytes
    bool emptyAtStart;                                        // StartEmptyErrorLog first
    std::string errTxt;                                       // afterwards
    std::vector<std::pair<std::string, std::string>> beside;  // files kept beside it
  };
  // Text that is not UTF-8 moves aside whole to err_cp936.txt, or to err_cp936_2.txt when that
  // name is taken, and a fresh err.txt begins. A zero byte or byte-order mark does not change that
  // judgment. UTF-8 or ASCII text is continued.
  const Row rows[] = {
      {"code page 936 text is moved aside whole",
       {{"err.txt", earlier}},
       false,
       line,
       {{"err_cp936.txt", earlier}}},
      {"the aside name taken: the next number",
       {{"err.txt", earlier}, {"err_cp936.txt", "older"}},
       false,
       line,
       {{"err_cp936.txt", "older"}, {"err_cp936_2.txt", earlier}}},
      {"UTF-8 text is continued",
       {{"err.txt", U8(u8"上次：/한\r\n")}},
       false,
       U8(u8"上次：/한\r\n") + line,
       {}},
      {"ASCII text is continued", {{"err.txt", "last run\r\n"}}, false, "last run\r\n" + line, {}},
      {"code page 936 text after a zero byte is moved aside all the same",
       {{"err.txt", std::string("last run\0", 9) + earlier}},
       false,
       line,
       {{"err_cp936.txt", std::string("last run\0", 9) + earlier}}},
      {"a byte-order mark before code page 936 text makes no UTF-8 of it",
       {{"err.txt", "\xEF\xBB\xBF" + earlier}},
       false,
       line,
       {{"err_cp936.txt", "\xEF\xBB\xBF" + earlier}}},
      {"UTF-8 text after a byte-order mark is continued",
       {{"err.txt", "\xEF\xBB\xBF" + U8(u8"上次：/한\r\n")}},
       false,
       "\xEF\xBB\xBF" + U8(u8"上次：/한\r\n") + line,
       {}},
      {"the start moves it aside before emptying",
       {{"err.txt", earlier}},
       true,
       line,
       {{"err_cp936.txt", earlier}}},
      {"the start empties a UTF-8 file", {{"err.txt", U8(u8"上次\r\n")}}, true, line, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    setenv("QUILLMERE_HOME", folder.Utf8().c_str(), 1);
    for (const auto& [name, bytes] : row.before) {
      WriteBytes(folder.Path() / name, bytes);
    }
    if (row.emptyAtStart) {
      StartEmptyErrorLog();
      EXPECT_EQ(ReadFileBytes(folder.Utf8("err.txt")), "");
    }
    ASSERT_TRUE(AppendErrorLogLine("移动失败2：/\\uD55C"));
    EXPECT_EQ(ReadFileBytes(folder.Utf8("err.txt")), row.errTxt);
    // Counts err.txt plus each file kept beside it; the folder must hold exactly that many.
    size_t files = 1;
    for (const auto& [name, bytes] : row.beside) {
      EXPECT_EQ(ReadFileBytes(folder.Utf8(name)), bytes) << name;
      ++files;
    }
    EXPECT_EQ(static_cast<size_t>(
                  std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator())),
              files)
        << "nothing else is made or left";
  }
}

}  // namespace
