#pragma once
// The per-account result logs: text files in the program's folder named
// user name + kind + stamp + ".txt", to which each outcome of a rename,
// delete or copy request is appended as one entry. People read them in an
// editor or with cat, so they are UTF-8 without a byte-order mark, with CR LF
// line breaks, and every name in them is the name as the service holds it.
// They are never read back. The rename and delete logs end with the
// rename task's stamp (g_renameTaskStamp); the copy logs with the copy job's
// own stamp, passed in.
//
// The remote user name becomes part of a file path, so it is first made safe
// for a file name. Write entries while holding g_counterLock, so that the
// counter and its entry change together and entries of concurrent requests
// never interleave.
//
// A write that fails (folder not writable, disk full) loses that entry but
// never silently: the first failure of a run (a stamp) is reported on the
// status line and as an "err.txt" line, and the run goes on.

#include <cstdint>
#include <string>
#include <string_view>

// The kinds of result logs.
inline constexpr const char* kLogRenamed = "_修改成功_";
inline constexpr const char* kLogRenameFailed = "_修改失败_";
inline constexpr const char* kLogUnchanged = "_修改无变化_";
inline constexpr const char* kLogUnknownState = "_未知状态_";
inline constexpr const char* kLogDeleted = "_删除文件成功_";
inline constexpr const char* kLogDeleteFailed = "_删除文件失败_";
inline constexpr const char* kLogCopied = "_复制文件成功_";
inline constexpr const char* kLogCopyFailed = "_复制文件失败_";

// Where items of unknown outcome are, for the end boxes and status lines of
// every job: "（见_未知状态_日志）" when `count` is above 0, empty otherwise.
std::string UnknownStateLogNote(int count);

// `separator` + "未知状态：" + `count` + the log note when `count` is above 0,
// empty otherwise.
std::string UnknownStateCountText(const char* separator, int count);

// The user name as a part of a file name: "/", "\", control characters and
// the dots of every ".." become "_" (double-byte characters are kept whole).
std::string SafeFileNamePart(std::string_view user);

// The full path (code page 936) of a result log of `user`: the program's
// folder + safe user + kind + g_renameTaskStamp + ".txt". Read the stamp with
// g_counterLock held.
std::string ResultLogPath(std::string_view user, std::string_view kind);
// The same with the stamp given.
std::string ResultLogPath(std::string_view user, std::string_view kind, std::string_view stamp);

// One result log of a user and kind. The file is opened at the first entry
// (and created when missing), so a log that gets no entry leaves no file;
// each entry is written at the end of the file in one write, so it is in the
// file when Append returns. The file stays open for the next entries to the
// same path (of any ResultLog) as long as the path names it. The name is fixed when
// the object is made: with g_renameTaskStamp (read it under g_counterLock) or
// with the stamp given.
class ResultLog {
 public:
  ResultLog(std::string_view user, std::string_view kind);
  ResultLog(std::string_view user, std::string_view kind, std::string_view stamp);
  ResultLog(const ResultLog&) = delete;
  ResultLog& operator=(const ResultLog&) = delete;

  // Writes entry + CR LF. The entry is program text: its names in the
  // program's backslash-u notation (plain names holding no "\u"), written out
  // as the characters they stand for. False when the file cannot be opened or
  // the write failed (reported as above).
  bool Append(std::string_view entry);

 private:
  void ReportFailure();

  std::string m_stamp;
  std::string m_textPath;  // code page 936, as messages show it
  std::string m_path;      // UTF-8 file-system path
  bool m_reported = false;
};

// A service reply (UTF-8, as received) as an entry's text: the entries are
// the program's text, in which a backslash-u stands for a character, so each
// backslash-u the reply holds, and each character code page 936 lacks, is
// written in notation; the log then holds the reply's bytes as received (a
// byte that is not UTF-8 as U+FFFD), its escapes never read as characters.
// The whole reply is quoted: each zero byte in it is written kZeroInLog, the
// reply's JSON escape of that character, which stays six characters in the
// log. Every reply quoted in a result log or in "err.txt" passes here.
std::string ReplyInLog(std::string_view reply);

// How ReplyInLog writes a zero byte of a reply: its JSON escape, in the program's
// notation (which writes the zero character's escape out as these characters).
inline constexpr const char* kZeroInLog = "\\u0000";

// The status line and "err.txt" line of a result log that cannot be written.
std::string ResultLogFailureText(std::string_view path);

// Internal: the bytes ResultLog::Append writes for an entry.
std::string ResultLogEntryBytes(std::string_view entry);

// Appends one entry to the log of `user` and `kind` (ResultLog). Hold
// g_counterLock. Each thread keeps the logs it wrote to last, so the path of
// a log is made once per run, stamp and run directory, not once per entry.
bool AppendResultLogEntry(std::string_view user, std::string_view kind, std::string_view entry);

// How many times the file of a log entry has been worked out in this process:
// once for each AppendResultLogEntry (its log looked up among the thread's
// kept ones) and once for each path ResultLogPath made. Tests count it per
// entry.
std::uint64_t ResultLogPathLookUps();
