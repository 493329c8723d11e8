#include "jobs/rename_status_lines.h"

#include "web/rename_counters.h"
#include "web/result_log.h"

namespace {

std::string Number(const std::atomic<int>& counter) {
  return std::to_string(counter.load());
}

// The part both lines end with.
std::string CountersTail() {
  return "   频繁/等待数：" + Number(g_waitCount) + "   跳过不修改数：" + Number(g_skippedCount) +
         "   删除成功：" + Number(g_deletedCount) + "   删除失败：" + Number(g_deleteFailedCount) +
         UnknownStateText("   ");
}

// `label` + the count + "（见err.txt）" after `separator` when the count is
// above 0; empty otherwise.
std::string FolderCountText(const char* separator, const char* label,
                            const std::atomic<int>& counter) {
  const int count = counter.load();
  return count > 0 ? separator + std::string(label) + std::to_string(count) + "（见err.txt）"
                   : std::string();
}

// The progress lines after "处理进度：" and the processed count.
std::string ProgressCounts() {
  return "  修改成功数：" + Number(g_renamedCount) + "   修改失败/同名数：" +
         Number(g_renameFailedCount) + "   修改无变化数：" + Number(g_unchangedCount) +
         CountersTail();
}

}  // namespace

std::string TraversalProgressLine() {
  return "处理进度：" + Number(g_processedCount) + ProgressCounts();
}

std::string CollectedProgressLine() {
  return "处理进度：" + Number(g_processedCount) + "/" + Number(g_collectedTotal) +
         ProgressCounts();
}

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

std::string RenameSummaryLine() {
  return "修改完成。    修改成功数：" + Number(g_renamedCount) + "    修改失败/同名数：" +
         Number(g_renameFailedCount) + "    修改无变化数：" + Number(g_unchangedCount) +
         CountersTail() + UnlistedFoldersText("   ");
}

std::string RenameCountsBoxText() {
  return "已完成。总检测文件数：" + Number(g_processedCount) + "\r\n\r\n 修改成功数：" +
         Number(g_renamedCount) + "   修改失败/同名数：" + Number(g_renameFailedCount) +
         "   删除成功文件：" + Number(g_deletedCount) + "   删除失败：" +
         Number(g_deleteFailedCount) + UnknownStateText("   ") + UnlistedFoldersText("\r\n\r\n") +
         "\r\n\r\n修改结果看下方提示，或点击 刷新根目录按钮 或查看日志文件。";
}
