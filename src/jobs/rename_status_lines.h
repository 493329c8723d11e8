#pragma once
// The status-line texts of a rename run that are made from RenameCounters.
// Numbers are plain decimal. Read the counters while g_counterLock is held
// when the line must match the counts of one instant.

#include <string>

// The traversal's progress line: "处理进度：" + processed + "  修改成功数：" ...
// + "   删除失败：" + delete failures, then the unknown-state count
// (UnknownStateText).
std::string TraversalProgressLine();

// The per-item apply's rename progress: "处理进度：" + processed + "/" +
// collected total, then the traversal line's counts from "  修改成功数：" on.
std::string CollectedProgressLine();

// The per-item apply's summary: "修改完成。    修改成功数：" + renamed, then
// every further label after five blanks, up to "     删除失败：" + failures,
// then the unknown-state count and the folders not listed or listed in part.
std::string PerItemSummaryLine();

// Summary S of the task's ends: "修改完成。    修改成功数：" ... + "   删除失败：" +
// delete failures, then the unknown-state count (UnknownStateText) and, when
// folders could not be listed, their number (UnlistedFoldersText).
std::string RenameSummaryLine();

// The counts box of a first run: "已完成。总检测文件数：" + processed ... +
// "   删除失败：" + delete failures + the unknown-state count, then the folders
// that could not be listed.
std::string RenameCountsBoxText();

// "无法获取列表而跳过的目录数：" + the count + "（见err.txt）" after `separator`
// when a folder's listing was given up on at its first page in this task, then
// "部分列出的目录数：" + the count + "（见err.txt）" after `separator` when one was
// given up on at a later page; empty when neither happened.
std::string UnlistedFoldersText(const char* separator);

// "未知状态：" + g_unknownStateCount + its log note after `separator` when
// items of this task were left without a decided outcome; empty otherwise
// (UnknownStateCountText, web/result_log.h).
std::string UnknownStateText(const char* separator);
