/*
 * Answers the emulator's HTTP requests from per-account state held in ServiceModel. Handle takes
 * the model's mutex, calls RunDueOperations, passes the request to Route and, when rawUtf8Names is
 * set, rewrites JSON bodies. Route serves the fixed pages by path and method; it serves the API
 * paths only after Authenticate finds a valid account from the Cookie header and StrictChecksFail
 * passes. The listing, quota, task and file handlers then read and change that account's
 * RemoteTree. Tasks sit in m_tasks and are answered by TaskQuery as ModelOptions say, and
 * m_touched records which folders were listed.
 */
#include "fakeservice/service_model.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "fakeservice/json_text.h"

namespace {

// Listings never hand out more than this many entries per page.
constexpr int64_t kMaxPageSize = 1000;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Digits are written lowest nibble first, so Hex(0x2a, 3) is "a20". The shift wraps at 60 bits, so
// from the sixteenth digit on the nibbles start over from the lowest.
std::string Hex(size_t value, size_t digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < digits; ++i) {
    out += kDigits[(value >> ((i * 4) % 60)) & 15];
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a closing NUL, so 5
  // bytes need 8 + 1. The returned count leaves the NUL out, and resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

// "a=1; b=2;c=3; " into name/value pairs, blanks around entries dropped.
HeaderList CookiePairs(std::string_view text) {
  HeaderList pairs;
  size_t at = 0;
  while (at < text.size()) {
    // With no ';' left, find gives npos and the entry runs to the end. `at` then passes the end
    // and the loop stops.
    size_t end = std::min(text.find(';', at), text.size());
    std::string_view entry = text.substr(at, end - at);
    // Only leading spaces are removed. An entry without '=' is skipped; this includes the empty
    // one left by a trailing "; ".
    while (!entry.empty() && entry.front() == ' ') {
      entry.remove_prefix(1);
    }
    const size_t equals = entry.find('=');
    if (equals != std::string_view::npos) {
      pairs.emplace_back(std::string(entry.substr(0, equals)),
                         std::string(entry.substr(equals + 1)));
    }
    at = end + 1;
  }
  return pairs;
}

int64_t Number(const std::optional<std::string>& text, int64_t fallback) {
  // Absent or empty text gives the fallback. Text that is not a number gives 0, since strtoll
  // reads no digits.
  return text && !text->empty() ? std::strtoll(text->c_str(), nullptr, 10) : fallback;
}

std::string EntryJson(const ListedItem& listed) {
  const RemoteItem& item = *listed.item;
  return "{\"server_filename\":" + JsonQuote(item.name) +
         ",\"fs_id\":" + std::to_string(item.fsId) + ",\"isdir\":" + (item.isDir ? "1" : "0") +
         ",\"path\":" + JsonQuote(listed.path) + ",\"size\":" + std::to_string(item.size) +
         ",\"dir_empty\":" + (item.isDir && item.children.empty() ? "1" : "0") +
         ",\"server_mtime\":" + std::to_string(item.mtime) + "}";
}

bool IsJsonReply(const FakeReply& reply) {
  return std::any_of(reply.headers.begin(), reply.headers.end(), [](const auto& header) {
    // The header name must match exactly, while the value only needs to start with the type, so
    // "application/json; charset=utf-8" counts.
    return header.first == "Content-Type" && header.second.rfind("application/json", 0) == 0;
  });
}

}  // namespace

FakeAccount FakeAccount::Make(std::string userName, RemoteTree tree) {
  // std::hash need only agree within one run of the program. There the same user name always
  // yields the same uk and tokens, and uk lies in 1000000000..3999999999.
  const size_t seed = std::hash<std::string>()(userName);
  FakeAccount account;
  account.userName = std::move(userName);
  account.uk = std::to_string(1000000000 + seed % 3000000000);
  account.bdstoken = Hex(seed, 16) + Hex(seed * 31 + 7, 16);
  account.bduss = "bduss-" + Hex(seed * 17 + 3, 15) + "~" + Hex(seed, 8);
  account.stoken = "st" + Hex(seed * 13 + 5, 14);
  account.baiduid = Hex(seed * 7 + 1, 16) + ":FG=1";
  account.tree = std::move(tree);
  return account;
}

std::string FakeAccount::CookieText() const {
  return "BAIDUID=" + baiduid + "; BDUSS=" + bduss + "; STOKEN=" + stoken;
}

void ServiceModel::AddAccount(FakeAccount account) {
  std::lock_guard lock(m_mutex);
  // Operations still waiting for their turn belong to the replaced account's
  // tree: they never run on the new one.
  std::erase_if(m_deferred, [&](const DeferredOperation& operation) {
    return operation.userName == account.userName;
  });
  for (FakeAccount& known : m_accounts) {
    if (known.userName == account.userName) {
      known = std::move(account);
      return;
    }
  }
  m_accounts.push_back(std::move(account));
}

std::optional<FakeAccount> ServiceModel::Account(const std::string& userName) const {
  std::lock_guard lock(m_mutex);
  for (const FakeAccount& account : m_accounts) {
    if (account.userName == userName) {
      return account;
    }
  }
  return std::nullopt;
}

std::string ServiceModel::CookieText(const std::string& userName) const {
  // Account takes the mutex itself, so this method must not hold it.
  const std::optional<FakeAccount> account = Account(userName);
  return account ? account->CookieText() : std::string();
}

void ServiceModel::RevokeAccount(const std::string& userName) {
  std::lock_guard lock(m_mutex);
  for (FakeAccount& account : m_accounts) {
    if (account.userName == userName) {
      account.valid = false;
    }
  }
}

RemoteTree ServiceModel::Tree(const std::string& userName) const {
  const std::optional<FakeAccount> account = Account(userName);
  // The tree comes back as a copy; the copy starts without the original's sorted listing cache.
  return account ? account->tree : RemoteTree();
}

void ServiceModel::SetTree(const std::string& userName, RemoteTree tree) {
  std::lock_guard lock(m_mutex);
  for (FakeAccount& account : m_accounts) {
    // An unknown user name changes nothing.
    if (account.userName == userName) {
      account.tree = std::move(tree);
    }
  }
}

void ServiceModel::SetOptions(const ModelOptions& options) {
  std::lock_guard lock(m_mutex);
  m_options = options;
  // The count behind failedTaskEvery starts over with every new set of options.
  m_answeredTasks = 0;
}

ModelOptions ServiceModel::Options() const {
  std::lock_guard lock(m_mutex);
  return m_options;
}

void ServiceModel::FailItem(const std::string& path, int itemErrno, int times) {
  std::lock_guard lock(m_mutex);
  m_itemFaults[RemoteTree::Normalise(path)] = {itemErrno, times};
}

void ServiceModel::ClearItemFaults() {
  std::lock_guard lock(m_mutex);
  m_itemFaults.clear();
}

std::vector<std::string> ServiceModel::Notes() const {
  std::lock_guard lock(m_mutex);
  return m_notes;
}

int ServiceModel::TaskCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_tasks.size());
}

std::vector<TouchedItems> ServiceModel::Touched() const {
  std::lock_guard lock(m_mutex);
  return m_touched;
}

void ServiceModel::ClearTouched() {
  std::lock_guard lock(m_mutex);
  m_touched.clear();
}

std::optional<int> ServiceModel::TakeItemFault(const std::string& path) {
  auto found = m_itemFaults.find(RemoteTree::Normalise(path));
  // Times 0 means the fault is spent. A positive count is used up one request at a time, and a
  // negative count never runs out. This method takes no lock, unlike FailItem.
  if (found == m_itemFaults.end() || found->second.times == 0) {
    return std::nullopt;
  }
  if (found->second.times > 0) {
    --found->second.times;
  }
  return found->second.itemErrno;
}

void ServiceModel::ForgetTasks() {
  std::lock_guard lock(m_mutex);
  for (DeferredOperation& operation : m_deferred) {
    // Every waiting operation is set to a remaining count of 1 before RunDueOperations, and the
    // tasks are dropped only afterwards. A later poll of a dropped id gets TaskFailReply from
    // TaskQuery.
    operation.remaining = 1;
  }
  RunDueOperations();
  m_tasks.clear();
}

int64_t ServiceModel::AddTask(Task task) {
  const int64_t id = m_nextTaskId;
  // Ids are 13 apart, starting from m_nextTaskId. Like TakeItemFault, this takes no lock.
  m_nextTaskId += 13;
  // A task made while a waiting operation runs is folded into the waiting
  // one, which the client already holds.
  if (!m_runningDeferred && m_options.failedTaskEvery > 0) {
    // With failedTaskEvery 3, the third, sixth and every further third counted task fails without
    // a list. Tasks made while m_runningDeferred is set neither count nor fail this way.
    task.failsWithoutList = ++m_answeredTasks % m_options.failedTaskEvery == 0;
  }
  m_tasks[id] = std::move(task);
  return id;
}

FakeAccount* ServiceModel::Authenticate(const RecordedRequest& request) {
  const std::optional<std::string> cookie = request.Header("Cookie");
  if (!cookie) {
    return nullptr;
  }
  std::string bduss;
  std::string stoken;
  for (const auto& [name, value] : CookiePairs(*cookie)) {
    const std::string lower = Lower(name);
    // Cookie names compare without case; the first bduss and the first stoken win over any later
    // ones.
    if (lower == "bduss" && bduss.empty()) {
      bduss = value;
    } else if (lower == "stoken" && stoken.empty()) {
      stoken = value;
    }
  }
  for (FakeAccount& account : m_accounts) {
    // A revoked account never matches. An empty bduss matches no account, while the stoken must
    // equal the account's exactly. The pointer returned points into m_accounts.
    if (account.valid && !bduss.empty() && account.bduss == bduss && account.stoken == stoken) {
      return &account;
    }
  }
  return nullptr;
}

bool ServiceModel::StrictChecksFail(const RecordedRequest& request,
                                    const FakeAccount& account) const {
  const std::optional<std::string> bdstoken = request.RawQueryValue("bdstoken");
  if (m_options.strictBdstoken) {
    // A token that is present, non-empty and different fails at once, on any path.
    if (bdstoken && !bdstoken->empty() && *bdstoken != account.bdstoken) {
      return true;
    }
    // File operations and folder creation carry the account's token; listings
    // and the probe send it empty.
    const std::string path = PercentDecode(request.Path(), false);
    if ((path == "/api/filemanager" || path == "/api/create") && (!bdstoken || bdstoken->empty())) {
      return true;
    }
  }
  std::optional<std::string> logid = request.RawQueryValue("logid");
  if (!logid) {
    logid = request.RawQueryValue("logId");
  }
  // The root and tree listings carry the key with an empty value by their
  // fixed layout, as does every request of a cookie text without BAIDUID.
  return m_options.strictLogid && logid && !logid->empty() && *logid != Base64(account.baiduid);
}

std::optional<FakeReply> ServiceModel::Handle(const RecordedRequest& request) {
  std::lock_guard lock(m_mutex);
  // Operations whose turn has come are applied before this request sees the tree.
  RunDueOperations();
  std::optional<FakeReply> reply = Route(request);
  if (reply && IsJsonReply(*reply) && m_options.rawUtf8Names) {
    reply->body = RawUtf8Escapes(reply->body);
  }
  return reply;
}

std::optional<FakeReply> ServiceModel::Route(const RecordedRequest& request) {
  const std::string path = PercentDecode(request.Path(), false);
  if (request.method == "GET") {
    // The Host header decides between the portal page and the session page for "/", only when it
    // starts with "portal.".
    if (path == "/" && request.Header("Host").value_or("").rfind("portal.", 0) == 0) {
      return PortalPage();
    }
    if (path == "/") {
      return SessionPage(request);
    }
    if (path == "/login" || path == "/v2/" || path == "/v2") {
      // The sign-in target comes from "redirecturl" on /login and from "u" on /v2.
      const std::optional<std::string> target =
          path == "/login" ? request.QueryValue("redirecturl") : request.QueryValue("u");
      return SignInPage(request, target.value_or(""));
    }
    if (path.rfind("/softupdate/", 0) == 0) {
      return UpdateHost(request);
    }
    if (path == "/favicon.ico") {
      return SiteIcon();
    }
    if (path == "/signin/dialogs") {
      return DialogsPage();
    }
    if (path == "/disk/main" || path == "/disk/home" || path == "/mbox/homepage") {
      return FakeReply::Html("<html><body>home</body></html>");
    }
  }
  // These two paths answer any method, not only GET.
  if (path == "/login/submit") {
    return SignInSubmit(request);
  }
  if (path == "/signin/popup") {
    return FakeReply::Html(
        "<html><body><a id=\"blank\" href=\"/disk/main\" target=\"_blank\">open</a>"
        "<input id=\"file\" type=\"file\">"
        "<script>function openPopup(){window.open('/disk/home');}</script></body></html>");
  }
  const bool known = path == "/mbox/relation/getfollowlist" || path == "/api/list" ||
                     path == "/api/filemanager" || path == "/api/create" || path == "/api/quota" ||
                     path == "/share/taskquery";
  if (!known) {
    // Paths not known here get no reply from the model; the caller decides what to send.
    return std::nullopt;
  }
  FakeAccount* account = Authenticate(request);
  if (account == nullptr || StrictChecksFail(request, *account)) {
    // A missing or revoked account and a failed strict check all get the same invalid reply.
    return FakeReply::Json(InvalidReply());
  }
  if (path == "/mbox/relation/getfollowlist") {
    return FakeReply::Json(OkReply());
  }
  if (path == "/api/list") {
    return Listing(request, *account);
  }
  if (path == "/api/quota") {
    // A negative quotaUsed means the used bytes are summed from the tree.
    const int64_t used = account->quotaUsed >= 0 ? account->quotaUsed : account->tree.UsedBytes();
    return FakeReply::Json(QuotaReply(account->quotaTotal, used));
  }
  if (path == "/share/taskquery") {
    return TaskQuery(request);
  }
  if (path == "/api/create") {
    return CreateFolder(request, *account);
  }
  // Every other path has been ruled out above, so only /api/filemanager reaches here.
  return FileManager(request, *account);
}

FakeReply ServiceModel::Listing(const RecordedRequest& request, FakeAccount& account) {
  const std::string dir = request.QueryValue("dir").value_or("");
  const std::string order = request.QueryValue("order").value_or("name");
  const bool desc = request.QueryValue("desc").value_or("0") == "1";
  const bool foldersOnly = request.QueryValue("folder").value_or("0") == "1";
  // Page and num: "0" or "-2" for page gives page 1; num is held to 1..1000, and text that is no
  // number reads as 0 and becomes 1. Page 3 with num 100 starts at entry 200.
  const int64_t page = std::max<int64_t>(1, Number(request.QueryValue("page"), 1));
  const int64_t num =
      std::clamp<int64_t>(Number(request.QueryValue("num"), kMaxPageSize), 1, kMaxPageSize);
  const int64_t first = (page - 1) * num;
  const auto listed = account.tree.ListPage(dir, order, desc, foldersOnly,
                                            static_cast<size_t>(first), static_cast<size_t>(num));
  // The list request is recorded even when it fails. A folder that does not exist is recorded with
  // fs_id 0.
  m_touched.push_back({"list", {account.tree.FsId(dir).value_or(0)}});
  // An empty dir gets the gone reply, even though ListPage would read it as the root.
  if (dir.empty() || !listed) {
    return FakeReply::Json(GoneReply());
  }
  std::string entries;
  for (const ListedItem& item : *listed) {
    entries += (entries.empty() ? "" : ",") + EntryJson(item);
  }
  return FakeReply::Json("{\"errno\":0,\"list\":[" + entries +
                         "],\"request_id\":" + std::to_string(NextRequestId()) + "}");
}

FakeReply ServiceModel::TaskQuery(const RecordedRequest& request) {
  const int64_t id = Number(request.QueryValue("taskid"), -1);
  auto found = m_tasks.find(id);
  if (found == m_tasks.end()) {
    return FakeReply::Json(TaskFailReply());
  }
  Task& task = found->second;
  // Polls are counted from the first query on, even while the task is still pending.
  ++task.polls;
  if (task.pending) {
    return FakeReply::Json(TaskRunningReply(0));
  }
  if (task.failedWhole) {
    return FakeReply::Json(TaskFailReply());
  }
  if (m_options.tasksNeverFinish) {
    return FakeReply::Json(TaskRunningReply(std::min(100, task.polls * 10)));
  }
  if (task.polls <= m_options.taskRunningPolls) {
    // With taskRunningPolls 3, polls one to three report 25, 50 and 75; the fourth poll goes on to
    // the result.
    return FakeReply::Json(TaskRunningReply(task.polls * 100 / (m_options.taskRunningPolls + 1)));
  }
  // A task marked by AddTask reports failure without any list, even when all its entries
  // succeeded.
  if (task.failsWithoutList) {
    return FakeReply::Json(TaskFailReply());
  }
  const auto failedEntry = [](const TaskEntry& entry) { return entry.errorCode != 0; };
  // An ok reply is given only when no entry has a non-zero error code.
  if (std::none_of(task.entries.begin(), task.entries.end(), failedEntry)) {
    return FakeReply::Json(TaskOkReply(task.entries));
  }
  // A failed task lists the items that failed; an item it does not name was
  // done. Done items, when listed, follow the failures.
  if (m_options.failedTaskListsDoneItems) {
    return FakeReply::Json(TaskFailListReply(task.entries, task.failedErrno));
  }
  // Without failedTaskListsDoneItems, the reply names only the entries that failed.
  std::vector<TaskEntry> failedEntries;
  std::copy_if(task.entries.begin(), task.entries.end(), std::back_inserter(failedEntries),
               failedEntry);
  return FakeReply::Json(TaskFailListReply(failedEntries, task.failedErrno));
}
