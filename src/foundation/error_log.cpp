#include "foundation/error_log.h"

#include <cstdio>
#include <mutex>

#include "foundation/file_system_path.h"
#include "foundation/files_and_paths.h"
#include "foundation/run_directory.h"
#include "foundation/shared_locks.h"
#include "foundation/text_file_encoding.h"
#include "foundation/unicode_notation.h"

namespace {

// How many numbered names are tried for a file of an earlier version before
// giving up; more such files than this never pile up in one folder.
constexpr int kAsideNameTries = 100;

// Whether the whole file `bytes` is text of an earlier version: any byte
// beyond ASCII that is not part of valid UTF-8. A byte-order mark proves
// nothing about the bytes after it.
bool WrittenByEarlierVersion(std::string_view bytes) {
  while (bytes.starts_with(kUtf8ByteOrderMark)) {
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  }
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return !LooksLikeUtf8(bytes);
    }
  }
  return false;
}

// Moves an "err.txt" of an earlier version aside; true when none is left in
// the way. Hold g_logFileLock.
bool SetAsideEarlierErrorLog(const std::string& path) {
  if (!WrittenByEarlierVersion(ReadFileBytes(path))) {
    return true;
  }
  for (int n = 1; n <= kAsideNameTries; ++n) {
    const std::string name = n == 1 ? "err_cp936.txt" : "err_cp936_" + std::to_string(n) + ".txt";
    if (MoveFileChecked(path, RunDirectoryPath(name))) {
      return true;
    }
  }
  return false;
}

// The "err.txt" checked for an earlier version's text in this process (the
// program's folder is fixed, tests change it). Under g_logFileLock.
std::string& CheckedErrorLogPath() {
  static auto* s_path = new std::string;
  return *s_path;
}

}  // namespace

bool AppendErrorLogLine(const std::string& line) {
  std::lock_guard lock(g_logFileLock);
  const std::string path = RunDirectoryPath("err.txt");
  if (CheckedErrorLogPath() != path) {
    if (!SetAsideEarlierErrorLog(path)) {
      return false;
    }
    CheckedErrorLogPath() = path;
  }
  std::FILE* file = std::fopen(FileSystemPathFromText(path).c_str(), "ab");
  if (file == nullptr) {
    return false;
  }
  const std::string text = NotationTextToUtf8(line) + "\r\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

void StartEmptyErrorLog() {
  std::lock_guard lock(g_logFileLock);
  const std::string path = RunDirectoryPath("err.txt");
  // A file that cannot be moved aside is emptied all the same: nothing of
  // another encoding is left to mix with.
  (void)SetAsideEarlierErrorLog(path);
  CheckedErrorLogPath() = path;
  if (std::FILE* file = std::fopen(FileSystemPathFromText(path).c_str(), "wb")) {
    std::fclose(file);
  }
}
