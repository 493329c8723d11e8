#pragma once
// The two file operations of the archive job: making a remote folder and
// moving one file into a folder. Worker thread; every wait runs on the
// installed clock. Paths and names arrive UTF-8 and percent-encoded.

#include <atomic>
#include <cstdint>
#include <string>

#include "web/account_session.h"

// Raised by the program's end (the archive job has no stop button): no
// further folder or move is sent, and the move under way is answered and
// followed, polled faster, until g_archiveBoundPassed; then its transfer and
// polls end and it is booked in the "_未知状态_" log. Both are cleared when an
// archive job starts.
extern std::atomic<bool> g_archiveStopRequested;
extern std::atomic<bool> g_archiveBoundPassed;

// How long the archive waits for a service it cannot reach (every connection
// failing before its request goes out: refused, no route, no name, a failed
// certificate check) before it gives up and ends: a restart of the service or
// a short loss of the network is over well within it, and the user is still
// waiting for the job's box.
inline constexpr std::int64_t kArchiveOutageBoundMs = 3 * 60 * 1000;

// True once the calling thread has waited kArchiveOutageBoundMs for a service
// it cannot reach (ServiceUnreachableMs, web/service_wait_line.h: counted
// while the job holds its ServiceWaitLine). Nothing more is sent then.
bool ArchiveServiceLost();

// The reason a file that the archive left where it was is named with in
// "err.txt", and the box's first line, when the service could not be reached.
inline constexpr const char* kArchiveServiceLostReason = "无法连接服务器，归档已停止";

// Makes the remote folder `encodedFolder`, up to ten attempts 500 ms apart
// until the service confirms it; a connection that never reached the service
// (refused, no name) is no attempt, and is tried again after a short pause
// until the service answers, the job stops or ArchiveServiceLost. True when the last reply confirms
// a new folder: it holds `"errno":0` and `"isdir":1` (wherever the service puts them in the reply).
bool CreateRemoteFolder(const AccountSession& session, const std::string& encodedFolder);

// How a move ended: the file is in its folder, it is not, or nobody knows
// (booked in the user's "_未知状态_" log); kNotReached: the service could not
// be reached before ArchiveServiceLost and no send of the move went out, so
// the file is where it was (booked by the job).
enum class MoveOutcome { kMoved, kFailed, kUnknown, kNotReached };

// Moves the file `encodedSource` into `encodedTargetFolder` under the name
// `encodedName`: up to 20 passes, each a submission (up to ten quick sends
// until the reply is not empty) followed by up to 25 task polls a second
// apart that end with the task (done or failed; a poll refused before it went
// out is none of them and is sent again until ArchiveServiceLost), or, when the service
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
// kUnknown. A connection that failed before its request went out is no send
// of the ten: the outage is waited out until ArchiveServiceLost, which ends
// the move as kNotReached, or as kUnknown when a send of it may have acted.
// Moves of unknown outcome are written to the user's "_未知状态_"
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
