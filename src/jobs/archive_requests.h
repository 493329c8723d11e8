#pragma once
// The two file operations of the archive job: making a remote folder and
// moving one file into a folder. Worker thread; every wait runs on the
// installed clock. Paths and names arrive UTF-8 and percent-encoded.

#include <atomic>
#include <string>

#include "web/account_session.h"

// Raised by the program's end (the archive job has no stop button): no
// further folder or move is sent, and the move under way is answered and
// followed, polled faster, until g_archiveBoundPassed; then its transfer and
// polls end and it is booked in the "_未知状态_" log. Both are cleared when an
// archive job starts.
extern std::atomic<bool> g_archiveStopRequested;
extern std::atomic<bool> g_archiveBoundPassed;

// Makes the remote folder `encodedFolder`, up to ten attempts 500 ms apart
// until the service confirms it; a connection that never reached the service
// (refused, no name) is no attempt, and is tried again after a short pause
// until the service answers or the job stops. True when the last reply confirms a new
// folder: it holds `"errno":0` and `"isdir":1` (wherever the service puts
// them in the reply).
bool CreateRemoteFolder(const AccountSession& session, const std::string& encodedFolder);

// How a move ended: the file is in its folder, it is not, or nobody knows
// (booked in the user's "_未知状态_" log).
enum class MoveOutcome { kMoved, kFailed, kUnknown };

// Moves the file `encodedSource` into `encodedTargetFolder` under the name
// `encodedName`: up to 20 passes, each a submission (up to ten quick sends
// until the reply is not empty) followed by up to 25 task polls a second
// apart that end with the task (done or failed), or, when the service
// answers busy, a 15-second wait. kMoved when the service reports the move
// done. A reply that names the file missing ends the passes: after a send
// that went out without an answer (or a task left running) that send may
// have moved it, so the move is of unknown outcome; otherwise it failed. A
// move that may have acted (ItemSends, web/unanswered_sends.h: also a task
// failed naming no item) is of unknown outcome however its passes end.
// A task whose poll gets something else than the task's state (a page, or a
// cookie error: the cookies are no longer valid) was taken on and may still
// move the file: of unknown outcome. A failed task whose list names the file
// without an error moved it. The move is booked once through the job's
// ledger (SendLedger). kFailed after the last pass or on a missing file,
// after the failure line has been appended to "err.txt". After g_archiveStopRequested kFailed without that line: nothing
// more is sent, and a move sent without an answer by g_archiveBoundPassed is
// kUnknown. Moves of unknown outcome are written to the user's "_未知状态_"
// log of `logStamp` (the job's start, so that one run keeps one log; empty:
// stamped when written).
MoveOutcome MoveRemoteFile(const AccountSession& session, const std::string& encodedSource,
                           const std::string& encodedTargetFolder, const std::string& encodedName,
                           const std::string& logStamp = std::string());

// The move's request body ("filelist=" + the encoded one-item list, each part
// a JSON string of exactly the name it encodes, an unpaired surrogate in its
// three-byte form as its \u escape).
std::string BuildMoveBody(const std::string& encodedSource, const std::string& encodedTargetFolder,
                          const std::string& encodedName);
