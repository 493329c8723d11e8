#pragma once
// Deletion of remote paths of the working account in one asynchronous
// /api/filemanager request (opera=delete), with retries while the service
// reports another task running on any path its answer lists, or refuses the
// whole request as busy; the paths such
// an answer gives as deleted are booked at once and not sent again. A reply
// with a task id is only the service taking the delete on: its task is polled (as a
// rename's is) and the outcome it reports is booked, path by path when a
// failed task lists its items or a synchronous answer lists every path. After
// a send that went out without a reply, a path the next answer names missing
// is booked deleted: the unanswered send may have deleted it, and the path is
// gone either way (a connection that failed before the request went out is
// no such send, and no attempt: the delete waits such an outage out, showing
// the wait, until the service answers or the stop; its task's polls count the
// same way). A delete that may have acted (ItemSends, web/unanswered_sends.h:
// also a reply that is not the service's, such as a gateway's page, which is
// sent again) and then ends without a decided answer (sends run out, busy, its
// task given up, failed naming no path, or left when a poll gets something
// else than the task, a stop), or with an error for a path (a cookie error
// included), books those paths of unknown outcome, never failed. Each path is
// booked once through the job's ledger (SendLedger) and gets one result-log
// entry; the delete counters rise.
// Runs on the calling job thread.

#include <string>
#include <vector>

#include "web/account_session.h"

// `encodedPaths`: each already encoded by the caller, exactly once, from its
// own notation (EncodeRemoteJsonText(path, false), web/remote_name_text.h). An empty list does
// nothing. After the rename task's stop flag nothing more is sent; a delete already sent is
// followed to its end and booked, or, once g_renameStopBoundPassed, its paths are booked in the
// "_未知状态_" log. The first form deletes with the working account; the second with `session`
// (cookies, bdstoken, and its user's result logs).
void DeleteRemotePaths(const std::vector<std::string>& encodedPaths);
void DeleteRemotePaths(const AccountSession& session, const std::vector<std::string>& encodedPaths);

// Internal: the form body "filelist=%5B" + quoted paths joined by "%2C" + "%5D"
// (the double quotes are not encoded).
std::string BuildDeleteBody(const std::vector<std::string>& encodedPaths);

// The maker's tutorial on the service's identity check, named in the failure
// reason of a delete refused for it.
std::string IdentityCheckTutorialUrl();

// Another task is running on one of the paths: an item of the synchronous
// reply's `info` list, wherever it stands, answers 111 for a named path. The
// one busy test of every delete request.
bool BusyOnAPath(const std::string& reply);

// How the remote tree's delete of one item ended.
enum class TreeDeleteOutcome {
  kUnknown,        // sent without an answer, or answered by a page that is not the service's
  kBusy,           // another delete task runs on the path
  kDeleted,        // the service took the delete on
  kIdentityCheck,  // refused until the user passes the identity check
  kFailed,         // any other answer: `reply` says why
};

// The tree's delete: one send of `utf8Path` (UTF-8, as the tree holds it),
// no retry, booked once in the job's ledger (web/unanswered_sends.h). A send
// that may have acted is never told as failed. `reply` is the reply.
TreeDeleteOutcome SendTreeDelete(const AccountSession& session, const std::string& utf8Path,
                                 std::string& reply);

// Its form body: "filelist=" + the percent-encoded one-item JSON list.
std::string BuildTreeDeleteBody(const std::string& utf8Path);
