/*
 * Checks that a request record written to a temporary file reads back byte for byte, that a
 * truncated record or a missing file is refused, and removes the file it made.
 */
#include "fakeservice/request_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string RecordPath() {
  // The process id in the name keeps test processes running at the same time from sharing one
  // file.
  return (std::filesystem::temp_directory_path() /
          ("request_record_test_" + std::to_string(::getpid()) + ".record"))
      .string();
}

// Every field comes back byte for byte, whatever it holds: line feeds and
// digits where the lengths stand, empty fields, bytes above 0x7F.
TEST(RequestRecord, RequestsComeBackByteForByte) {
  std::vector<RecordedRequest> requests(3);
  requests[0].method = "POST";
  requests[0].target = "/api/filemanager?opera=rename&async=2";
  requests[0].headers = {{"Host", "pan.quill.localhost:1"}, {"Cookie", "BDUSS=x; a=b"}};
  requests[0].body = "filelist=%5B%7B%22path%22%3A%22%2Fa%22%7D%5D";
  requests[1].method = "GET";
  requests[1].target = "/";
  requests[2].method = "POST";
  requests[2].target = "/x";
  // A header named "12" and a value holding a line feed look like the record's own length lines;
  // only the stored lengths keep them apart.
  requests[2].headers = {{"X-Empty", ""}, {"12", "3\n4"}};
  // The explicit length keeps the bytes after the embedded NUL. Twelve is the eleven written bytes
  // plus the literal's closing NUL.
  requests[2].body = std::string("7\nline\r\n\0\xC4\xE3", 12);
  const std::string path = RecordPath();
  ASSERT_TRUE(WriteRequestRecord(path, requests));
  const auto read = ReadRequestRecord(path);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*read)[i].method, requests[i].method);
    EXPECT_EQ((*read)[i].target, requests[i].target);
    EXPECT_EQ((*read)[i].headers, requests[i].headers);
    EXPECT_EQ((*read)[i].body, requests[i].body);
  }

  // A record cut anywhere is refused, never read as fewer or other requests.
  std::ifstream in(path, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cutting to 3 bytes leaves only "1\n3", the request count: three requests are promised and none
  // follow. The other cuts drop the body's last byte or split the file in the middle.
  for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t{3}}) {
    SCOPED_TRACE(cut);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before it is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    EXPECT_FALSE(ReadRequestRecord(path).has_value());
  }
  std::remove(path.c_str());
  EXPECT_FALSE(ReadRequestRecord(path).has_value()) << "a missing file";
}

}  // namespace
