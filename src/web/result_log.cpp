#include "web/result_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/error_log.h"
#include "foundation/file_system_path.h"
#include "foundation/message_box.h"
#include "foundation/run_directory.h"
#include "foundation/text_encodings.h"
#include "foundation/unicode_notation.h"
#include "web/remote_name_text.h"
#include "web/rename_task_state.h"

std::string SafeFileNamePart(std::string_view user) {
  std::string safe;
  for (size_t i = 0; i < user.size();) {
    const size_t length = Cp936CharLength(user, i);
    if (length > 1) {
      safe.append(user.substr(i, length));
      i += length;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(user[i]);
    const bool dotPair =
        c == '.' && ((i + 1 < user.size() && user[i + 1] == '.') || (i > 0 && user[i - 1] == '.'));
    const bool unsafe = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || dotPair;
    safe.push_back(unsafe ? '_' : static_cast<char>(c));
    ++i;
  }
  return safe;
}

namespace {

std::atomic<std::uint64_t> g_logPathLookUps{0};

}  // namespace

std::uint64_t ResultLogPathLookUps() {
  return g_logPathLookUps.load(std::memory_order_relaxed);
}

std::string ResultLogPath(std::string_view user, std::string_view kind) {
  return ResultLogPath(user, kind, g_renameTaskStamp);
}

std::string ResultLogPath(std::string_view user, std::string_view kind, std::string_view stamp) {
  g_logPathLookUps.fetch_add(1, std::memory_order_relaxed);
  return RunDirectoryPath(SafeFileNamePart(user) + std::string(kind) + std::string(stamp) + ".txt");
}

ResultLog::ResultLog(std::string_view user, std::string_view kind)
    : ResultLog(user, kind, g_renameTaskStamp) {}

ResultLog::ResultLog(std::string_view user, std::string_view kind, std::string_view stamp)
    : m_stamp(stamp),
      m_textPath(ResultLogPath(user, kind, stamp)),
      m_path(FileSystemPathFromText(m_textPath)) {}

namespace {

// The log files of the last entries, kept open between entries: opening,
// seeking to the end and closing a file for each entry cost more than the
// entry. A kept file is written only while its path still names it (the same
// device and file number: a number is not given to a new file while this one
// is open), so a log moved or deleted during a run gets its later entries in
// a new file at its path, as when each entry opened the file. Each entry goes
// to the end of the file in one write, with nothing held back in a buffer.
class KeptLogFiles {
 public:
  // Appends `bytes` to the file at `path` (UTF-8), created when missing.
  bool Append(const std::string& path, std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    struct stat named {};
    const bool present = stat(path.c_str(), &named) == 0;
    auto kept = std::find_if(m_files.begin(), m_files.end(),
                             [&path](const Kept& file) { return file.path == path; });
    if (kept != m_files.end() &&
        (!present || named.st_dev != kept->device || named.st_ino != kept->number)) {
      close(kept->descriptor);
      m_files.erase(kept);
      kept = m_files.end();
    }
    if (kept == m_files.end()) {
      const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      struct stat opened {};
      if (descriptor < 0 || fstat(descriptor, &opened) != 0) {
        if (descriptor >= 0) {
          close(descriptor);
        }
        return false;
      }
      if (m_files.size() >= kMaxKept) {
        close(m_files.front().descriptor);
        m_files.erase(m_files.begin());
      }
      m_files.push_back({path, descriptor, opened.st_dev, opened.st_ino});
    } else {
      std::rotate(kept, kept + 1, m_files.end());  // the most recently used last
    }
    if (WriteAll(m_files.back().descriptor, bytes)) {
      return true;
    }
    // The next entry opens the file again.
    close(m_files.back().descriptor);
    m_files.pop_back();
    return false;
  }

 private:
  struct Kept {
    std::string path;
    int descriptor = -1;
    dev_t device = 0;
    ino_t number = 0;
  };
  // A run writes a few kinds of logs of one user at a time.
  static constexpr size_t kMaxKept = 8;

  static bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(descriptor, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
  }

  std::mutex m_mutex;
  std::vector<Kept> m_files;
};

// Process lifetime; never destroyed, so no exit-time cleanup races a worker's entry.
KeptLogFiles& TheKeptLogFiles() {
  static auto* s_files = new KeptLogFiles;
  return *s_files;
}

}  // namespace

std::string ResultLogEntryBytes(std::string_view entry) {
  if (!IsPlainAsciiText(entry)) {
    return NotationTextToUtf8(entry) + "\r\n";
  }
  std::string bytes;
  bytes.reserve(entry.size() + 2);
  bytes.append(entry).append("\r\n");
  return bytes;
}

bool ResultLog::Append(std::string_view entry) {
  const bool written = TheKeptLogFiles().Append(m_path, ResultLogEntryBytes(entry));
  if (!written) {
    ReportFailure();
  }
  return written;
}

std::string ResultLogFailureText(std::string_view path) {
  return "结果记录写入失败，本次任务的部分结果没有记下：" + std::string(path);
}

void ResultLog::ReportFailure() {
  if (m_reported) {
    return;
  }
  m_reported = true;
  // The stamps of the runs that have reported; a run is reported once.
  static std::mutex s_mutex;
  static auto* s_reportedStamps = new std::set<std::string>;
  {
    std::lock_guard lock(s_mutex);
    if (!s_reportedStamps->insert(m_stamp).second) {
      return;
    }
  }
  const std::string text = ResultLogFailureText(m_textPath);
  ShowStatusText(text);
  AppendErrorLogLine(text);
}

namespace {

// A log this thread wrote to, with what its path was made of. A job writes
// all its entries to a few logs of one user, so each path is made once; a
// new stamp, user or run directory makes a new one.
struct ThreadLog {
  std::string user;
  std::string kind;
  std::string stamp;
  std::string runDirectory;
  std::unique_ptr<ResultLog> log;
};

ResultLog& ThreadResultLog(std::string_view user, std::string_view kind) {
  thread_local std::vector<ThreadLog> s_logs;
  // Four kinds of entries of a rename run, and room for the run before.
  constexpr size_t kMaxLogs = 8;
  g_logPathLookUps.fetch_add(1, std::memory_order_relaxed);
  const std::string runDirectory = RunDirectoryFileSystemPath();
  const auto same = [&](const ThreadLog& log) {
    return log.kind == kind && log.user == user && log.stamp == g_renameTaskStamp &&
           log.runDirectory == runDirectory;
  };
  if (const auto found = std::find_if(s_logs.begin(), s_logs.end(), same); found != s_logs.end()) {
    return *found->log;
  }
  if (s_logs.size() >= kMaxLogs) {
    s_logs.erase(s_logs.begin());
  }
  s_logs.push_back({std::string(user), std::string(kind), g_renameTaskStamp, runDirectory,
                    std::make_unique<ResultLog>(user, kind)});
  return *s_logs.back().log;
}

}  // namespace

bool AppendResultLogEntry(std::string_view user, std::string_view kind, std::string_view entry) {
  return ThreadResultLog(user, kind).Append(entry);
}

std::string UnknownStateLogNote(int count) {
  return count > 0 ? "（见" + std::string(kLogUnknownState) + "日志）" : std::string();
}

std::string UnknownStateCountText(const char* separator, int count) {
  return count > 0 ? separator + std::string("未知状态：") + std::to_string(count) +
                         UnknownStateLogNote(count)
                   : std::string();
}

std::string ReplyInLog(std::string_view reply) {
  // Every character the program's text lacks, and every backslash before "u",
  // in notation: NotationTextToUtf8 gives back the reply's own bytes. The
  // conversions end at a zero, so the reply is taken a stretch between zero
  // bytes at a time (a zero byte is never part of a longer UTF-8 character),
  // and each zero is written as its JSON escape, which the log keeps as the
  // six characters.
  std::string text;
  for (size_t start = 0;;) {
    const size_t zero = std::min(reply.find('\0', start), reply.size());
    if (zero > start) {
      text += EscapeBeyondCodePage(Utf8TextToUtf16(reply.substr(start, zero - start)), true);
    }
    if (zero == reply.size()) {
      return text;
    }
    text += kZeroInLog;
    start = zero + 1;
  }
}
