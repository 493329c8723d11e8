// The file manager of the service model: rename, delete, copy, move (one
// request carries a JSON list of items, each done independently and in order)
// and folder creation. Runs under the model's lock.

#include <algorithm>

#include "fakeservice/json_text.h"
#include "fakeservice/service_model.h"

namespace {

struct ItemResult {
  int itemErrno = 0;
  std::string from;  // the path as submitted
  std::string to;
};

// A normalised root yields "/x" rather than "//x"; "/a" with "x" yields "/a/x".
std::string JoinPath(const std::string& dir, const std::string& name) {
  const std::string folder = RemoteTree::Normalise(dir);
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/a/b" gives "/a". For "/a" the only slash is at index 0, so the parent is "/".
std::string ParentOf(const std::string& path) {
  const std::string normal = RemoteTree::Normalise(path);
  const size_t slash = normal.rfind('/');
  return slash == 0 ? "/" : normal.substr(0, slash);
}

// An unchanged item counts as success, not as failure.
bool Failed(const ItemResult& result) {
  return result.itemErrno != kErrnoOk && result.itemErrno != kResultUnchanged;
}

// A single unchanged item gets the unchanged reply. Otherwise, any failed item makes the reply a
// per-item list, with 0 for each item that succeeded; with no failures, a plain success reply
// lists the submitted paths.
FakeReply SyncOutcome(const std::vector<ItemResult>& results) {
  if (results.size() == 1 && results[0].itemErrno == kResultUnchanged) {
    return FakeReply::Json(UnchangedReply());
  }
  std::vector<std::pair<int, std::string>> items;
  std::vector<std::string> paths;
  for (const ItemResult& result : results) {
    items.emplace_back(Failed(result) ? result.itemErrno : 0, result.from);
    paths.push_back(result.from);
  }
  const bool anyFailed = std::any_of(results.begin(), results.end(), Failed);
  return FakeReply::Json(anyFailed ? ItemsReply(items) : SyncReply(paths));
}

std::vector<TaskEntry> Entries(const std::vector<ItemResult>& results) {
  std::vector<TaskEntry> entries;
  for (const ItemResult& result : results) {
    entries.push_back({Failed(result) ? result.itemErrno : 0, result.from, result.to});
  }
  return entries;
}

// Only a filelist form field that parses as a JSON array is accepted; a missing field, invalid
// JSON or any other JSON kind gives nullopt.
std::optional<JsonValue> FileList(const RecordedRequest& request) {
  const std::optional<std::string> text = request.FormValue("filelist");
  std::optional<JsonValue> list = text ? ParseJson(*text) : std::nullopt;
  if (!list || list->kind != JsonValue::Kind::kArray) {
    return std::nullopt;
  }
  return list;
}

// The reply to a file list the service cannot read.
constexpr int kErrnoParameter = 2;

// The service is busy with an earlier task of the account.
bool IsBusyErrno(int itemErrno) {
  return itemErrno == 111 || itemErrno == 31034;
}

// The source paths of a file list: the "path" of each object item, or the
// item itself when it is a string (the delete list).
std::vector<std::string> SubmittedPaths(const JsonValue& list) {
  std::vector<std::string> paths;
  for (const JsonValue& item : list.items) {
    // An object item without "path" contributes an empty path.
    paths.push_back(item.kind == JsonValue::Kind::kString ? item.text
                                                          : item.String("path").value_or(""));
  }
  return paths;
}

}  // namespace

// Only the first path that has a remaining busy fault is used: that fault is consumed and the
// whole request is refused with a one-item reply, so later paths are not checked.
std::optional<FakeReply> ServiceModel::BusyRefusal(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const auto found = m_itemFaults.find(RemoteTree::Normalise(path));
    if (found != m_itemFaults.end() && found->second.times != 0 &&
        IsBusyErrno(found->second.itemErrno)) {
      const int itemErrno = *TakeItemFault(path);
      return FakeReply::Json(ItemReply(itemErrno, path));
    }
  }
  return std::nullopt;
}

// list is filled for the caller even when a busy refusal is returned. An unreadable list is noted
// together with the raw body and answered with the parameter errno.
std::optional<FakeReply> ServiceModel::RefuseFileList(const RecordedRequest& request,
                                                      const std::string& operation,
                                                      std::optional<JsonValue>& list) {
  list = FileList(request);
  if (!list) {
    m_notes.push_back("unreadable " + operation + " list: " + request.body);
    return FakeReply::Json(ErrnoReply(kErrnoParameter));
  }
  return BusyRefusal(SubmittedPaths(*list));
}

// A missing async is treated as "2". A task reply follows for "2", for any value other than "0"
// and "1", and for "1" when asyncOneAnswers is set; for example async=0 is answered synchronously.
FakeReply ServiceModel::FileManager(const RecordedRequest& request, FakeAccount& account) {
  const std::string opera = request.QueryValue("opera").value_or("");
  const std::string async = request.QueryValue("async").value_or("2");
  const bool asTask = async == "2" || (async == "1" && m_options.asyncOneAnswers != 0) ||
                      (async != "0" && async != "1");
  // What a deferred operation acts on is recorded when it arrives.
  if (std::optional<JsonValue> list = FileList(request); list && !m_runningDeferred) {
    // The fs_ids are taken when the request arrives, before any deferral, with 0 for an unknown
    // path. A deferred rerun is skipped here so each operation is recorded once.
    TouchedItems& touched = m_touched.emplace_back(TouchedItems{opera, {}});
    for (const std::string& path : SubmittedPaths(*list)) {
      touched.fsIds.push_back(account.tree.FsId(path).value_or(0));
    }
  }
  // Delete may be deferred even without a task reply. Defer returns nullopt when no delay is
  // configured, and then the operation runs at once.
  if ((asTask || opera == "delete") && !m_runningDeferred) {
    if (std::optional<FakeReply> deferred = Defer(request, account)) {
      return *deferred;
    }
  }
  if (opera == "rename") {
    return Rename(request, account, asTask);
  }
  if (opera == "delete") {
    return Delete(request, account);
  }
  if (opera == "copy" || opera == "move") {
    return CopyOrMove(request, account, opera == "copy", asTask);
  }
  m_notes.push_back("unknown file operation: " + request.target);
  return FakeReply::Json(ErrnoReply(kErrnoParameter));
}

FakeReply ServiceModel::Rename(const RecordedRequest& request, FakeAccount& account, bool asTask) {
  std::optional<JsonValue> list;
  if (std::optional<FakeReply> refusal = RefuseFileList(request, "rename", list)) {
    return *refusal;
  }
  std::vector<ItemResult> results;
  for (const JsonValue& item : list->items) {
    ItemResult result;
    result.from = item.String("path").value_or("");
    const std::string newName = item.String("newname").value_or("");
    result.to = JoinPath(ParentOf(result.from), newName);
    const std::optional<int64_t> id = item.Int("id");
    const std::optional<int64_t> actual = account.tree.FsId(result.from);
    // A mismatched id is only noted; the rename still goes ahead by path.
    if (id && actual && *id != *actual) {
      m_notes.push_back("rename id " + std::to_string(*id) + " is not the fs_id of " + result.from);
    }
    // A queued item fault takes the place of the tree operation, so the tree stays unchanged for
    // that item.
    const std::optional<int> fault = TakeItemFault(result.from);
    result.itemErrno =
        fault ? *fault : account.tree.Rename(result.from, newName, m_options.renameConflictErrno);
    results.push_back(result);
  }
  if (!asTask) {
    return SyncOutcome(results);
  }
  return FakeReply::Json(TaskReply(AddTask({Entries(results), 4, 0})));
}

FakeReply ServiceModel::Delete(const RecordedRequest& request, FakeAccount& account) {
  std::optional<JsonValue> list;
  if (std::optional<FakeReply> refusal = RefuseFileList(request, "delete", list)) {
    return *refusal;
  }
  std::vector<ItemResult> results;
  for (const JsonValue& item : list->items) {
    ItemResult result;
    // A non-string item becomes an empty path and goes through Remove like any other.
    result.from = item.kind == JsonValue::Kind::kString ? item.text : "";
    const std::optional<int> fault = TakeItemFault(result.from);
    result.itemErrno = fault ? *fault : account.tree.Remove(result.from);
    results.push_back(result);
  }
  // A failed delete gets a synchronous reply unless deleteFailsInTask is set or the operation is a
  // deferred rerun. Otherwise, including every successful delete, the reply is a task.
  if (std::any_of(results.begin(), results.end(), Failed) && !m_options.deleteFailsInTask &&
      !m_runningDeferred) {
    return SyncOutcome(results);
  }
  return FakeReply::Json(TaskReply(AddTask({Entries(results), 4, 0})));
}

FakeReply ServiceModel::CopyOrMove(const RecordedRequest& request, FakeAccount& account, bool copy,
                                   bool asTask) {
  std::optional<JsonValue> list;
  if (std::optional<FakeReply> refusal = RefuseFileList(request, "copy or move", list)) {
    return *refusal;
  }
  // Kept only where a conflict puts the tree back: a copy of a large tree
  // would cost more than the request.
  std::optional<RemoteTree> before;
  // The tree is copied here only because a same-name conflict may have to restore it.
  if (!m_options.copyKeepsOthersOnConflict) {
    before = account.tree;
  }
  std::vector<ItemResult> results;
  for (const JsonValue& item : list->items) {
    ItemResult result;
    result.from = item.String("path").value_or("");
    const std::string dest = item.String("dest").value_or("");
    const std::string newName = item.String("newname").value_or("");
    result.to = JoinPath(dest, newName);
    if (const std::optional<int> fault = TakeItemFault(result.from)) {
      result.itemErrno = *fault;
    } else if (copy) {
      const bool newCopy = item.String("ondup").value_or("") == "newcopy";
      result.itemErrno = account.tree.Copy(result.from, dest, newName, newCopy, &result.to);
    } else {
      result.itemErrno = account.tree.Move(result.from, dest, newName);
      // Moving an item onto itself ends as success or as name taken, depending on the option.
      if (result.itemErrno == kResultOntoItself) {
        result.itemErrno = m_options.moveOntoItselfSucceeds ? kErrnoOk : kErrnoNameTaken;
      }
    }
    results.push_back(result);
  }
  const bool sameName = std::any_of(results.begin(), results.end(), [](const ItemResult& r) {
    return r.itemErrno == kErrnoSameNameCopy;
  });
  // The whole tree is restored, and only the conflicting items are kept in the results, so the
  // reply and the task report the conflict alone. When copyKeepsOthersOnConflict is set, the other
  // items' changes stay and every result is kept.
  if (sameName && before) {
    account.tree = std::move(*before);
    std::erase_if(results, [](const ItemResult& r) { return r.itemErrno != kErrnoSameNameCopy; });
  }
  if (!asTask) {
    return SyncOutcome(results);
  }
  return FakeReply::Json(
      TaskReply(AddTask({Entries(results), sameName ? kErrnoSameNameCopy : 4, 0})));
}

FakeReply ServiceModel::CreateFolder(const RecordedRequest& request, FakeAccount& account) {
  // The path is normalised before the fault lookup and the tree call, so a fault set under the
  // normalised path is the one found.
  const std::string path = RemoteTree::Normalise(request.FormValue("path").value_or(""));
  int64_t fsId = 0;
  const std::optional<int> fault = TakeItemFault(path);
  const int result = fault ? *fault : account.tree.CreateFolder(path, &fsId);
  if (result != kErrnoOk) {
    return FakeReply::Json(ErrnoReply(result));
  }
  // Find is dereferenced without a check, which relies on CreateFolder having just succeeded for
  // this path. The same mtime is used for both ctime and mtime.
  const std::string time = std::to_string(account.tree.Find(path)->mtime);
  // The members stand in the order of the service's own replies: errno
  // after isdir, not first.
  return FakeReply::Json("{\"fs_id\":" + std::to_string(fsId) + ",\"path\":" + JsonQuote(path) +
                         ",\"ctime\":" + time + ",\"mtime\":" + time +
                         ",\"status\":0,\"isdir\":1,\"errno\":0,\"name\":" + JsonQuote(path) +
                         ",\"category\":6}");
}

// Deferral happens only with a configured delay, a known operation and a readable list. A busy
// refusal is still answered at once. Otherwise a pending task is answered now, and a copy of the
// request waits with the account's user name and a countdown of taskDelayRequests.
std::optional<FakeReply> ServiceModel::Defer(const RecordedRequest& request,
                                             const FakeAccount& account) {
  const std::string opera = request.QueryValue("opera").value_or("");
  const bool known = opera == "rename" || opera == "delete" || opera == "copy" || opera == "move";
  const std::optional<JsonValue> list = FileList(request);
  if (m_options.taskDelayRequests <= 0 || !known || !list) {
    return std::nullopt;
  }
  if (std::optional<FakeReply> refusal = BusyRefusal(SubmittedPaths(*list))) {
    return refusal;
  }
  Task task;
  task.pending = true;
  const int64_t id = AddTask(task);
  m_deferred.push_back({id, account.userName, request, m_options.taskDelayRequests});
  return FakeReply::Json(TaskReply(id));
}

void ServiceModel::RunDueOperations() {
  std::vector<DeferredOperation> due;
  for (auto it = m_deferred.begin(); it != m_deferred.end();) {
    // Each call counts every waiting operation down by one; with taskDelayRequests 2, an operation
    // runs on the second call after it was deferred.
    if (--it->remaining <= 0) {
      due.push_back(std::move(*it));
      it = m_deferred.erase(it);
    } else {
      ++it;
    }
  }
  for (const DeferredOperation& operation : due) {
    FakeAccount* account = nullptr;
    // The account is found by user name; if several share the name, the last one wins.
    for (FakeAccount& candidate : m_accounts) {
      if (candidate.userName == operation.userName) {
        account = &candidate;
      }
    }
    Task& task = m_tasks[operation.taskId];
    // The task stops being pending even when its account is gone, in which case it is left with no
    // entries.
    task.pending = false;
    if (account == nullptr) {
      continue;
    }
    // Run as submitted; the operation answers with a task of its own, whose
    // outcome becomes the waiting task's.
    const int64_t before = m_nextTaskId;
    // While this flag is set, the rerun is not deferred again, its items are not recorded a second
    // time, and a failed delete ends in a task.
    m_runningDeferred = true;
    FileManager(operation.request, *account);
    m_runningDeferred = false;
    const auto made = m_tasks.find(before);
    if (made != m_tasks.end()) {
      task.entries = std::move(made->second.entries);
      task.failedErrno = made->second.failedErrno;
      // The rerun's own task is removed, so only the id the client already holds remains.
      m_tasks.erase(made);
    } else {
      task.failedWhole = true;
    }
  }
}
