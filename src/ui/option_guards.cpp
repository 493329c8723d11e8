#include "ui/option_guards.h"

#include <string>

#include "foundation/message_box.h"
#include "foundation/waits.h"
#include "jobs/item_request_stop.h"
#include "jobs/prefetch_run.h"
#include "jobs/rename_rule_options.h"
#include "jobs/rename_task.h"
#include "jobs/rename_task_controls.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "ui/prompt_dialog.h"
#include "web/main_window_controls.h"
#include "web/rename_task_state.h"

std::string g_keywordPanelMode;

namespace {

constexpr const char* kNotice = "提示：";
constexpr const char* kChangeBeforeStart = "任务开始前修改才会生效。";
constexpr std::int64_t kGuardTimeoutMs = 7000;
constexpr std::int64_t kStopFirstWaitMs = 1000;
constexpr std::int64_t kStopPollMs = 100;

// What the status line says from the stop's Yes until the job's end line.
constexpr const char* kRenameStoppingText = "正在停止改名任务，请稍候……";

// Set while a stop of the rename task is under way; user-interface thread.
bool s_renameStopping = false;

// A stop under way for its scope: seen at once on the status line, its button
// disabled, further presses ignored.
class StopUnderWay {
 public:
  explicit StopUnderWay(ControlStore& store) : m_store(store) {
    s_renameStopping = true;
    m_store.SetEnabled(kStopRenameButton, false);
    ShowStatusNotice(kRenameStoppingText);
  }
  ~StopUnderWay() {
    m_store.SetEnabled(kStopRenameButton, true);
    s_renameStopping = false;
  }
  StopUnderWay(const StopUnderWay&) = delete;
  StopUnderWay& operator=(const StopUnderWay&) = delete;

 private:
  ControlStore& m_store;
};

constexpr const char* kFilesMode = "删除文件关键词";
constexpr const char* kFoldersMode = "删除目录关键词";
constexpr const char* kFilesMarker = "删除包含关键词的文件 的关键词";
constexpr const char* kFoldersMarker = "删除包含关键词的目录 的关键词";

bool RenameJobRuns(const ControlStore& store) {
  return !store.Enabled(kStartRenameButton);
}

void UndoClick(ControlStore& store, std::string_view box) {
  store.SetChecked(box, !store.Checked(box));
  ShowTimedMessageBox(kNotice, kChangeBeforeStart, kGuardTimeoutMs, kBoxIconInformation);
}

void OnPrefetchBoxClicked(ControlStore& store) {
  if (RenameJobRuns(store)) {
    UndoClick(store, kPrefetchBox);
  } else if (!store.Checked(kPrefetchBox)) {
    store.SetChecked(kFastModeBox, false);
  }
}

void OnFastModeBoxClicked(ControlStore& store) {
  if (RenameJobRuns(store)) {
    UndoClick(store, kFastModeBox);
    return;
  }
  store.SetChecked(kPrefetchBox, true);
  if (store.Checked(kFastModeBox)) {
    ShowTimedMessageBox(kNotice,
                        "此模式时，修改失败数量可能不准（百度可能会将修改成功的标识为失败），"
                        "如非必要，不建议启用此功能。",
                        kGuardTimeoutMs, kBoxIconInformation);
  }
}

std::string LowerAsciiLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

void OnOptionBoxClicked(std::string_view boxName, QWidget* owner) {
  ControlStore& store = GetControlStore();
  if (boxName == kReplaceRuleBox) {
    if (store.Checked(kReplaceRuleBox)) {
      ShowTimedMessageBox(kNotice, "请自行确认设置的要替换的关键词正确。", 0, kBoxIconInformation);
    }
  } else if (boxName == kDeleteFilesBox) {
    if (store.Checked(kDeleteFilesBox)) {
      ShowTimedMessageBox(kNotice,
                          "此操作会删除包含关键词的文件，不会删除任何目录，删除后不能找回，"
                          "请确认后再启用。",
                          20000, kBoxIconWarning);
    }
  } else if (boxName == kPrefetchBox) {
    OnPrefetchBoxClicked(store);
  } else if (boxName == kFastModeBox) {
    OnFastModeBoxClicked(store);
  } else if (boxName == kDeleteFoldersBox || boxName == kRegexDeletionRuleBox) {
    ConfirmByTypingDel(boxName, owner);
  }
}

void ConfirmByTypingDel(std::string_view boxName, QWidget* owner) {
  ControlStore& store = GetControlStore();
  if (!store.Checked(boxName)) {
    return;
  }
  PromptDialogOptions options;
  if (boxName == kDeleteFoldersBox) {
    options.title = "再次确认删除：";
    options.message =
        "\r\n手动在下方输入字符 'del' (不含'号)，以确定删除目录。\r\n\r\n"
        "此操作会删除目录下的所有文件，请谨慎选择！\r\n\r\n";
  } else if (boxName == kRegexDeletionRuleBox) {
    options.title = "再次确认启用正则：";
    options.message =
        "\r\n手动在下方输入字符 'del' (不含'号)，确认启用正则删除。\r\n\r\n"
        "如果不熟悉正则匹配，请联系客服！\r\n";
  } else {
    return;
  }
  options.editHeight = 24;
  g_promptText.clear();
  if (!ShowPromptDialog(options, owner)) {
    store.SetChecked(boxName, false);
    return;
  }
  if (LowerAsciiLetters(g_promptText) != "del") {
    store.SetChecked(boxName, false);
    ShowTimedMessageBox(kNotice, "确认错误。需要输入的是 del ", 0, kBoxIconWarning);
  }
}

bool FillKeywordPanel(std::string_view keywordBoxName) {
  ControlStore& store = GetControlStore();
  if (keywordBoxName == kDeleteFilesKeywordsEdit) {
    g_keywordPanelMode = kFilesMode;
    store.SetText(kKeywordPanelPrompt, "填入 删除包含关键词的文件 的关键词，英文,分隔：");
  } else if (keywordBoxName == kDeleteFoldersKeywordsEdit) {
    g_keywordPanelMode = kFoldersMode;
    store.SetText(kKeywordPanelPrompt, "填入 删除包含关键词的目录 的关键词，英文,分隔：");
  } else {
    return false;
  }
  store.SetText(kKeywordPanelEdit, store.Text(keywordBoxName));
  return true;
}

void CloseKeywordPanel() {
  ControlStore& store = GetControlStore();
  store.SetVisible(kKeywordPanelGroup, false);
  const char* target = nullptr;
  const char* marker = nullptr;
  if (g_keywordPanelMode == kFoldersMode) {
    target = kDeleteFoldersKeywordsEdit;
    marker = kFoldersMarker;
  } else if (g_keywordPanelMode == kFilesMode) {
    target = kDeleteFilesKeywordsEdit;
    marker = kFilesMarker;
  } else {
    return;
  }
  if (store.Text(kKeywordPanelPrompt).find(marker) != std::string::npos) {
    store.SetText(target, store.Text(kKeywordPanelEdit));
  }
}

void StopRenameJob(std::int64_t bookingWaitMs) {
  ControlStore& store = GetControlStore();
  // A press while a stop is under way (the button's event can still be
  // queued) neither asks again nor holds up the stop's bound under a
  // question of its own.
  if (!RenameJobRuns(store) || s_renameStopping) {
    return;
  }
  // A task that still asks whether to go on is called off instead: its
  // question closes as No, and no second question stands beside it.
  if (DeclineRenameTaskStart()) {
    return;
  }
  // The question goes with the task: it closes as No when the task ends
  // while it is open, so nothing is left to stop after a Yes.
  const auto ended = [&store] { return !RenameJobRuns(store); };
  if (ShowWithdrawableMessageBox(kNotice, "确定停止？", 0, kBoxYesNo | kBoxIconQuestion, ended) !=
          kBoxResultYes ||
      !RenameJobRuns(store)) {
    return;
  }
  const StopUnderWay stopping(store);
  // The flag before the loop box: a countdown that sees the box unticked
  // then ends as stopped, on the stop's end line.
  g_renameStopRequested = true;
  store.SetChecked(kLoopBox, false);
  // Nothing new is sent; the rename, batch or delete under way is answered
  // and booked first, so that the logs hold every change the service made.
  StopRenameTaskRequests(bookingWaitMs);
  if (!store.Checked(kPrefetchBox)) {
    // The task's end ends the notice on its end line; a task that has ended
    // already left that to the stop.
    if (RenameTasksEnded()) {
      EndStatusNotice(kRenameStoppedText);
    }
    return;
  }
  // The run's threads stop at their next test of the flag. The cache is
  // ended once none of them uses it any more, and a new task may start only
  // once the task itself has ended too: a task stopped before its run opened
  // a cache would otherwise go on beside the next one.
  WaitPumpingMessages(kStopFirstWaitMs);
  store.SetEnabled(kStartRenameButton, false);
  CacheEndReport report = EndPrefetchCache();
  while (!report.threadsEnded || !RenameTasksEnded()) {
    WaitPumpingMessages(kStopPollMs);
    report = EndPrefetchCache();
  }
  store.SetEnabled(kStartRenameButton, true);
  ShowStatusText(kRenameStoppedText);
  EndStatusNotice(kRenameStoppedText);
  ShowTimedMessageBox("停止：", report.rollbackResult == 0 ? "停止成功" : "停止失败", 0,
                      kBoxIconInformation);
}
