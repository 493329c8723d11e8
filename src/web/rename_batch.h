#pragma once
// Batch rename: up to 100 renames of the working account in one
// /api/filemanager request, the task that the service starts for it followed
// to the end, and every item of the batch booked (counter and result-log
// entry). Runs on the rename task's thread and blocks it until the batch is
// booked; waits run on the installed clock.

#include <string>

#include "web/account_session.h"

// `items`: the batch as the apply phase builds it, per item
// "%7B%22id%22%3A" + fs_id + "%2C%22path%22%3A%22" + encoded path +
// "%22%2C%22newname%22%3A%22" + encoded new name + "%22%7D%2C". Callers pass
// `resubmit` false; an undecided batch is submitted once more with true, and
// an undecided resubmission books every item as of unknown state. Nothing is
// sent for a text without items. After the stop flag nothing more is sent
// (no resubmission either: an undecided batch is then booked of unknown
// state); a batch already sent is followed to its end and booked, or, once
// g_renameStopBoundPassed, every item is booked of unknown state. An item
// that an answer names missing (-9) after a send without a reply, or after an
// undecided submission of the same items, is booked of unknown state too: the
// earlier send may have renamed it, and so is one named with any other error
// after such a send. A task that fails naming no item, or a stop after a send
// that may have acted, books every item of unknown state (ItemSends,
// web/unanswered_sends.h), never failed, never left out. A busy answer that
// names items renamed books them at once and sends only the others again.
// Every item is booked once through the job's ledger (SendLedger).
// The first form submits with the working account; the second with `session`
// (cookies, bdstoken, and its user's result logs).
void SubmitRenameBatch(const std::string& items, bool resubmit = false);
void SubmitRenameBatch(const AccountSession& session, const std::string& items,
                       bool resubmit = false);

// One item of `items` for the item `fsId` at `path` renamed to `newName`
// (each plain text or backslash-u notation): the path and the name encoded
// exactly once, as the single rename sends them (the path exactly as listed).
std::string MakeRenameBatchItem(const std::string& fsId, const std::string& path,
                                const std::string& newName);

// Internal: the form body ("filelist=%5B" + items + "%5D", the comma after the
// last item dropped; a name's own encoded ",]" stays as it is).
std::string BuildBatchBody(const std::string& items);
