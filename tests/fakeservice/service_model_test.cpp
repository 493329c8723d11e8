// The emulated service end to end: requests as the program sends them, over
// HTTPS, and the exact reply texts and tree changes they must produce.

#include "fakeservice/service_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "fakeservice/fake_service.h"
#include "fakeservice/fault_switches.h"
#include "fakeservice/http_exchange.h"
#include "fakeservice/starting_trees.h"
#include "fakeservice/test_client.h"

namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// The user name holds a "*", which FakeAccount allows; the session page test expects it back
// unescaped, and the sign-in test percent-encodes it before posting it in a form body.
const std::string kUser = "demo*01";

// Replaces the varying request_id with R so that whole replies can be compared.
std::string Canonical(std::string reply) {
  // Each reply carries a request_id that changes from request to request, so every occurrence is
  // rewritten in place and the rest of the text can be compared whole.
  const std::string key = "\"request_id\":";
  // The search resumes one past the last match, so a reply holding several request_id keys has
  // each of them rewritten.
  for (size_t at = reply.find(key); at != std::string::npos; at = reply.find(key, at + 1)) {
    size_t end = at + key.size();
    // Only the run of digits right after the key is cut, so "\"request_id\":123," becomes
    // "\"request_id\":R," and the following comma or brace is left as it was.
    while (end < reply.size() && std::isdigit(static_cast<unsigned char>(reply[end]))) {
      ++end;
    }
    reply.replace(at + key.size(), end - at - key.size(), "R");
  }
  return reply;
}

// Each test gets a freshly started FakeService holding a single account, kUser, with SampleTree;
// tests that need another tree or options set them on the model themselves.
class ServiceModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE ends the test right here when the server cannot start, so no request is ever
    // sent to a service that is not listening.
    ASSERT_TRUE(m_service.Start());
    m_service.Model().AddAccount(FakeAccount::Make(kUser, SampleTree()));
    // The cookie is read once here; RevokeAccount later leaves this text unchanged, which lets a
    // test send the now-dead cookie, and the test that re-adds kUser through Make keeps sending
    // the same cookie.
    m_cookie = m_service.Model().CookieText(kUser);
  }

  // The service records requests it did not expect as failures, so every test also fails if it
  // sent any request the model could not answer.
  void TearDown() override { EXPECT_THAT(m_service.Failures(), IsEmpty()); }

  // Returns the whole ClientReply so that callers can check the status and head as well as the
  // body.
  ClientReply Get(const std::string& target, const std::string& cookie) {
    ClientRequest request;
    request.url = m_service.BaseUrl() + target;
    request.caFile = m_service.CaFile();
    // An empty cookie sends no Cookie header at all, which is what the "no cookie" row and the
    // anonymous pages need.
    if (!cookie.empty()) {
      request.headers.push_back("Cookie: " + cookie);
    }
    return Fetch(request);
  }
  // The shortcut for signed-in API calls, where only the canonical body matters.
  std::string GetBody(const std::string& target) { return Canonical(Get(target, m_cookie).body); }

  // Always sends the fixture's cookie. Only the canonical body comes back, so a connection closed
  // without a reply shows up as an empty string.
  std::string Post(const std::string& target, const std::string& body) {
    ClientRequest request;
    request.url = m_service.BaseUrl() + target;
    request.caFile = m_service.CaFile();
    request.method = "POST";
    request.headers = {"Cookie: " + m_cookie};
    request.body = body;
    return Canonical(Fetch(request).body);
  }

  // The tail comes first and holds order and desc, so rows can set the order while the paging and
  // the empty bdstoken stay the same as a listing sends them.
  std::string List(const std::string& dir, const std::string& tail = "order=name&desc=0") {
    return GetBody("/api/list?" + tail + "&showempty=0&web=1&page=1&num=200&dir=" +
                   PercentEncode(dir) + "&bdstoken=&clienttype=0");
  }

  // async "0" asks for the synchronous item-form reply; "1" and "2" are answered with a task under
  // the default options. The filelist JSON is percent-encoded as a form field.
  std::string FileOp(const std::string& opera, const std::string& async,
                     const std::string& filelist) {
    return Post("/api/filemanager?async=" + async + "&onnest=fail&opera=" + opera +
                    "&bdstoken=&clienttype=0&app_id=250528&web=1",
                "filelist=" + PercentEncode(filelist));
  }

  // The task id at the end of a TASK reply.
  static std::string TaskId(const std::string& reply) {
    // The offset 9 is the length of "\"taskid\":". For example, in ...,"taskid":42} the id starts
    // right after the colon and ends before the '}', which gives "42". A reply with no taskid
    // gives "".
    const size_t at = reply.find("\"taskid\":");
    return at == std::string::npos ? "" : reply.substr(at + 9, reply.find('}', at) - at - 9);
  }

  // Task queries go through GET with the cookie and are canonicalised the same way as the other
  // replies.
  std::string Poll(const std::string& taskId) {
    return GetBody("/share/taskquery?taskid=" + taskId + "&clienttype=0&app_id=250528&web=1");
  }

  // The model returns the tree by value, so each call takes a snapshot that can be compared with
  // an earlier one or with an expected tree.
  RemoteTree Tree() { return m_service.Model().Tree(kUser); }

  FakeService m_service;
  std::string m_cookie;
};

TEST_F(ServiceModelTest, SessionPageNeedsBothCookiesOfALiveAccount) {
  const FakeAccount account = *m_service.Model().Account(kUser);
  // Each row is one Cookie header text, paired with whether it must open the session page.
  struct Row {
    const char* name;
    std::string cookie;
    bool valid;
  };
  // The valid rows show that the cookie names are also accepted in lower case and that blanks, a
  // trailing separator and other pairs do not matter. The HINT row shows that STOKEN only counts
  // as a cookie name, never as text inside another cookie's value.
  const Row rows[] = {
      {"as stored", m_cookie, true},
      {"no blanks, trailing separator, other pairs",
       "x=1;BDUSS=" + account.bduss + ";STOKEN=" + account.stoken + "; ", true},
      {"lower-case names", "bduss=" + account.bduss + "; stoken=" + account.stoken, true},
      {"BDUSS only", "BDUSS=" + account.bduss, false},
      {"stoken only inside another value",
       "BDUSS=" + account.bduss + "; HINT=STOKEN=" + account.stoken, false},
      {"wrong stoken", "BDUSS=" + account.bduss + "; STOKEN=other", false},
      {"no cookie", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ClientReply reply = Get("/", row.cookie);
    // A live session gets a page whose context script names the user, uk and bdstoken; a client
    // would read these values from that page.
    if (row.valid) {
      EXPECT_EQ(reply.status, 200);
      EXPECT_THAT(
          reply.body,
          HasSubstr("<script>var context={\"userInfo\":{\"username\":\"demo*01\",\"uk\":\"" +
                    account.uk + "\",\"bdstoken\":\"" + account.bdstoken + "\"}};</script>"));
    } else {
      // Any refusal is a redirect to the sign-in page. The return address is percent-encoded and
      // points at /disk/main on the test host and port.
      EXPECT_EQ(reply.status, 302);
      EXPECT_THAT(reply.head,
                  HasSubstr("\r\nLocation: /login?redirecturl=https%3A%2F%2F127.0.0.1%3A" +
                            std::to_string(m_service.Port()) + "%2Fdisk%2Fmain\r\n"));
    }
  }
  // Revoking the account turns the same cookie that worked in the first row into a redirect for
  // the page, and into errno -6 for an API endpoint, rather than a redirect.
  m_service.Model().RevokeAccount(kUser);
  EXPECT_EQ(Get("/", m_cookie).status, 302);
  EXPECT_THAT(GetBody("/mbox/relation/getfollowlist?start=0&limit=10"),
              StartsWith("{\"errno\":-6,\"request_id\":R}"));
}

TEST_F(ServiceModelTest, ListingRepliesInTheServiceForm) {
  // A trailing "/" makes an empty folder and a ":1024" suffix sets the file size, as the
  // expectations below read it.
  m_service.Model().SetTree(kUser, RemoteTree::FromPaths({"/d/sub/x.txt", U8(u8"/d/中文.txt:1024"),
                                                          "/empty/", "/f.txt"}));
  const RemoteItem sub = *Tree().Find("/d/sub");
  const RemoteItem file = *Tree().Find(U8(u8"/d/中文.txt"));
  EXPECT_EQ(
      List("/d"),
      "{\"errno\":0,\"list\":["
      "{\"server_filename\":\"sub\",\"fs_id\":" +
          std::to_string(sub.fsId) +
          ",\"isdir\":1,\"path\":\"/d/sub\",\"size\":0,\"dir_empty\":0,\"server_mtime\":" +
          std::to_string(sub.mtime) +
          "},{\"server_filename\":\"\\u4e2d\\u6587.txt\",\"fs_id\":" + std::to_string(file.fsId) +
          ",\"isdir\":0,\"path\":\"/d/\\u4e2d\\u6587.txt\",\"size\":1024,\"dir_empty\":0,"
          "\"server_mtime\":" +
          std::to_string(file.mtime) + "}],\"request_id\":R}");
  // An empty folder lists as an empty array. In its parent's listing it carries dir_empty 1,
  // whereas a folder with content, or a file, carries dir_empty 0.
  EXPECT_THAT(List("/empty"), StartsWith("{\"errno\":0,\"list\":[],\"request_id\":"));
  EXPECT_THAT(List("/"), HasSubstr("\"path\":\"/empty\",\"size\":0,\"dir_empty\":1,"));
  // A file, a path that does not exist and an empty dir all get errno -9 with no list.
  EXPECT_EQ(List("/f.txt"), "{\"errno\":-9,\"request_id\":R}");
  EXPECT_EQ(List("/nowhere"), "{\"errno\":-9,\"request_id\":R}");
  EXPECT_EQ(List(""), "{\"errno\":-9,\"request_id\":R}");
  // Repeated and trailing slashes are collapsed, so "//d///sub/" lists /d/sub.
  EXPECT_THAT(List("//d///sub/"), HasSubstr("\"path\":\"/d/sub/x.txt\""));
  // A space may come as "+" in the query.
  m_service.Model().SetTree(kUser, RemoteTree::FromPaths({"/my docs/a b.txt"}));
  // This query is written by hand to carry "+" for a space, the form a browser may send, unlike
  // PercentEncode.
  EXPECT_THAT(GetBody("/api/list?dir=%2Fmy+docs&order=name"),
              HasSubstr("\"path\":\"/my docs/a b.txt\""));
  m_service.Model().SetTree(kUser, SampleTree());
  EXPECT_THAT(GetBody("/api/list?dir=%2Fmusic&order=name"),
              HasSubstr("\"server_filename\":\"Don\\u2019t.mp3\""));
  // The apostrophe and U+2019 are different names.
  m_service.Model().SetTree(kUser, AwkwardNamesTree());
  // A name with an ASCII apostrophe and one with U+2019 are different items, so listing the other
  // spelling gives -9.
  EXPECT_THAT(List("/names/it's"), StartsWith("{\"errno\":0,"));
  EXPECT_EQ(List(U8(u8"/names/it’s")), "{\"errno\":-9,\"request_id\":R}");
  // A character outside the BMP is escaped as a UTF-16 surrogate pair, the way JSON writes it.
  EXPECT_THAT(List("/names"), HasSubstr("\"server_filename\":\"smile\\ud83d\\ude00.txt\""));
}

TEST_F(ServiceModelTest, ListingOrderFoldersFirstAndPages) {
  m_service.Model().SetTree(
      kUser, RemoteTree::FromPaths({"/d/b.txt", "/d/a/", "/d/c.txt", "/d/z/", "/d/a.txt"}));
  struct Row {
    const char* tail;
    std::vector<std::string> names;
  };
  // Folders always come first, and desc reverses the order within each group only. In the time
  // rows the order follows the order in which FromPaths was given the paths. folder=1 leaves the
  // files out.
  const Row rows[] = {
      {"order=name&desc=0", {"a", "z", "a.txt", "b.txt", "c.txt"}},
      {"order=name&desc=1", {"z", "a", "c.txt", "b.txt", "a.txt"}},
      {"order=time&desc=0", {"a", "z", "b.txt", "c.txt", "a.txt"}},
      {"order=time&desc=1", {"z", "a", "a.txt", "c.txt", "b.txt"}},
      {"order=time&desc=1&folder=1", {"z", "a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    const std::string reply = List("/d", row.tail);
    // Names are cut from "server_filename":" up to the next quote; that works because none of
    // these names holds an escaped quote.
    std::vector<std::string> names;
    const std::string key = "\"server_filename\":\"";
    for (size_t at = reply.find(key); at != std::string::npos; at = reply.find(key, at + 1)) {
      names.push_back(
          reply.substr(at + key.size(), reply.find('"', at + key.size()) - at - key.size()));
    }
    EXPECT_EQ(names, row.names);
  }

  m_service.Model().SetTree(kUser, PageBoundaryTree());
  struct Page {
    const char* dir;
    int page;
    int num;
    int count;
  };
  // Each row gives dir, page, num and the expected count. For /p199 with num 100, page 1 holds
  // items 1 to 100 and page 2 holds the remaining 99. A page past the end is empty, not an error.
  const Page pages[] = {{"/p200", 1, 200, 200}, {"/p200", 2, 200, 0}, {"/p199", 2, 100, 99},
                        {"/p100", 1, 100, 100}, {"/p100", 2, 100, 0}, {"/p99", 1, 100, 99}};
  for (const Page& page : pages) {
    SCOPED_TRACE(std::string(page.dir) + " page " + std::to_string(page.page));
    const std::string reply =
        GetBody("/api/list?order=name&desc=0&page=" + std::to_string(page.page) +
                "&num=" + std::to_string(page.num) + "&dir=" + PercentEncode(page.dir));
    int count = 0;
    // Every item carries exactly one fs_id key, so counting that key counts the items on the page.
    for (size_t at = reply.find("\"fs_id\""); at != std::string::npos;
         at = reply.find("\"fs_id\"", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, page.count);
  }
  // In name order, the second page of /p199 starts with the 101st name.
  EXPECT_THAT(GetBody("/api/list?order=name&page=2&num=100&dir=%2Fp199"),
              HasSubstr("{\"server_filename\":\"f101.txt\""));
}

TEST_F(ServiceModelTest, SyncRenameRepliesAndKeepsFsId) {
  const int64_t id = *Tree().FsId("/docs/notes/a.txt");
  struct Row {
    const char* name;
    std::string item;
    std::string reply;
  };
  // The rows run one after another on the same tree, so each one sees what the rows before it did.
  // Row 1 renames a.txt to x.txt, which makes a.txt "missing" later. Renaming to the same name
  // gives 12 with an empty info. b.txt already exists, so "name taken" gives the default conflict
  // errno -8.
  const Row rows[] = {
      {"renamed",
       "{\"id\":" + std::to_string(id) + ",\"path\":\"/docs/notes/a.txt\",\"newname\":\"x.txt\"}",
       "{\"errno\":0,\"info\":[{\"errno\":0,\"path\":\"/docs/notes/a.txt\"}],\"request_id\":R}"},
      {"unchanged", "{\"path\":\"/docs/notes/x.txt\",\"newname\":\"x.txt\"}",
       "{\"errno\":12,\"info\":[],\"request_id\":R}"},
      {"name taken", "{\"path\":\"/docs/notes/x.txt\",\"newname\":\"b.txt\"}",
       "{\"errno\":12,\"info\":[{\"errno\":-8,\"path\":\"/docs/notes/x.txt\"}],\"request_id\":R}"},
      {"missing", "{\"path\":\"/docs/notes/a.txt\",\"newname\":\"y.txt\"}",
       "{\"errno\":12,\"info\":[{\"errno\":-9,\"path\":\"/docs/notes/a.txt\"}],\"request_id\":R}"},
      {"slash in name", "{\"path\":\"/docs/notes/x.txt\",\"newname\":\"a/b\"}",
       "{\"errno\":12,\"info\":[{\"errno\":-7,\"path\":\"/docs/notes/x.txt\"}],\"request_id\":R}"},
      {"non-ASCII path escaped",
       "{\"path\":\"" + U8(u8"/docs/中文.txt") + "\",\"newname\":\"" + U8(u8"新.txt") + "\"}",
       "{\"errno\":0,\"info\":[{\"errno\":0,\"path\":\"/docs/\\u4e2d\\u6587.txt\"}],"
       "\"request_id\":R}"},
  };
  // Any failed item turns the top-level errno into 12. The info list names each item by the path
  // it was submitted with; a non-ASCII path is escaped.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FileOp("rename", "0", "[" + row.item + "]"), row.reply);
  }
  // A rename keeps the item's fs_id. The matching id in the first row and the absent ids in the
  // others leave no note.
  EXPECT_EQ(Tree().FsId("/docs/notes/x.txt"), id);
  EXPECT_TRUE(Tree().Find(U8(u8"/docs/新.txt")) != nullptr);
  EXPECT_THAT(m_service.Model().Notes(), IsEmpty());

  // An id that does not match the item at the path is tolerated: the rename still happens, keeping
  // the real fs_id, and only a note is added.
  FileOp("rename", "0", "[{\"id\":1,\"path\":\"/docs/notes/x.txt\",\"newname\":\"y.txt\"}]");
  EXPECT_THAT(m_service.Model().Notes(),
              ElementsAre("rename id 1 is not the fs_id of /docs/notes/x.txt"));
  EXPECT_EQ(Tree().FsId("/docs/notes/y.txt"), id);
}

TEST_F(ServiceModelTest, BatchRenameTaskRunsThenListsOnlyTheFailures) {
  ModelOptions options;
  // With two running polls, the third query returns the result.
  options.taskRunningPolls = 2;
  m_service.Model().SetOptions(options);
  // The -8 fault is used once, by the first task that reaches b.txt, so resubmitting the same
  // rename later succeeds.
  m_service.Model().FailItem("/docs/notes/b.txt", -8, 1);
  const std::string submitted = FileOp("rename", "2",
                                       "[{\"path\":\"/docs/notes/a.txt\",\"newname\":\"a2.txt\"},"
                                       "{\"path\":\"/docs/notes/b.txt\",\"newname\":\"b2.txt\"},"
                                       "{\"path\":\"/docs/gone.txt\",\"newname\":\"g.txt\"}]");
  // A task submission answers errno 0 with an empty info list and puts the taskid at the end; the
  // item results come only through the task query.
  EXPECT_THAT(submitted, MatchesRegex("\\{\"errno\":0,\"info\":\\[\\],\"request_id\":R,"
                                      "\"taskid\":[0-9]+\\}"));
  const std::string task = TaskId(submitted);
  EXPECT_EQ(
      Poll(task),
      "{\"errno\":0,\"request_id\":R,\"task_errno\":0,\"status\":\"running\",\"progress\":33}");
  EXPECT_THAT(Poll(task), HasSubstr("\"status\":\"running\",\"progress\":66}"));
  // The failed task lists only the failures, in submission order, with task_errno 4 (the Task
  // default). a.txt was renamed all the same, as the expected tree below shows.
  EXPECT_EQ(Poll(task),
            "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\",\"list\":["
            "{\"error_code\":-8,\"from\":\"/docs/notes/b.txt\",\"to\":\"/docs/notes/b2.txt\"},"
            "{\"error_code\":-9,\"from\":\"/docs/gone.txt\",\"to\":\"/docs/g.txt\"}]}");
  RemoteTree expected = SampleTree();
  // The third argument gives the conflict errno that the expected tree's rename uses, matching the
  // model's default.
  ASSERT_EQ(expected.Rename("/docs/notes/a.txt", "a2.txt", -8), kErrnoOk);
  EXPECT_EQ(Tree(), expected);

  // The fault was for one use only: the resubmission succeeds.
  const std::string again =
      FileOp("rename", "1", "[{\"path\":\"/docs/notes/b.txt\",\"newname\":\"b2.txt\"}]");
  for (int i = 0; i < 2; ++i) {
    Poll(TaskId(again));
  }
  EXPECT_EQ(Poll(TaskId(again)),
            "{\"errno\":0,\"request_id\":R,\"task_errno\":0,\"status\":\"success\",\"list\":["
            "{\"from\":\"/docs/notes/b.txt\",\"to\":\"/docs/notes/b2.txt\"}]}");
  // Id 1 was never handed out, and an unknown task is answered failed without a list.
  EXPECT_EQ(Poll("1"), "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\"}");
}

TEST_F(ServiceModelTest, TaskThatNeverFinishesStopsAtProgress100) {
  ModelOptions options;
  // The task never finishes: progress climbs and then stays at 100 while the status stays running,
  // however often it is polled.
  options.tasksNeverFinish = true;
  m_service.Model().SetOptions(options);
  const std::string task =
      TaskId(FileOp("rename", "2", "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]"));
  std::string last;
  for (int i = 0; i < 12; ++i) {
    last = Poll(task);
  }
  EXPECT_THAT(last, HasSubstr("\"task_errno\":0,\"status\":\"running\",\"progress\":100}"));
}

TEST_F(ServiceModelTest, DeleteRemovesSubtreesOrNamesTheFailingItem) {
  // With no task delay, the delete changes the tree at submission, so the tree is checked without
  // polling the task.
  EXPECT_THAT(FileOp("delete", "2", "[\"/docs/notes\",\"/readme.txt\"]"),
              StartsWith("{\"errno\":0,\"info\":[],\"request_id\":R,\"taskid\":"));
  EXPECT_EQ(Tree().Find("/docs/notes"), nullptr);
  EXPECT_EQ(Tree().Find("/readme.txt"), nullptr);
  // A busy errno refuses the request before anything is done, in the item form and without a task,
  // even though async asked for one.
  m_service.Model().FailItem("/empty", 111, 1);
  EXPECT_EQ(FileOp("delete", "2", "[\"/empty\"]"),
            "{\"errno\":12,\"info\":[{\"errno\":111,\"path\":\"/empty\"}],\"request_id\":R}");
  EXPECT_TRUE(Tree().Find("/empty") != nullptr);
}

// A delete naming a missing path still removes the others. The service
// answers with a task that fails naming the missing path; the item form is
// an option for the cases that want it.
TEST_F(ServiceModelTest, ADeleteWithAMissingPathFailsInItsTaskOrByOptionInItsItems) {
  struct Row {
    const char* name;
    bool itemForm;      // the option asks for the item form
    std::string reply;  // "T": a task reply
    std::string poll;   // the task's reply; empty without a task
  };
  // Row 1 keeps the default options; its task fails naming /gone.txt with an empty "to", because a
  // delete has no target. Row 2 asks for the item form, which lists every item in submission order
  // with its own errno.
  const Row rows[] = {
      {"by default the service's task", false, "T",
       "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\",\"list\":["
       "{\"error_code\":-9,\"from\":\"/gone.txt\",\"to\":\"\"}]}"},
      {"the item form by option", true,
       "{\"errno\":12,\"info\":[{\"errno\":-9,\"path\":\"/gone.txt\"},"
       "{\"errno\":0,\"path\":\"/readme.txt\"}],\"request_id\":R}",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row restores the tree. A fresh ModelOptions passed to SetOptions also resets every
    // other option to its default.
    m_service.Model().SetTree(kUser, SampleTree());
    ModelOptions options;
    if (row.itemForm) {
      options.deleteFailsInTask = false;
    }
    m_service.Model().SetOptions(options);
    const std::string reply = FileOp("delete", "2", "[\"/gone.txt\",\"/readme.txt\"]");
    if (row.reply == "T") {
      EXPECT_THAT(reply, StartsWith("{\"errno\":0,\"info\":[],\"request_id\":R,\"taskid\":"));
      EXPECT_EQ(Poll(TaskId(reply)), row.poll);
    } else {
      EXPECT_EQ(reply, row.reply);
    }
    // In both forms the path that exists is removed even though the other path in the same request
    // fails.
    EXPECT_EQ(Tree().Find("/readme.txt"), nullptr);
    EXPECT_NE(Tree().Find("/docs"), nullptr);
  }
}

TEST_F(ServiceModelTest, BusyItemRefusesTheWholeRequestAtSubmission) {
  struct Row {
    const char* name;
    std::string opera;
    std::string async;
    std::string filelist;
    int busy;
  };
  // Each row fails /docs/notes/a.txt with a busy code. In the rename and delete rows it is not the
  // first path, which shows that the refusal names the busy path and not the first one submitted.
  const Row rows[] = {
      {"rename asking for a task", "rename", "2",
       "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"},"
       "{\"path\":\"/docs/notes/a.txt\",\"newname\":\"z.txt\"}]",
       111},
      {"synchronous rename", "rename", "0",
       "[{\"path\":\"/docs/notes/a.txt\",\"newname\":\"z.txt\"}]", 31034},
      {"copy", "copy", "2",
       "[{\"path\":\"/docs/notes/a.txt\",\"dest\":\"/empty\",\"newname\":\"a.txt\"}]", 111},
      {"move", "move", "2",
       "[{\"path\":\"/docs/notes/a.txt\",\"dest\":\"/empty\",\"newname\":\"a.txt\"}]", 31034},
      {"delete", "delete", "2", "[\"/readme.txt\",\"/docs/notes/a.txt\"]", 111},
  };
  const RemoteTree before = Tree();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fault is limited to one use, and the refusal uses it up, so each row sets it again.
    m_service.Model().FailItem("/docs/notes/a.txt", row.busy, 1);
    EXPECT_EQ(FileOp(row.opera, row.async, row.filelist),
              "{\"errno\":12,\"info\":[{\"errno\":" + std::to_string(row.busy) +
                  ",\"path\":\"/docs/notes/a.txt\"}],\"request_id\":R}");
    // A refused submission leaves the tree as it was and creates no task, not even in the
    // task-form rows.
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(m_service.Model().TaskCount(), 0);
  }
  // The fault was used up: the same request now goes through.
  EXPECT_THAT(FileOp("delete", "2", "[\"/docs/notes/a.txt\"]"),
              StartsWith("{\"errno\":0,\"info\":[],\"request_id\":R,\"taskid\":"));
  EXPECT_EQ(Tree().Find("/docs/notes/a.txt"), nullptr);
}

TEST_F(ServiceModelTest, RawUtf8NamesOptionLeavesNamesUnescaped) {
  m_service.Model().SetTree(kUser, RemoteTree::FromPaths({U8(u8"/d/中文.txt:1")}));
  EXPECT_THAT(List("/d"), HasSubstr("\"server_filename\":\"\\u4e2d\\u6587.txt\""));
  ModelOptions options;
  options.rawUtf8Names = true;
  m_service.Model().SetOptions(options);
  EXPECT_THAT(List("/d"), HasSubstr("\"path\":\"" + U8(u8"/d/中文.txt") + "\","));
  const std::string renamed = FileOp(
      "rename", "0",
      "[{\"path\":\"" + U8(u8"/d/中文.txt") + "\",\"newname\":\"" + U8(u8"英文.txt") + "\"}]");
  // The rename reply names the item by its old path, written raw under the option.
  EXPECT_EQ(renamed, "{\"errno\":0,\"info\":[{\"errno\":0,\"path\":\"" + U8(u8"/d/中文.txt") +
                         "\"}],\"request_id\":R}");
}

TEST_F(ServiceModelTest, CopyMakesNewIdsAndAnswersSameNames) {
  const std::string copied =
      FileOp("copy", "2", "[{\"path\":\"/docs/notes\",\"dest\":\"/empty\",\"newname\":\"notes\"}]");
  // Copying a folder copies its subtree. Every copy, the folder included, gets a new fs_id, so the
  // ids of the source and of the copy differ.
  EXPECT_THAT(Poll(TaskId(copied)),
              HasSubstr("\"task_errno\":0,\"status\":\"success\",\"list\":[{\"from\":"
                        "\"/docs/notes\",\"to\":\"/empty/notes\"}]}"));
  EXPECT_TRUE(Tree().Find("/empty/notes/a.txt") != nullptr);
  EXPECT_NE(Tree().FsId("/empty/notes/a.txt"), Tree().FsId("/docs/notes/a.txt"));
  EXPECT_NE(Tree().FsId("/empty/notes"), Tree().FsId("/docs/notes"));

  const std::string same =
      FileOp("copy", "2",
             "[{\"path\":\"/docs/notes/a.txt\",\"dest\":\"/empty/notes\",\"newname\":\"a.txt\"},"
             "{\"path\":\"/readme.txt\",\"dest\":\"/empty/notes\",\"newname\":\"readme.txt\"}]");
  // A same-name conflict fails the task with task_errno -30, not 4, and lists only the conflicting
  // item. readme.txt in the same request is still copied, because copyKeepsOthersOnConflict
  // defaults to true.
  EXPECT_EQ(Poll(TaskId(same)),
            "{\"errno\":0,\"request_id\":R,\"task_errno\":-30,\"status\":\"failed\",\"list\":["
            "{\"error_code\":-30,\"from\":\"/docs/notes/a.txt\",\"to\":\"/empty/notes/a.txt\"}]}");

  // ondup=newcopy makes a second copy beside the existing a.txt instead of failing.
  const std::string both = FileOp("copy", "2",
                                  "[{\"path\":\"/docs/notes/a.txt\",\"dest\":\"/empty/notes\","
                                  "\"newname\":\"a.txt\",\"ondup\":\"newcopy\"}]");
  EXPECT_THAT(Poll(TaskId(both)), HasSubstr("\"status\":\"success\""));
  // The four children of /empty/notes are the copied folder's own items plus readme.txt and the
  // newcopy duplicate from the two requests above.
  EXPECT_EQ(Tree().Find("/empty/notes")->children.size(), 4u);

  struct Row {
    const char* name;
    std::string item;
    std::string listHead;
  };
  // A missing source gives -9. A copy into its own subtree and a destination that does not exist
  // both give -7. Unlike a conflict, these failures report task_errno 4.
  const Row rows[] = {
      {"missing source", "{\"path\":\"/nope\",\"dest\":\"/empty\",\"newname\":\"nope\"}",
       "\"list\":[{\"error_code\":-9,\"from\":\"/nope\""},
      {"into itself", "{\"path\":\"/docs\",\"dest\":\"/docs/notes\",\"newname\":\"docs\"}",
       "\"list\":[{\"error_code\":-7,\"from\":\"/docs\""},
      {"missing destination", "{\"path\":\"/docs\",\"dest\":\"/nope\",\"newname\":\"docs\"}",
       "\"list\":[{\"error_code\":-7,\"from\":\"/docs\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THAT(Poll(TaskId(FileOp("copy", "2", "[" + row.item + "]"))),
                HasSubstr("\"task_errno\":4,\"status\":\"failed\"," + row.listHead));
  }
}

TEST_F(ServiceModelTest, SameNameCopyCanLeaveEveryItemUncopied) {
  ModelOptions options;
  // With this option off, a -30 conflict anywhere in the request cancels the whole copy:
  // readme.txt could have been copied into /empty, yet the tree stays as it was.
  options.copyKeepsOthersOnConflict = false;
  m_service.Model().SetOptions(options);
  const RemoteTree before = Tree();
  const std::string same =
      FileOp("copy", "2",
             "[{\"path\":\"/readme.txt\",\"dest\":\"/empty\",\"newname\":\"readme.txt\"},"
             "{\"path\":\"/docs/notes/a.txt\",\"dest\":\"/docs/notes\",\"newname\":\"a.txt\"}]");
  EXPECT_THAT(Poll(TaskId(same)),
              HasSubstr("\"task_errno\":-30,\"status\":\"failed\",\"list\":[{\"error_code\":-30,"
                        "\"from\":\"/docs/notes/a.txt\",\"to\":\"/docs/notes/a.txt\"}]}"));
  EXPECT_EQ(Tree(), before);
}

TEST_F(ServiceModelTest, MoveKeepsIdsAndTreatsMovesOntoThemselvesByOption) {
  const int64_t id = *Tree().FsId("/archive/a.part1.rar");
  // The doubled slash in dest is normalised. A move keeps the item's fs_id and removes the source
  // path.
  const std::string moved = FileOp(
      "move", "2",
      "[{\"path\":\"/archive/a.part1.rar\",\"dest\":\"/docs//\",\"newname\":\"a.part1.rar\"}]");
  EXPECT_THAT(Poll(TaskId(moved)), HasSubstr("\"task_errno\":0,\"status\":\"success\""));
  EXPECT_EQ(Tree().FsId("/docs/a.part1.rar"), id);
  EXPECT_EQ(Tree().Find("/archive/a.part1.rar"), nullptr);

  const std::string self = "[{\"path\":\"/readme.txt\",\"dest\":\"/\",\"newname\":\"readme.txt\"}]";
  // By default a move onto itself is a synchronous success that changes nothing.
  EXPECT_EQ(FileOp("move", "0", self),
            "{\"errno\":0,\"info\":[{\"errno\":0,\"path\":\"/readme.txt\"}],\"request_id\":R}");
  ModelOptions options;
  options.moveOntoItselfSucceeds = false;
  m_service.Model().SetOptions(options);
  // With moveOntoItselfSucceeds off, the same move fails with -8 in its task.
  EXPECT_THAT(Poll(TaskId(FileOp("move", "2", self))),
              HasSubstr("\"status\":\"failed\",\"list\":[{\"error_code\":-8,"));
  // Moving /docs to the root under the name music runs into the existing /music and fails with -8.
  EXPECT_THAT(Poll(TaskId(FileOp("move", "2",
                                 "[{\"path\":\"/docs\",\"dest\":\"/\",\"newname\":\"music\"}]"))),
              HasSubstr("\"list\":[{\"error_code\":-8,\"from\":\"/docs\""));
}

TEST_F(ServiceModelTest, CreateFolderQuotaAndUpdateHost) {
  // The path is percent-encoded with doubled and trailing slashes; the folder is created as
  // /archive/a.
  const std::string created =
      Post("/api/create?a=commit&channel=chunlei&web=1&app_id=250528&bdstoken=&clienttype=0",
           "path=" + PercentEncode("//archive/a/") + "&isdir=1&block_list=%5B%5D");
  const RemoteTree tree = Tree();
  const RemoteItem* folder = tree.Find("/archive/a");
  ASSERT_NE(folder, nullptr);
  const std::string time = std::to_string(folder->mtime);
  // The create reply has its own shape: the fs_id and times of the new folder, ctime equal to
  // mtime, the normalised path twice and no request_id.
  EXPECT_EQ(created,
            "{\"fs_id\":" + std::to_string(folder->fsId) +
                ",\"path\":\"/archive/a\",\"ctime\":" + time + ",\"mtime\":" + time +
                ",\"status\":0,\"isdir\":1,\"errno\":0,\"name\":\"/archive/a\",\"category\":6}");
  // A parent that does not exist gives -9, and no parents are created.
  EXPECT_EQ(Post("/api/create?a=commit", "path=%2Fnope%2Fa&isdir=1"),
            "{\"errno\":-9,\"request_id\":R}");

  // Total is FakeAccount's default quotaTotal. Used is the tree's UsedBytes, because quotaUsed is
  // left at -1.
  EXPECT_EQ(GetBody("/api/quota?clienttype=0&app_id=250528&web=1&dp-logid=1"),
            "{\"errno\":0,\"total\":2199023255552,\"used\":" + std::to_string(Tree().UsedBytes()) +
                ",\"request_id\":R}");

  const ClientReply manifest = Get("/softupdate/tarrowbyupdate.html?1700000000000", "");
  // With options.manifest empty, the sample manifest is served, with the requested host filled in
  // for {U}.
  EXPECT_EQ(manifest.body,
            "{\"data\":[{\"softname\":\"quillmere\",\"version\":\"11211\",\"up_time\":"
            "\"2024-01-01\",\"version_explain\":\"line1\\nline2\",\"version_force_update\":"
            "\"false\",\"downurl\":\"https://" +
                m_service.Host() + "/softupdate/x.zip?[rand]\"}]}");
  // Only this percent-encoded updater name is served, with options.updaterBody as its body;
  // another .exe name under /softupdate gives 404.
  const ClientReply updater = Get(
      "/softupdate/%E8%87%AA%E5%8A%A8%E5%8D%87%E7%BA%A7%E7%A8%8B%E5%BA%8F.exe?1700000000000", "");
  EXPECT_EQ(updater.status, 200);
  EXPECT_EQ(updater.body, "MZ quillmere updater");
  EXPECT_EQ(Get("/softupdate/other.exe", "").status, 404);
}

// Browsers showing the sign-in pages ask each host for its icon: an empty one,
// not an unexpected request (TearDown checks that none was recorded).
TEST_F(ServiceModelTest, TheSiteIconIsAnEmptyIcon) {
  // Both a signed-out and a signed-in browser get the same empty icon.
  for (const std::string& cookie : {std::string(), m_cookie}) {
    SCOPED_TRACE(cookie.empty() ? "without cookies" : "signed in");
    const ClientReply icon = Get("/favicon.ico", cookie);
    EXPECT_EQ(icon.status, 200);
    EXPECT_THAT(icon.head, HasSubstr("Content-Type: image/x-icon\r\n"));
    EXPECT_EQ(icon.body, "");
  }
}

TEST_F(ServiceModelTest, SignInSetsTheChosenCookiesAndRedirects) {
  const FakeAccount account = *m_service.Model().Account(kUser);
  const std::string target = "https://" + m_service.Host() + "/disk/main#/im/session";
  // The sign-in page posts to an absolute address on the same host and has the account's user name
  // filled in.
  const ClientReply page = Get("/login?redirecturl=" + PercentEncode(target), "");
  EXPECT_THAT(page.body, HasSubstr("action=\"https://" + m_service.Host() + "/login/submit\""));
  EXPECT_THAT(page.body, HasSubstr("name=\"user\" value=\"demo*01\""));

  struct Row {
    const char* name;
    SignInCookies cookies;
    std::string host;
    std::string setCookies;
  };
  // A named host gets BDUSS for its parent domain; an address gets host-only cookies.
  const std::string named = "pan.quill.localhost:" + std::to_string(m_service.Port());
  // The expected Set-Cookie text is matched as a substring, so rows that only need to show which
  // cookies come first give only a prefix. For kNone, Location is followed directly by
  // Content-Length, with no Set-Cookie in between.
  const Row rows[] = {
      {"all", SignInCookies::kAll, m_service.Host(),
       "Set-Cookie: BDUSS=" + account.bduss +
           "; path=/; HttpOnly\r\nSet-Cookie: STOKEN=" + account.stoken +
           "; path=/; HttpOnly\r\nSet-Cookie: BAIDUID=" + account.baiduid + "; path=/\r\n"},
      {"all, named host", SignInCookies::kAll, named,
       "Set-Cookie: BDUSS=" + account.bduss +
           "; path=/; domain=quill.localhost; HttpOnly\r\nSet-Cookie: STOKEN=" + account.stoken +
           "; path=/; HttpOnly\r\nSet-Cookie: BAIDUID=" + account.baiduid + "; path=/\r\n"},
      {"BDUSS only", SignInCookies::kBdussOnly, m_service.Host(),
       "Set-Cookie: BDUSS=" + account.bduss + "; path=/; HttpOnly\r\nSet-Cookie: BAIDUID="},
      {"lower case", SignInCookies::kLowerCaseNames, m_service.Host(),
       "Set-Cookie: bduss=" + account.bduss + "; path=/; HttpOnly\r\nSet-Cookie: stoken="},
      {"none", SignInCookies::kNone, m_service.Host(),
       "Location: " + target + "\r\nContent-Length: 0\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelOptions options;
    options.signInCookies = row.cookies;
    m_service.Model().SetOptions(options);
    ClientRequest submit;
    // The submission goes to row.host rather than BaseUrl, so the named-host row reaches the same
    // server under another name.
    submit.url = "https://" + row.host + "/login/submit";
    submit.caFile = m_service.CaFile();
    submit.method = "POST";
    // Every outcome is a 302 back to the redirect it was given, fragment included.
    submit.body = "user=" + PercentEncode(kUser) + "&redirect=" + PercentEncode(target);
    const ClientReply reply = Fetch(submit);
    EXPECT_EQ(reply.status, 302);
    EXPECT_THAT(reply.head, HasSubstr("Location: " + target + "\r\n"));
    EXPECT_THAT(reply.head, HasSubstr(row.setCookies));
  }
}

TEST_F(ServiceModelTest, FaultRulesAnswerFirstOrAfterTheOperation) {
  // The fault answers the first matching listing with the gone reply and, with times 1, lets the
  // next one through to the model.
  FaultRule gone;
  gone.name = "notes gone";
  gone.path = "/api/list";
  gone.textContains = "dir=/docs/notes";
  gone.times = 1;
  gone.reply = FakeReply::Json(GoneReply());
  m_service.Faults().Add(gone);
  EXPECT_EQ(List("/docs/notes"), "{\"errno\":-9,\"request_id\":R}");
  EXPECT_THAT(List("/docs/notes"), StartsWith("{\"errno\":0,"));

  FaultRule lost;
  lost.name = "rename done, reply lost";
  lost.queryContains = "opera=rename";
  // The connection is closed without a reply. The empty body of the first rename and the -9 of the
  // identical second one show that the first rename was still carried out.
  lost.applyFirst = true;
  lost.times = 1;
  lost.reply = FakeReply::Fault(ReplyFault::kCloseWithoutReply);
  m_service.Faults().Add(lost);
  const std::string rename = "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]";
  EXPECT_EQ(FileOp("rename", "0", rename), "");
  EXPECT_EQ(FileOp("rename", "0", rename),
            "{\"errno\":12,\"info\":[{\"errno\":-9,\"path\":\"/readme.txt\"}],\"request_id\":R}");
  // The rule is counted as picked twice, once for each of the two renames it matched.
  EXPECT_EQ(m_service.Faults().Picked("rename done, reply lost"), 2);
}

TEST_F(ServiceModelTest, StrictChecksRefuseAWrongBdstokenOrLogid) {
  const FakeAccount account = *m_service.Model().Account(kUser);
  ModelOptions options;
  options.strictBdstoken = true;
  options.strictLogid = true;
  m_service.Model().SetOptions(options);
  // /x does not exist, so a request that passes the strict checks still fails as an operation with
  // 12; that tells it apart from the -6 of a refused token.
  const std::string rename = "filelist=" + PercentEncode("[{\"path\":\"/x\",\"newname\":\"y\"}]");
  EXPECT_THAT(Post("/api/filemanager?opera=rename&async=0&bdstoken=ffff", rename),
              StartsWith("{\"errno\":-6,"));
  EXPECT_THAT(Post("/api/filemanager?opera=rename&async=0&bdstoken=" + account.bdstoken, rename),
              StartsWith("{\"errno\":12,"));
  // A file operation or folder creation without its token is refused too;
  // listings send it empty and pass.
  for (const std::string& target : {std::string("/api/filemanager?opera=rename&async=0&bdstoken="),
                                    std::string("/api/filemanager?opera=rename&async=0"),
                                    std::string("/api/create?a=commit&bdstoken=&clienttype=0")}) {
    SCOPED_TRACE(target);
    EXPECT_THAT(Post(target, rename + "&path=%2Fz&isdir=1"), StartsWith("{\"errno\":-6,"));
  }
  EXPECT_EQ(Tree().Find("/z"), nullptr);
  // A non-empty logid that is not the Base64 of BAIDUID is refused with -6; an empty one passes,
  // as the next listing shows.
  EXPECT_THAT(GetBody("/api/list?dir=%2F&logid=QUJD"), StartsWith("{\"errno\":-6,"));
  // The root listing sends the key empty.
  EXPECT_THAT(GetBody("/api/list?dir=%2F&bdstoken=&logid=&clienttype=0"),
              StartsWith("{\"errno\":0,"));
  // The logid is the Base64 of the BAIDUID value, sent raw.
  unsigned char base64[128] = {};
  EVP_EncodeBlock(base64, reinterpret_cast<const unsigned char*>(account.baiduid.data()),
                  static_cast<int>(account.baiduid.size()));
  EXPECT_THAT(GetBody("/api/list?dir=%2F&logid=" + std::string(reinterpret_cast<char*>(base64))),
              StartsWith("{\"errno\":0,"));
}

TEST_F(ServiceModelTest, ADelayedTaskChangesTheTreeOnlyWhenItsTurnComes) {
  ModelOptions options;
  // Four further requests must arrive before a task's work is done, counted separately from each
  // submission.
  options.taskDelayRequests = 4;
  m_service.Model().SetOptions(options);
  // Trace: after the delete come the rename (1), this listing (2) and the query (3), so the delete
  // is still pending. The listing at the next check is its fourth request, and it is done before
  // that listing is answered.
  const std::string deleted = FileOp("delete", "2", "[\"/docs/notes\"]");
  const std::string renamed =
      FileOp("rename", "2", "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]");
  // Both tasks run: the listing still shows both items, and so do the queries.
  EXPECT_THAT(List("/docs"), HasSubstr("\"server_filename\":\"notes\""));
  EXPECT_THAT(GetBody("/share/taskquery?taskid=" + TaskId(deleted)), HasSubstr("\"running\""));
  // Tree() is a call on the model and not a request, so it does not advance any turn.
  EXPECT_NE(Tree().Find("/readme.txt"), nullptr);
  // Their turns come: the delete's with the fourth request after it, the rename's after that.
  EXPECT_THAT(List("/docs"), Not(HasSubstr("\"server_filename\":\"notes\"")));
  EXPECT_THAT(GetBody("/share/taskquery?taskid=" + TaskId(deleted)), HasSubstr("\"success\""));
  // The rename's requests are the listing (1), the query (2), the listing (3) and the delete's
  // query (4), so by this query it is done as well.
  EXPECT_THAT(GetBody("/share/taskquery?taskid=" + TaskId(renamed)), HasSubstr("\"success\""));
  EXPECT_EQ(Tree().Find("/readme.txt"), nullptr);
  EXPECT_NE(Tree().Find("/r.txt"), nullptr);
  // A delayed delete whose item is missing fails in its task.
  const std::string missing = FileOp("delete", "2", "[\"/none\"]");
  // Three listings and then the query: the query is the fourth request, so the delete runs just
  // before it is answered and reports -9.
  for (int i = 0; i < 3; ++i) {
    List("/");
  }
  EXPECT_THAT(GetBody("/share/taskquery?taskid=" + TaskId(missing)),
              AllOf(HasSubstr("\"failed\""), HasSubstr("\"error_code\":-9")));
}

// A submission the service refuses as busy is answered at once, also while
// tasks are delayed: no task is made, nothing changes, and nothing reports a
// success later. A task whose operation is refused only when its turn comes
// fails as a whole.
TEST_F(ServiceModelTest, ABusyRefusalUnderTheTaskDelayAnswersAtOnce) {
  ModelOptions options;
  // A delay of 2, and each row sends three listings afterwards, more than enough for a pending
  // task to have run, to show that a refused submission never runs later.
  options.taskDelayRequests = 2;
  m_service.Model().SetOptions(options);
  const RemoteTree before = Tree();
  struct Row {
    const char* name;
    std::string opera;
    std::string filelist;
    int busy;
  };
  const Row rows[] = {
      {"copy", "copy",
       "[{\"path\":\"/readme.txt\",\"dest\":\"/empty\",\"newname\":\"readme.txt\"}]", 111},
      {"rename", "rename", "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]", 31034},
      {"delete", "delete", "[\"/readme.txt\"]", 111},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_service.Model().FailItem("/readme.txt", row.busy, 1);
    EXPECT_EQ(FileOp(row.opera, "2", row.filelist),
              "{\"errno\":12,\"info\":[{\"errno\":" + std::to_string(row.busy) +
                  ",\"path\":\"/readme.txt\"}],\"request_id\":R}");
    for (int i = 0; i < 3; ++i) {
      List("/");
    }
    EXPECT_EQ(Tree(), before);
    // No task exists after any of the refusals, so nothing can report success later.
    EXPECT_EQ(m_service.Model().TaskCount(), 0);
  }

  const std::string copied = FileOp(
      "copy", "2", "[{\"path\":\"/readme.txt\",\"dest\":\"/empty\",\"newname\":\"readme.txt\"}]");
  // The busy fault is set only after the copy was accepted, so the copy is refused when its turn
  // comes, on the second listing, and its task fails as a whole, without a list.
  m_service.Model().FailItem("/readme.txt", 111, 1);
  for (int i = 0; i < 2; ++i) {
    List("/");
  }
  EXPECT_EQ(Poll(TaskId(copied)),
            "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\"}");
  EXPECT_EQ(Tree(), before);
}

TEST_F(ServiceModelTest, AFailedTaskListsItsDoneItemsAfterTheFailuresByOption) {
  ModelOptions options;
  options.failedTaskListsDoneItems = true;
  m_service.Model().SetOptions(options);
  // Three renames in one task: readme.txt succeeds, gone.txt is missing (-9) and b.txt already
  // exists (-8).
  const std::string renamed = FileOp("rename", "2",
                                     "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"},"
                                     "{\"path\":\"/gone.txt\",\"newname\":\"g.txt\"},"
                                     "{\"path\":\"/docs/notes/a.txt\",\"newname\":\"b.txt\"}]");
  // The failures come first in submission order and the done item after them, and the task_errno
  // stays 4.
  EXPECT_EQ(Poll(TaskId(renamed)),
            "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\",\"list\":["
            "{\"error_code\":-9,\"from\":\"/gone.txt\",\"to\":\"/g.txt\"},"
            "{\"error_code\":-8,\"from\":\"/docs/notes/a.txt\",\"to\":\"/docs/notes/b.txt\"},"
            "{\"from\":\"/readme.txt\",\"to\":\"/r.txt\"}]}");
  // A task without failures is a success as before.
  const std::string copied =
      FileOp("copy", "2", "[{\"path\":\"/r.txt\",\"dest\":\"/empty\",\"newname\":\"r.txt\"}]");
  EXPECT_THAT(Poll(TaskId(copied)), HasSubstr("\"task_errno\":0,\"status\":\"success\",\"list\":["
                                              "{\"from\":\"/r.txt\",\"to\":\"/empty/r.txt\"}]}"));
}

// Tasks that end failed without a list, or that the service forgets as after
// a restart, have done their work all the same: a rename and a delete
// submitted as tasks, each polled once, with the tree checked afterwards.
TEST_F(ServiceModelTest, TasksFailedWithoutAListOrForgottenHaveDoneTheirWork) {
  const std::string failed =
      "{\"errno\":0,\"request_id\":R,\"task_errno\":4,\"status\":\"failed\"}";
  struct Row {
    const char* name;
    FaultSwitches switches;
    int taskDelay;
    bool renameFails;
    bool deleteFails;
  };
  // Requests in order: the rename (1), the delete (2), the rename's poll (3),
  // the delete's poll (4).
  const Row rows[] = {
      {"no fault", {}, 0, false, false},
      {"every task fails", {.failedTaskEvery = 1}, 0, true, true},
      {"every second task fails", {.failedTaskEvery = 2}, 0, false, true},
      {"every second task fails, done when its turn comes", {.failedTaskEvery = 2}, 1, false, true},
      {"both forgotten before the first poll", {.forgetTasksAtRequest = 3}, 0, true, true},
      {"forgotten while waiting for their turn", {.forgetTasksAtRequest = 3}, 10, true, true},
      {"forgotten before the delete was sent", {.forgetTasksAtRequest = 2}, 0, true, false},
  };
  // The exact-match branch is wrapped in Matcher<std::string> so that both branches of the
  // conditional have one type; HasSubstr converts to it.
  const auto answer = [&failed](bool fails, const std::string& from) {
    return fails ? ::testing::Matcher<std::string>(failed)
                 : HasSubstr("\"task_errno\":0,\"status\":\"success\",\"list\":[{\"from\":\"" +
                             from + "\"");
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Re-adding kUser replaces the account with a fresh SampleTree and drops any operations still
    // waiting from the previous row. A fresh ModelOptions resets the delay.
    m_service.Model().AddAccount(FakeAccount::Make(kUser, SampleTree()));
    ModelOptions options;
    options.taskDelayRequests = row.taskDelay;
    m_service.Model().SetOptions(options);
    // The switches are applied after SetOptions. The failedTaskEvery count starts from the
    // SetOptions that sets it, so the rename is always the first task counted.
    ApplyFaultSwitches(row.switches, m_service);
    const std::string rename =
        FileOp("rename", "2", "[{\"path\":\"/readme.txt\",\"newname\":\"r.txt\"}]");
    const std::string remove = FileOp("delete", "2", "[\"/docs/notes\"]");
    EXPECT_THAT(Poll(TaskId(rename)), answer(row.renameFails, "/readme.txt"));
    EXPECT_THAT(Poll(TaskId(remove)), answer(row.deleteFails, "/docs/notes"));
    RemoteTree expected = SampleTree();
    ASSERT_EQ(expected.Rename("/readme.txt", "r.txt", -8), kErrnoOk);
    ASSERT_EQ(expected.Remove("/docs/notes"), kErrnoOk);
    // Even a task that fails without a list, or one forgotten while still pending, leaves the
    // rename and the delete done: ForgetTasks first carries out what was waiting.
    EXPECT_EQ(Tree(), expected);
  }
}

// Every second file operation is done, and the service's own reply is held
// back longer than the sender waits; the operations between are answered at
// once.
TEST_F(ServiceModelTest, LateRepliesComeAfterTheOperationWasDone) {
  // Every second file operation has its reply held for 300 s; the operation itself is done before
  // the reply is held.
  ApplyFaultSwitches({.lateRepliesEvery = 2, .lateReplyMs = 300000}, m_service);
  // A reply that comes has all the time a loaded machine may need; the held
  // one is given up long before its 300 s.
  const auto rename = [this](const std::string& from, const std::string& to, long timeoutMs) {
    ClientRequest request;
    request.url = m_service.BaseUrl() + "/api/filemanager?opera=rename&async=0";
    request.caFile = m_service.CaFile();
    request.method = "POST";
    request.headers = {"Cookie: " + m_cookie};
    request.body =
        "filelist=" + PercentEncode("[{\"path\":\"" + from + "\",\"newname\":\"" + to + "\"}]");
    request.timeoutMs = timeoutMs;
    return Fetch(request);
  };
  // First rename: answered at once, so a generous timeout only guards against a slow machine.
  EXPECT_THAT(rename("/readme.txt", "a.txt", 30000).body,
              StartsWith("{\"errno\":0,\"info\":[{\"errno\":0,"));
  // The second rename is the held one. The client gives up after 1 s, yet the tree already shows
  // /b.txt while the reply is still held.
  const ClientReply late = rename("/a.txt", "b.txt", 1000);
  EXPECT_EQ(late.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_NE(Tree().Find("/b.txt"), nullptr);
  // The third rename is answered at once. It fails with -9 because /a.txt was renamed by the
  // second request whose reply never arrived.
  EXPECT_THAT(rename("/a.txt", "c.txt", 30000).body,
              HasSubstr("{\"errno\":-9,\"path\":\"/a.txt\"}"));
  // The late-replies rule is counted as picked for all three renames, including the two answered
  // on time.
  EXPECT_EQ(m_service.Faults().Picked(kLateRepliesRule), 3);
}

}  // namespace
