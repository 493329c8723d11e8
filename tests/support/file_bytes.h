#pragma once
// The whole content of a file, for tests that compare files byte for byte.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/code_page_codec.h"

// Empty when the file cannot be read. `path` is a file-system path (UTF-8).
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A log people read (UTF-8) as the program's code page 936 text, for
// comparison with the program's literals. Text that is not UTF-8 which code
// page 936 holds exactly comes back marked, so it never equals a literal.
inline std::string LogBytesAsText(const std::string& utf8) {
  const std::string text = Utf8ToCp936(utf8);
  return Cp936ToUtf8(text) == utf8 ? text : "(not UTF-8 that code page 936 holds) " + utf8;
}
