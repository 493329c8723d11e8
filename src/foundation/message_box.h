#pragma once
// The program's message box and status line, over the installed Desktop
// (platform/desktop.h; tests install a ScriptedDesktop).
//
// Box types: 64 notice, 48 warning, 16 error; questions add the Yes and No
// buttons (4): 36, 52, 20. Results: 6 Yes, 7 No, 1 OK, 32000 when the box
// closed itself after its time-out, 0 when it could not be shown.

#include <cstdint>
#include <string_view>

#include "platform/clock.h"

// Shows a box titled caption that closes itself after timeoutMs (0: waits for
// the user) and returns the button. Blocks only the calling thread; any thread
// may call it, and boxes from several threads can be open at once. Callers
// title notices "提示：".
int ShowTimedMessageBox(std::string_view caption, std::string_view text, std::int64_t timeoutMs,
                        int type);

// The same box with its text as UTF-16LE bytes, for texts that list remote
// names: every character of a name shows as the service holds it.
int ShowTimedMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes,
                             std::int64_t timeoutMs, int type);

// The same two boxes for a question that can lose its subject while it
// waits: once `withdrawn` holds (before the box opens or while it is open) the
// box closes as its window frame closes it and gives that answer (No for a
// question); Desktop::ShowWithdrawableMessageBox.
int ShowWithdrawableMessageBox(std::string_view caption, std::string_view text,
                               std::int64_t timeoutMs, int type, const StopCondition& withdrawn);
int ShowWithdrawableMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes,
                                    std::int64_t timeoutMs, int type,
                                    const StopCondition& withdrawn);

// Writes the status line (panel 1 of the status bar `状态条1`) under
// g_statusLock: the text when it is not empty, otherwise the UTF-16LE bytes
// (the form for a line holding characters code page 936 cannot show); both
// empty clear the line. Callers that build the line from shared counters hold
// g_counterLock around the call (counter lock first, then the status lock).
void ShowStatusText(std::string_view text, std::string_view utf16Bytes = {});

// A passing line: what a job waits for right now (the service). It stands
// over the line ShowStatusText wrote last, which RestoreStatusText brings
// back, and is not shown at all while a stop's notice stands. Any thread;
// takes g_statusLock.
void ShowPassingStatusText(std::string_view text);

// Writes the last line of ShowStatusText again when a passing line still
// stands over it; otherwise (nothing passing, or a line written since) does
// nothing. Any thread; takes g_statusLock.
void RestoreStatusText();

// The notice of a stop under way, which holds the line until the stop ends
// (EndStatusNotice): what ShowStatusText writes meanwhile (the job's own
// lines as it winds down) is kept behind it, not shown, and passing lines are
// not shown at all. Any thread; takes g_statusLock.
void ShowStatusNotice(std::string_view text);

// Ends the notice of ShowStatusNotice: the last line written behind it shows
// (the job's end line), or `fallback` when none was. Does nothing when no
// notice stands. Any thread; takes g_statusLock.
void EndStatusNotice(std::string_view fallback);
