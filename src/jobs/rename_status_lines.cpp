/*
 * Builds the status-line and box texts of a rename run from the global atomic rename counters.
 * Each counter is loaded on its own as it is written, so one line can mix counts taken at
 * different moments. The two progress lines append digits in place through AppendCount and share
 * one tail of counts. The summary and box texts are instead joined from whole strings, each with
 * its own spacing between labels. Both styles end with the optional unknown-state text, and the
 * summaries and box also end with the unlisted-folder text.
 */
#include "jobs/rename_status_lines.h"

#include <charconv>
#include <string_view>

#include "web/rename_counters.h"
#include "web/result_log.h"

namespace {

// One load turned into decimal text. The summary and box texts join these with +, which builds a
// new string for each piece.
std::string Number(const std::atomic<int>& counter) {
  return std::to_string(counter.load());
}

// Appends `label` and the counter's value: the lines are built once per entry,
// so without a text per piece.
void AppendCount(std::string& line, std::string_view label, const std::atomic<int>& counter) {
  // Sixteen chars hold any int: at most ten digits and a sign, so to_chars cannot run out of room
  // here.
  char digits[16];
  // to_chars writes no terminating NUL, so the length is passed explicitly. For example, a count
  // of 42 fills "42" and end minus digits is 2.
  const char* end = std::to_chars(digits, digits + sizeof digits, counter.load()).ptr;
  line.append(label).append(digits, static_cast<size_t>(end - digits));
}

// The part both lines end with.
void AppendCountersTail(std::string& line) {
  AppendCount(line, "   频繁/等待数：", g_waitCount);
  AppendCount(line, "   跳过不修改数：", g_skippedCount);
  AppendCount(line, "   删除成功：", g_deletedCount);
  AppendCount(line, "   删除失败：", g_deleteFailedCount);
  // Adds nothing when no item is left in an unknown state, so the line then ends on the
  // delete-failure count.
  line += UnknownStateText("   ");
}

// Same tail as the progress lines, returned as its own string so RenameSummaryLine can join it
// with +.
std::string CountersTail() {
  std::string tail;
  AppendCountersTail(tail);
  return tail;
}

// `label` + the count + "（见err.txt）" after `separator` when the count is
// above 0; empty otherwise.
std::string FolderCountText(const char* separator, const char* label,
                            const std::atomic<int>& counter) {
  // Loaded once so that the test and the printed number agree. A count of 3 gives separator +
  // label + "3" + "（见err.txt）", while 0 gives an empty string.
  const int count = counter.load();
  return count > 0 ? separator + std::string(label) + std::to_string(count) + "（见err.txt）"
                   : std::string();
}

// The progress lines after "处理进度：" and the processed count.
void AppendProgressCounts(std::string& line) {
  AppendCount(line, "  修改成功数：", g_renamedCount);
  AppendCount(line, "   修改失败/同名数：", g_renameFailedCount);
  AppendCount(line, "   修改无变化数：", g_unchangedCount);
  AppendCountersTail(line);
}

}  // namespace

// The 256-byte reserve covers the multi-byte labels and digits, so the appends usually need no
// regrowth.
std::string TraversalProgressLine() {
  std::string line;
  line.reserve(256);
  AppendCount(line, "处理进度：", g_processedCount);
  AppendProgressCounts(line);
  return line;
}

std::string CollectedProgressLine() {
  std::string line;
  line.reserve(256);
  AppendCount(line, "处理进度：", g_processedCount);
  // Puts the collected total right after the processed count, for example "处理进度：5/20".
  AppendCount(line, "/", g_collectedTotal);
  AppendProgressCounts(line);
  return line;
}

// Uses five blanks between labels, where the shared tail uses three, so it spells every label out
// instead of reusing AppendCountersTail.
std::string PerItemSummaryLine() {
  return "修改完成。    修改成功数：" + Number(g_renamedCount) + "     修改失败/同名数：" +
         Number(g_renameFailedCount) + "     修改无变化数：" + Number(g_unchangedCount) +
         "     频繁/等待数：" + Number(g_waitCount) + "     跳过不修改数：" +
         Number(g_skippedCount) + "     删除成功：" + Number(g_deletedCount) + "     删除失败：" +
         Number(g_deleteFailedCount) + UnknownStateText("     ") + UnlistedFoldersText("     ");
}

std::string UnlistedFoldersText(const char* separator) {
  return FolderCountText(separator, "无法获取列表而跳过的目录数：", g_unlistedFolderCount) +
         FolderCountText(separator, "部分列出的目录数：", g_partlyListedFolderCount);
}

std::string UnknownStateText(const char* separator) {
  return UnknownStateCountText(separator, g_unknownStateCount.load());
}

// Four blanks before the first two counts, then the shared tail's three-blank spacing from the
// wait count on.
std::string RenameSummaryLine() {
  return "修改完成。    修改成功数：" + Number(g_renamedCount) + "    修改失败/同名数：" +
         Number(g_renameFailedCount) + "    修改无变化数：" + Number(g_unchangedCount) +
         CountersTail() + UnlistedFoldersText("   ");
}

// The "\r\n\r\n" separator puts each unlisted-folder count on a paragraph of its own inside the
// box.
std::string RenameCountsBoxText() {
  return "已完成。总检测文件数：" + Number(g_processedCount) + "\r\n\r\n 修改成功数：" +
         Number(g_renamedCount) + "   修改失败/同名数：" + Number(g_renameFailedCount) +
         "   删除成功文件：" + Number(g_deletedCount) + "   删除失败：" +
         Number(g_deleteFailedCount) + UnknownStateText("   ") + UnlistedFoldersText("\r\n\r\n") +
         "\r\n\r\n修改结果看下方提示，或点击 刷新根目录按钮 或查看日志文件。";
}
