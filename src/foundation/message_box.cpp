/*
 * Shows the installed desktop's message boxes and keeps the status line in three layers: the kept
 * line of ShowStatusText, a passing line that stands over it until RestoreStatusText, and a stop
 * notice that hides both until EndStatusNotice. The layers live in one function-local
 * StatusLineState, and every status function holds g_statusLock while it reads or writes it.
 * WriteLine and KeepLine take no lock themselves, so they run only inside those locked callers.
 * The box functions hand their arguments straight to the desktop and touch no shared state.
 */
#include "foundation/message_box.h"

#include "foundation/shared_locks.h"
#include "platform/desktop.h"

#include <mutex>
#include <string>

namespace {
// The status bar panel that holds the status line; other writers use others.
constexpr int kStatusLinePanel = 1;

// What the status line holds besides its text; g_statusLock guards them.
struct StatusLineState {
  std::string text;        // the last line of ShowStatusText, or of ShowStatusNotice
  std::string utf16Bytes;  // its Unicode form when it was written so
  // True while a passing line covers the kept line; KeepLine and RestoreStatusText clear it.
  bool passingShown = false;
  bool notice = false;      // a stop's notice holds the line (ShowStatusNotice)
  bool keptBehind = false;  // `text` is a line written behind that notice
};

StatusLineState& LineState() {
  static StatusLineState state;
  return state;
}

// A non-empty text wins; only an empty text sends the UTF-16 form to the panel.
void WriteLine(std::string_view text, std::string_view utf16Bytes) {
  if (!text.empty())
    GetDesktop().SetStatusPanel(kStatusLinePanel, text);
  else
    GetDesktop().SetStatusPanelUtf16(kStatusLinePanel, utf16Bytes);
}

// Stores the UTF-16 form only when the text is empty, so a later rewrite picks the same form
// again. Resetting every flag means a new kept line also ends any passing line or notice.
void KeepLine(std::string_view text, std::string_view utf16Bytes) {
  StatusLineState& state = LineState();
  state.text = text;
  state.utf16Bytes = text.empty() ? std::string(utf16Bytes) : std::string();
  state.passingShown = false;
  state.notice = false;
  state.keptBehind = false;
  WriteLine(text, utf16Bytes);
}
}  // namespace

int ShowTimedMessageBox(std::string_view caption, std::string_view text, std::int64_t timeoutMs,
                        int type) {
  return GetDesktop().ShowMessageBox(caption, text, type, timeoutMs);
}

int ShowTimedMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes,
                             std::int64_t timeoutMs, int type) {
  return GetDesktop().ShowMessageBoxUtf16(caption, utf16Bytes, type, timeoutMs);
}

int ShowWithdrawableMessageBox(std::string_view caption, std::string_view text,
                               std::int64_t timeoutMs, int type, const StopCondition& withdrawn) {
  return GetDesktop().ShowWithdrawableMessageBox(caption, text, false, type, timeoutMs, withdrawn);
}

int ShowWithdrawableMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes,
                                    std::int64_t timeoutMs, int type,
                                    const StopCondition& withdrawn) {
  return GetDesktop().ShowWithdrawableMessageBox(caption, utf16Bytes, true, type, timeoutMs,
                                                 withdrawn);
}

void ShowStatusText(std::string_view text, std::string_view utf16Bytes) {
  std::lock_guard lock(g_statusLock);
  StatusLineState& state = LineState();
  // During a notice the line is stored but not written; keptBehind tells EndStatusNotice to show
  // it.
  if (state.notice) {
    state.text = text;
    state.utf16Bytes = text.empty() ? std::string(utf16Bytes) : std::string();
    state.keptBehind = true;
    return;
  }
  KeepLine(text, utf16Bytes);
}

void ShowPassingStatusText(std::string_view text) {
  std::lock_guard lock(g_statusLock);
  StatusLineState& state = LineState();
  // passingShown stays false here, so a later RestoreStatusText cannot write over the notice.
  if (state.notice) {
    return;
  }
  state.passingShown = true;
  WriteLine(text, {});
}

void RestoreStatusText() {
  std::lock_guard lock(g_statusLock);
  StatusLineState& state = LineState();
  // KeepLine clears passingShown, so a line kept after the passing one is not written a second
  // time.
  if (!state.passingShown) {
    return;
  }
  state.passingShown = false;
  WriteLine(state.text, state.utf16Bytes);
}

void ShowStatusNotice(std::string_view text) {
  std::lock_guard lock(g_statusLock);
  // KeepLine clears `notice`, so it is set afterwards. A second notice replaces the first and
  // drops any line kept behind it.
  KeepLine(text, {});
  LineState().notice = true;
}

void EndStatusNotice(std::string_view fallback) {
  std::lock_guard lock(g_statusLock);
  StatusLineState& state = LineState();
  if (!state.notice) {
    return;
  }
  if (state.keptBehind) {
    // Copies are taken first because KeepLine overwrites state.text and state.utf16Bytes, which
    // views passed from them would point into.
    const std::string text = state.text;
    const std::string utf16Bytes = state.utf16Bytes;
    KeepLine(text, utf16Bytes);
  } else {
    // No line arrived during the notice, so the fallback replaces it.
    KeepLine(fallback, {});
  }
}
