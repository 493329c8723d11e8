// Every file operation against a scripted service whose every answer comes
// from the input: a send answered (done, an error per item, busy, a cookie
// error, a task), lost after the service acted or before, refused before it
// went out, a gateway's page; a task that runs, ends done, fails naming its
// items, naming none, naming an item without an error, or whose poll gets a
// page, a cookie error or nothing, or that is refused before it went out, once
// or for an outage of many polls; a stop at any request. After each run the
// job's ledger, the service's record and the counters must agree:
// - no item is booked failed (or as neither done nor failed) that the service
//   acted on, and none booked done that it did not act on;
// - every item is booked exactly once, or nowhere only when the service did
//   not act on it and no send of it may have acted;
// - nothing is sent for an item after its booking;
// - the service acted on no item twice (a second copy);
// - the counts of the job add up to the ledger's bookings;
// - an item the service did is never booked unknown because a poll was
//   refused: a task is given up only after its whole budget of polls that
//   reached the service;
// - only items sent are booked: a reply may also name paths no request of the
//   run carried (a look-alike of an item, another file), which are never
//   booked;
// - a job's item is booked only after a send of it reached the service: a
//   send refused before it went out is none of its attempts, however many
//   come in a row (an outage is waited out).
//
// Input: byte 0 chooses the operation and its options; every request then
// takes one byte (its low bits the answer, 0x80 a stop pressed before it),
// some answers one more, and every reply with an item list one more (whether
// and how it also names a path not sent). When the input runs out the stop is pressed, its
// bound passes and nothing more reaches the service.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/program_wide_objects.h"
#include "foundation/url_encoding.h"
#include "jobs/archive_requests.h"
#include "jobs/copy_job_state.h"
#include "jobs/copy_request.h"
#include "platform/control_store.h"
#include "support/fuzz_session.h"
#include "support/fuzz_support.h"
#include "web/delete_paths.h"
#include "web/http_request_internal.h"
#include "web/main_window_controls.h"
#include "web/remote_name_text.h"
#include "web/rename_batch.h"
#include "web/rename_counters.h"
#include "web/rename_item.h"
#include "web/rename_task_state.h"
#include "web/unanswered_sends.h"

namespace {

enum class Operation { kRename, kBatch, kDelete, kTreeDelete, kCopy, kArchive, kCount };

constexpr const char* kPage = "<html><head><title>502 Bad Gateway</title></head></html>";
constexpr const char* kCookieError = "{\"errno\":-6,\"request_id\":1}";
constexpr const char* kCopyDestination = "%2Fd";
// Errors the service may give an item it could act on (it says -9 only of an
// item that is gone, which NaturalError gives).
constexpr int kErrors[] = {-8, -30, -32, -7, 31066};

struct Item {
  std::string path;
  std::string to;  // the name after the operation, for a task's list
  std::string key;
  bool present = true;  // rename, delete, move: still at its path
  int copies = 0;       // copy: same-named items at the destination
  int acted = 0;        // times the service did the operation on it
  int reached = 0;      // sends of it that reached the service
};

struct Task {
  std::vector<size_t> items;
  bool keepBoth = false;
  std::string final;     // its last reply once it ended
  int reachedPolls = 0;  // polls the service answered (or lost the reply of)
  int outage = 0;        // polls still to be refused before they go out
};

struct Script {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  Operation operation = Operation::kRename;
  std::vector<Item> items;
  std::map<std::string, Task> tasks;
  int nextTask = 100;
  int sentAfterBooking = 0;
  int pollsAfterStop = 0;
  std::set<std::string> sentKeys;  // the keys of every item a request carried
};

Script s_script;

bool NextByte(uint8_t& byte) {
  if (s_script.at >= s_script.size) {
    return false;
  }
  byte = s_script.data[s_script.at++];
  return true;
}

uint8_t ByteOr(uint8_t fallback) {
  uint8_t byte = fallback;
  NextByte(byte);
  return byte;
}

void PressStop(bool bound) {
  g_renameStopRequested = 1;
  g_copyStopRequested = true;
  g_archiveStopRequested = true;
  if (bound) {
    g_renameStopBoundPassed = true;
    g_copyStopBoundPassed = true;
    g_archiveBoundPassed = true;
  }
}

bool Copying() {
  return s_script.operation == Operation::kCopy;
}

// The service's error for an item it cannot act on.
int NaturalError(const Item& item, bool keepBoth) {
  if (Copying()) {
    return item.copies > 0 && !keepBoth ? -30 : 0;
  }
  return item.present ? 0 : -9;
}

// Does the operation on the item when it can; its error otherwise.
int Act(Item& item, bool keepBoth) {
  const int error = NaturalError(item, keepBoth);
  if (error != 0) {
    return error;
  }
  if (Copying()) {
    ++item.copies;
  } else {
    item.present = false;
  }
  ++item.acted;
  return 0;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The items a request's form body carries, and whether it keeps both copies.
std::vector<size_t> ItemsOf(const HttpRequestArgs& args, bool& keepBoth) {
  const std::string body = PercentDecode(args.body, false);
  keepBoth = body.find("newcopy") != std::string::npos;
  std::vector<size_t> carried;
  for (size_t i = 0; i < s_script.items.size(); ++i) {
    if (body.find(Quoted(s_script.items[i].path)) != std::string::npos) {
      carried.push_back(i);
    }
  }
  return carried;
}

std::string Entry(const char* errorKey, int code, const Item& item, const char* pathKey) {
  std::string entry = "{";
  if (code != 0) {
    entry += Quoted(errorKey) + ":" + std::to_string(code) + ",";
  }
  return entry + Quoted(pathKey) + ":" + Quoted(item.path) + ",\"to\":" + Quoted(item.to) + "}";
}

// A synchronous answer naming each item with its code.
std::string SyncAnswer(const std::vector<size_t>& carried, const std::vector<int>& codes) {
  bool allDone = !Copying();
  std::string info;
  for (size_t k = 0; k < carried.size(); ++k) {
    allDone = allDone && codes[k] == 0;
    info += (k == 0 ? "" : ",") + std::string("{\"errno\":") + std::to_string(codes[k]) +
            ",\"path\":" + Quoted(s_script.items[carried[k]].path) + "}";
  }
  return std::string("{\"errno\":") + (allDone ? "0" : "12") + ",\"info\":[" + info +
         "],\"request_id\":1}";
}

std::string TaskReply(const std::string& rest) {
  return "{\"errno\":0,\"request_id\":1," + rest + "}";
}

// Refused polls: one, or the first of an outage of many (the next byte
// says how many more) that the task's next polls meet; a running task may
// end meanwhile (0x40), so that the poll after the outage finds it done.
std::string StartRefusedPolls(Task& task, uint8_t byte, int& status) {
  if ((byte & 0x3F) % 10 == 9) {
    task.outage = 2 * ByteOr(0);
    if ((byte & 0x40) != 0 && task.final.empty()) {
      std::string list;
      for (size_t i : task.items) {
        const int code = Act(s_script.items[i], task.keepBoth);
        list += (list.empty() ? "" : ",") + Entry("error_code", code, s_script.items[i], "from");
      }
      task.final = TaskReply("\"task_errno\":4,\"status\":\"failed\",\"list\":[" + list + "]");
    }
  }
  status = kHttpReplyNotSent;
  return {};
}

// A poll of a task during an outage: refused before it went out.
bool RefusePoll(Task& task, int& status) {
  if (task.outage <= 0) {
    return false;
  }
  --task.outage;
  status = kHttpReplyNotSent;
  return true;
}

// The polls of its tasks that reached the service a routine may give up
// after: none of them before.
int PollBudget() {
  switch (s_script.operation) {
    case Operation::kBatch:
      return 240;
    case Operation::kCopy:
      return 300;
    case Operation::kArchive:
      return 25;
    default:
      return 200;
  }
}

// A poll of a task: the next byte says how it stands.
std::string AnswerPoll(const std::string& url, int& status) {
  const size_t at = url.find("taskid=");
  const std::string id =
      at == std::string::npos ? "" : url.substr(at + 7, url.find('&', at) - at - 7);
  auto found = s_script.tasks.find(id);
  if (found == s_script.tasks.end()) {
    return "{\"errno\":-1,\"request_id\":1}";
  }
  // After a stop the polls come faster and without a count until the stop's
  // bound passes: here after a few of them.
  if ((g_renameStopRequested || g_copyStopRequested || g_archiveStopRequested) &&
      ++s_script.pollsAfterStop > 20) {
    PressStop(true);
  }
  Task& task = found->second;
  if (RefusePoll(task, status)) {
    return {};
  }
  if (!task.final.empty()) {
    ++task.reachedPolls;
    return task.final;
  }
  uint8_t byte = 0;
  if (!NextByte(byte)) {
    PressStop(true);
    status = kHttpReplyNotSent;
    return {};
  }
  if (byte & 0x80) {
    PressStop(false);
  }
  if ((byte & 0x3F) % 10 >= 8) {
    return StartRefusedPolls(task, byte, status);
  }
  ++task.reachedPolls;
  const bool acts = (byte & 0x40) != 0;
  std::string list;
  const auto listEntry = [&](size_t i, int code) {
    list += (list.empty() ? "" : ",") + Entry("error_code", code, s_script.items[i], "from");
  };
  switch ((byte & 0x3F) % 10) {
    case 0:
      return TaskReply("\"task_errno\":0,\"status\":\"running\",\"progress\":50");
    case 1: {  // ends: done where it could act, failed naming the others
      int taskErrno = 0;
      for (size_t i : task.items) {
        const int code = Act(s_script.items[i], task.keepBoth);
        if (code != 0) {
          taskErrno = Copying() && code == -30 ? -30 : (taskErrno == 0 ? 4 : taskErrno);
          listEntry(i, code);
        }
      }
      if (taskErrno == 0) {
        for (size_t i : task.items) {
          listEntry(i, 0);
        }
        return task.final =
                   TaskReply("\"task_errno\":0,\"status\":\"success\",\"list\":[" + list + "]");
      }
      return task.final = TaskReply("\"task_errno\":" + std::to_string(taskErrno) +
                                    ",\"status\":\"failed\",\"list\":[" + list + "]");
    }
    case 2: {  // fails naming items with an error; it may have done others
      int taskErrno = 4;
      for (size_t i : task.items) {
        int code = NaturalError(s_script.items[i], task.keepBoth);
        if (code == 0) {
          const uint8_t pick = ByteOr(0);
          if ((pick & 0x80) != 0) {
            Act(s_script.items[i], task.keepBoth);
            if ((pick & 0x40) != 0) {
              listEntry(i, 0);  // done, named without an error
            }
            continue;  // done, or not named at all
          }
          code = kErrors[(pick & 0x3F) % std::size(kErrors)];
        }
        taskErrno = Copying() && code == -30 ? -30 : taskErrno;
        listEntry(i, code);
      }
      return task.final = TaskReply("\"task_errno\":" + std::to_string(taskErrno) +
                                    ",\"status\":\"failed\",\"list\":[" + list + "]");
    }
    case 3: {  // fails naming no item; may have acted on every one
      if (acts) {
        for (size_t i : task.items) {
          Act(s_script.items[i], task.keepBoth);
        }
      }
      const uint8_t form = ByteOr(0);
      return task.final = TaskReply(std::string("\"task_errno\":") + ((form & 1) ? "-30" : "4") +
                                    ",\"status\":\"failed\"" + ((form & 2) ? ",\"list\":[]" : ""));
    }
    case 4: {  // fails, naming the items it did without an error
      for (size_t i : task.items) {
        const int code = Act(s_script.items[i], task.keepBoth);
        listEntry(i, code);
      }
      return task.final =
                 TaskReply("\"task_errno\":4,\"status\":\"failed\",\"list\":[" + list + "]");
    }
    case 5:
    case 6:  // a page or a cookie error: the task runs on, and may act
      if (acts) {
        for (size_t i : task.items) {
          Act(s_script.items[i], task.keepBoth);
        }
        task.final = TaskReply("\"task_errno\":0,\"status\":\"success\",\"list\":[]");
      }
      return (byte & 0x3F) % 10 == 5 ? kPage : kCookieError;
    default:
      status = 0;
      return {};
  }
}

// A file operation: the next byte says how the service answers it.
std::string AnswerOperation(const HttpRequestArgs& args, int& status) {
  bool keepBoth = false;
  const std::vector<size_t> carried = ItemsOf(args, keepBoth);
  if (SendLedger* ledger = CurrentSendLedger()) {
    for (size_t i : carried) {
      s_script.sentAfterBooking += ledger->IsBooked(s_script.items[i].key) ? 1 : 0;
    }
  }
  uint8_t byte = 0;
  if (!NextByte(byte)) {
    PressStop(true);
    status = kHttpReplyNotSent;
    return {};
  }
  if (byte & 0x80) {
    PressStop(false);
  }
  const auto actOnAll = [&] {
    std::vector<int> codes;
    for (size_t i : carried) {
      codes.push_back(Act(s_script.items[i], keepBoth));
    }
    return codes;
  };
  const bool acts = (byte & 0x40) != 0;
  const int answer = (byte & 0x3F) % 12;
  if (answer != 3) {
    for (size_t i : carried) {
      ++s_script.items[i].reached;
    }
  }
  switch (answer) {
    case 0:
      return SyncAnswer(carried, actOnAll());
    case 1:  // acted, the reply lost
      actOnAll();
      status = 0;
      return {};
    case 2:  // lost on the way: not acted
      status = 0;
      return {};
    case 3:  // refused before anything went out
      status = kHttpReplyNotSent;
      return {};
    case 4:
      return "{\"errno\":111,\"request_id\":1}";
    case 5: {  // busy for the first item, the others answered
      std::vector<int> codes;
      for (size_t k = 0; k < carried.size(); ++k) {
        codes.push_back(k == 0 ? 111 : Act(s_script.items[carried[k]], keepBoth));
      }
      return SyncAnswer(carried, codes);
    }
    case 6: {  // a task taken on
      const std::string id = std::to_string(s_script.nextTask++);
      s_script.tasks[id] = {carried, keepBoth, {}};
      if (s_script.operation == Operation::kTreeDelete) {
        actOnAll();  // nobody follows the tree's task: it runs to its end
      }
      return "{\"errno\":0,\"info\":[],\"request_id\":1,\"taskid\":" + id + "}";
    }
    case 7:
      if (acts) {
        actOnAll();
      }
      return kPage;
    case 8:
      return kCookieError;
    case 9: {  // an error for each item, nothing done
      std::vector<int> codes;
      for (size_t i : carried) {
        const int natural = NaturalError(s_script.items[i], keepBoth);
        codes.push_back(natural != 0 ? natural : kErrors[ByteOr(0) % std::size(kErrors)]);
      }
      return SyncAnswer(carried, codes);
    }
    case 10: {  // accepted without a list: done for what takes it so
      const Operation operation = s_script.operation;
      if (operation == Operation::kDelete || operation == Operation::kTreeDelete ||
          operation == Operation::kArchive || (operation == Operation::kCopy && keepBoth)) {
        actOnAll();
      }
      return "{\"errno\":0,\"info\":[],\"request_id\":1}";
    }
    default:
      return "{\"errno\":132,\"info\":[],\"request_id\":1}";
  }
}

// ---- Replies that name paths not sent ----

// Paths no request of any operation sends: look-alikes of the items (another
// case, a longer name, a path below one) and another file.
constexpr const char* kStrangers[] = {"/d/a.TXT", "/d/a.txt.bak", "/a/X.txt", "/arc/a.txt/b",
                                      "/d/zz.txt"};

void NoteSentItems(const HttpRequestArgs& args) {
  bool keepBoth = false;
  for (size_t i : ItemsOf(args, keepBoth)) {
    s_script.sentKeys.insert(s_script.items[i].key);
  }
}

// The entry a reply's list gives a path not sent: done, or with an error.
std::string StrangerEntry(bool taskList, const char* path, int code) {
  if (!taskList) {
    return "{\"errno\":" + std::to_string(code) + ",\"path\":" + Quoted(path) + "}";
  }
  return std::string("{") + (code != 0 ? "\"error_code\":" + std::to_string(code) + "," : "") +
         "\"from\":" + Quoted(path) + ",\"to\":" + Quoted(std::string(path) + "2") + "}";
}

// A reply whose item list (a task's `list`, a synchronous `info`) may also
// name a path not sent, before or after the entries for the items; the next
// byte says whether, which path, with what code, and where. A failed task's
// empty list may gain the entry too: a failed task that names only other
// paths says nothing of the items sent.
std::string WithStrangers(std::string reply) {
  const bool taskList = reply.find("\"list\":[") != std::string::npos;
  const size_t open = reply.find(taskList ? "\"list\":[" : "\"info\":[");
  if (open == std::string::npos) {
    return reply;
  }
  const size_t first = open + 8;  // past the list's "["
  const bool empty = reply.compare(first, 1, "]") == 0;
  if (empty && !(taskList && reply.find("\"status\":\"failed\"") != std::string::npos)) {
    return reply;
  }
  const uint8_t byte = ByteOr(0);
  if ((byte & 0x01) == 0) {
    return reply;
  }
  const char* path = kStrangers[(byte >> 1) % std::size(kStrangers)];
  const int code = (byte & 0x40) ? kErrors[(byte >> 4) % std::size(kErrors)] : 0;
  const std::string entry = StrangerEntry(taskList, path, code);
  if (empty) {
    return reply.insert(first, entry);
  }
  if (byte & 0x80) {
    return reply.insert(reply.find(']', first), "," + entry);
  }
  return reply.insert(first, entry + ",");
}

// ---- The scripted service ----

std::string Serve(const std::string& url, const HttpRequestArgs& args, int& status) {
  status = 200;
  if (url.find("/share/taskquery") != std::string::npos) {
    return WithStrangers(AnswerPoll(url, status));
  }
  if (url.find("/api/filemanager") != std::string::npos) {
    NoteSentItems(args);
    return WithStrangers(AnswerOperation(args, status));
  }
  return "{\"errno\":-1,\"request_id\":1}";
}

void Check(bool holds, const char* what, const std::string& detail = std::string()) {
  if (!holds) {
    FuzzMismatch(what, "holds", detail);
  }
}

const char* BookingName(Booking booking) {
  switch (booking) {
    case Booking::kOpen:
      return "open";
    case Booking::kDone:
      return "done";
    case Booking::kFailed:
      return "failed";
    case Booking::kUnknown:
      return "unknown";
    case Booking::kOther:
      return "other";
  }
  return "?";
}

void CheckItems(const SendLedger& ledger) {
  for (const Item& item : s_script.items) {
    const Booking booked = ledger.BookingOf(item.key);
    const std::string detail = item.path + " booked " + BookingName(booked) + ", acted " +
                               std::to_string(item.acted) +
                               (ledger.MayHaveActed(item.key) ? ", may have acted" : "");
    Check(item.acted <= 1, "the service acted on no item twice", detail);
    Check(!(booked == Booking::kFailed || booked == Booking::kOther) || item.acted == 0,
          "no item the service acted on is booked failed", detail);
    Check(booked != Booking::kDone || item.acted > 0, "an item booked done was acted on", detail);
    Check(booked != Booking::kOpen || (item.acted == 0 && !ledger.MayHaveActed(item.key)),
          "an item is left unbooked only when nothing of it may have acted", detail);
    // The tree menu's delete is one request, not a job's; the archive ends
    // at its bound for an outage.
    const Operation operation = s_script.operation;
    Check(booked == Booking::kOpen || item.reached > 0 || operation == Operation::kTreeDelete ||
              operation == Operation::kArchive,
          "a job's item is booked only after a send of it reached the service", detail);
  }
  Check(ledger.RefusedBookings() == 0, "no item is booked twice");
  Check(ledger.SendsAfterBooking() == 0 && s_script.sentAfterBooking == 0,
        "nothing is sent for an item after its booking");
}

// A task given up while it ran leaves its items of unknown outcome: only
// after the budget of polls that reached the service, whatever refused polls
// came between them.
void CheckPollsCounted(SendLedger& ledger) {
  for (const Item& item : s_script.items) {
    if (ledger.Sends(item.key).Cause() != ActedCause::kTaskGivenUp) {
      continue;
    }
    int mostPolls = 0;
    for (const auto& [id, task] : s_script.tasks) {
      for (size_t i : task.items) {
        if (s_script.items[i].key == item.key) {
          mostPolls = std::max(mostPolls, task.reachedPolls);
        }
      }
    }
    Check(mostPolls >= PollBudget(),
          "an item the service did is never booked unknown because a poll was refused",
          item.path + ": given up after " + std::to_string(mostPolls) + " polls that reached it");
  }
}

void CheckCounts(const SendLedger& ledger, Operation operation, int outcome) {
  const std::string counts = "done " + std::to_string(ledger.Count(Booking::kDone)) + " failed " +
                             std::to_string(ledger.Count(Booking::kFailed)) + " unknown " +
                             std::to_string(ledger.Count(Booking::kUnknown)) + " other " +
                             std::to_string(ledger.Count(Booking::kOther));
  switch (operation) {
    case Operation::kRename:
    case Operation::kBatch:
      Check(g_renamedCount == ledger.Count(Booking::kDone) &&
                g_renameFailedCount == ledger.Count(Booking::kFailed) &&
                g_unknownStateCount == ledger.Count(Booking::kUnknown) &&
                g_waitCount + g_unchangedCount + g_skippedCount == ledger.Count(Booking::kOther),
            "the rename counts are the ledger's", counts);
      break;
    case Operation::kDelete:
      Check(g_deletedCount == ledger.Count(Booking::kDone) &&
                g_deleteFailedCount == ledger.Count(Booking::kFailed) &&
                g_unknownStateCount == ledger.Count(Booking::kUnknown),
            "the delete counts are the ledger's", counts);
      break;
    case Operation::kCopy: {
      const int total =
          g_copiedCount + g_copyFailedCount + g_copySameNameCount + g_copyUnknownCount;
      const bool anyBooked = !ledger.Bookings().empty();
      Check(total == (anyBooked ? 1 : 0), "the folder's copy is counted once when booked", counts);
      Check(ledger.Count(Booking::kUnknown) == 0 || g_copyUnknownCount == total,
            "a folder with a copy of unknown outcome counts as unknown", counts);
      break;
    }
    case Operation::kArchive: {
      const Booking booked = ledger.BookingOf(s_script.items[0].key);
      const auto move = static_cast<MoveOutcome>(outcome);
      Check((move == MoveOutcome::kMoved) == (booked == Booking::kDone) &&
                (move == MoveOutcome::kUnknown) == (booked == Booking::kUnknown),
            "the move's outcome is the ledger's", BookingName(booked));
      break;
    }
    case Operation::kTreeDelete: {
      const Booking booked = ledger.BookingOf(s_script.items[0].key);
      const auto shown = static_cast<TreeDeleteOutcome>(outcome);
      Check((shown == TreeDeleteOutcome::kUnknown) == (booked == Booking::kUnknown) &&
                (shown == TreeDeleteOutcome::kDeleted) == (booked == Booking::kDone),
            "the tree's box is the ledger's", BookingName(booked));
      break;
    }
    case Operation::kCount:
      break;
  }
}

// A reply's entry for a path not sent answers for nothing sent.
void CheckOnlySentBooked(const SendLedger& ledger) {
  for (const auto& [key, booking] : ledger.Bookings()) {
    Check(s_script.sentKeys.count(key) != 0, "only items sent are booked",
          RemoteNameFromUtf16(key) + " booked " + BookingName(booking));
  }
}

Item MakeItem(const std::string& path, const std::string& to, const std::string& keyTail = {}) {
  Item item;
  item.path = path;
  item.to = to;
  item.key = JsonEncodedNameUnits(EncodeRemoteJsonText(path, false)) + keyTail;
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzEnvironment();
  if (size < 1) {
    return 0;
  }
  SetHttpReplySourceForTesting(&Serve);
  ServeFuzzReplies({});  // clears the stop flags
  ZeroRenameCounters();
  ZeroCopyJobState();
  g_archiveStopRequested = false;
  g_archiveBoundPassed = false;
  s_script = Script{};
  s_script.data = data;
  s_script.size = size;
  s_script.at = 1;
  const uint8_t options = data[0];
  const auto operation =
      static_cast<Operation>((options & 0x0F) % static_cast<int>(Operation::kCount));
  s_script.operation = operation;
  const bool two = (options & 0x10) != 0;
  ControlStore& store = GetControlStore();
  store.SetChecked(kRenameSyncRadio, (options & 0x20) != 0);
  store.SetChecked(kRenameAsyncRadio, (options & 0x20) == 0);
  store.SetChecked(kCopyKeepBothBox, (options & 0x40) != 0);

  int outcome = 0;
  {
    LedgerScope scope;
    switch (operation) {
      case Operation::kRename: {
        s_script.items = {MakeItem("/d/a.txt", "/d/A.txt")};
        std::string path = "/d/a.txt";
        std::string name = "A.txt";
        RenameRemoteItem(FuzzSession(), path, name, false, "7");
        break;
      }
      case Operation::kBatch:
        s_script.items = {MakeItem("/d/a.txt", "/d/A.txt"), MakeItem("/d/b.txt", "/d/B.txt")};
        SubmitRenameBatch(FuzzSession(), MakeRenameBatchItem("7", "/d/a.txt", "A.txt") +
                                             MakeRenameBatchItem("8", "/d/b.txt", "B.txt"));
        break;
      case Operation::kDelete:
        s_script.items = {MakeItem("/d/a.txt", "")};
        if (two) {
          s_script.items.push_back(MakeItem("/d/b.txt", ""));
        }
        DeleteRemotePaths(FuzzSession(),
                          two ? std::vector<std::string>{EncodeRemoteJsonText("/d/a.txt", false),
                                                         EncodeRemoteJsonText("/d/b.txt", false)}
                              : std::vector<std::string>{EncodeRemoteJsonText("/d/a.txt", false)});
        break;
      case Operation::kTreeDelete: {
        s_script.items = {MakeItem("/d/a.txt", "")};
        std::string reply;
        outcome = static_cast<int>(SendTreeDelete(FuzzSession(), "/d/a.txt", reply));
        break;
      }
      case Operation::kCopy: {
        const std::string tail = std::string("\n\0", 2) + kCopyDestination;
        s_script.items = {MakeItem("/a/x.txt", "/d/x.txt", tail)};
        g_copySources = {"/a/x.txt"};
        if (two) {
          s_script.items.push_back(MakeItem("/a/y.txt", "/d/y.txt", tail));
          g_copySources.push_back("/a/y.txt");
        }
        // A same-named file already at the destination.
        if (options & 0x80) {
          s_script.items[0].copies = 1;
        }
        // As the job does: the repeat in the same ledger.
        if (CopyResultAsksRepeat(CopyIntoFolder(FuzzSession(), kCopyDestination, "fuzz", 0))) {
          CopyIntoFolder(FuzzSession(), kCopyDestination, "fuzz", 1);
        }
        break;
      }
      case Operation::kArchive:
        s_script.items = {MakeItem("/arc/a.txt", "/arc/a/a.txt")};
        outcome = static_cast<int>(
            MoveRemoteFile(FuzzSession(), "%2Farc%2Fa.txt", "%2Farc%2Fa", "a.txt", "fuzz"));
        break;
      case Operation::kCount:
        break;
    }
    CheckItems(scope.Ledger());
    CheckPollsCounted(scope.Ledger());
    CheckCounts(scope.Ledger(), operation, outcome);
    CheckOnlySentBooked(scope.Ledger());
  }
  return 0;
}
