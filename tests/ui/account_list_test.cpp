// The account list's operations against the service emulator: adding from a
// pasted or handed-over cookie text, updating, verifying, deleting rows and
// the quota query.

#include "ui/account_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "fakeservice/service_replies.h"
#include "foundation/byte_size.h"
#include "foundation/shared_locks.h"
#include "foundation/text_encodings.h"
#include "foundation/wait_until.h"
#include "support/service_test_fixture.h"
#include "ui/account_list_rows.h"
#include "web/main_window_controls.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Name of the edit box that the pasted-cookie operations read. A successful add empties it, and a
// declined update leaves it as it was.
constexpr const char* kCookieEdit = "编辑框_百度cookies";

// Thin helpers over the service emulator and the control store. Cookies returns the cookie text
// the emulator's model holds for a user, so rows can be compared with exactly what the service
// would accept.
class AccountListTest : public ServiceTest {
 protected:
  static std::string Cookies(const std::string& user) { return Service().Model().CookieText(user); }
  // Registers an extra account in the emulator's model so its cookies can sign in next to the
  // default "demo" account.
  static void AddServiceAccount(const std::string& user) {
    Service().Model().AddAccount(FakeAccount::Make(user));
  }
  // The operations on the selected row read the selection from the control store, so this is how a
  // test picks a row.
  static void Select(int row) { GetControlStore().SetSelection(kAccountList, row); }
  // Returns every recorded message box in the order shown. Tests take its size before an operation
  // as a mark so that only new boxes are counted.
  std::vector<RecordedBox> Boxes() const { return m_ui.desktop.Boxes(); }
  // An ASSERT inside a void helper returns only from the helper, so a null handle records a
  // failure and the test goes on.
  static void WaitForThread(const ThreadHandle& thread) {
    ASSERT_NE(thread, nullptr);
    // There is no timeout here, so an operation thread that never ends hangs the test.
    while (IsThreadRunning(thread) == 1) {
      std::this_thread::yield();
    }
  }
};

// Each row is a text that the local checks must reject, paired with the exact box it must produce:
// text, type flags and timeout.
TEST_F(AccountListTest, PastedTextsAreCheckedBeforeAnyRequest) {
  struct Row {
    const char* text;
    const char* box;  // nullptr: accepted
    int type;
    std::int64_t timeoutMs;
  };
  // The empty text gets an information box with a 5000 ms timeout. A BDUSS without STOKEN, and a
  // lowercase stoken without BDUSS, both get a Yes/No warning with a 10000 ms timeout.
  const Row rows[] = {
      {"", "请填入要添加的帐号的cookies", kBoxIconInformation, 5000},
      {"BDUSS=abc; other=1", "请填入正确的百度帐号cookies，或填入的不完整。\r\n\r\n是否打开教程？",
       kBoxYesNo | kBoxIconWarning, 10000},
      {"stoken=1", "请填入正确的百度帐号cookies，或填入的不完整。\r\n\r\n是否打开教程？",
       kBoxYesNo | kBoxIconWarning, 10000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Reset();
    GetControlStore().SetText(kCookieEdit, row.text);
    // Yes is queued for the Yes/No warnings and OK for the information box. The two Yes answers
    // are what the opened-targets check after the loop expects.
    m_ui.desktop.AnswerNext((row.type & kBoxYesNo) != 0 ? kBoxResultYes : kBoxResultOk);
    const size_t mark = Boxes().size();
    // There is no WaitForThread here, because the box count and the request list are checked at
    // once. The rejection therefore has to happen before any thread or request starts.
    AddAccountFromPastedCookies();
    ASSERT_EQ(Boxes().size(), mark + 1);
    const RecordedBox box = Boxes().back();
    EXPECT_EQ(box.caption, "提示：");
    EXPECT_EQ(box.text, row.box);
    EXPECT_EQ(box.type, row.type);
    EXPECT_EQ(box.timeoutMs, row.timeoutMs);
    EXPECT_TRUE(Service().Requests().empty());
  }
  // Exactly two openings of the help page, one per Yes answer; the empty-text row opens nothing.
  EXPECT_THAT(m_ui.desktop.OpenedTargets(),
              ::testing::ElementsAre("https://update.test/help/account-cookies.html",
                                     "https://update.test/help/account-cookies.html"));
}

// The number "1" is the row's one-based position in the empty list. The cookies column holds the
// text exactly as pasted, and the uk comes from the emulator's account.
TEST_F(AccountListTest, PastedCookiesInCapitalsAddANewRow) {
  GetControlStore().SetText(kCookieEdit, Account().CookieText());  // BDUSS=...; STOKEN=...
  m_ui.desktop.AnswerNext(kBoxResultOk);
  WaitForThread(AddAccountFromPastedCookies());  // the add runs on a thread of its own
  const std::vector<AccountRow> rows = ReadAccountRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, "1");
  EXPECT_EQ(rows[0].user, "demo");
  EXPECT_EQ(rows[0].status, "刚添加");
  EXPECT_EQ(rows[0].cookies, Account().CookieText());
  EXPECT_EQ(rows[0].uk, Account().uk);
  EXPECT_EQ(GetControlStore().Text(kCookieEdit), "");
  EXPECT_EQ(m_ui.desktop.StatusText(1), "cookies添加成功");
  EXPECT_EQ(Boxes().back().caption, "信息：");
  EXPECT_EQ(Boxes().back().text,
            "添加成功，如果需要软件下次自动导入此cookies，请点击 保存帐号列表 按钮。");
}

TEST_F(AccountListTest, APastedTextWithATrailingTabIsCheckedAndAddedWithItsUk) {
  std::mutex mutex;
  std::vector<std::string> cookieHeaders;
  std::vector<std::string> statusLines;
  // Runs for every request the add thread sends. It records the Cookie header and the status text
  // at that moment under the mutex, and returns nullopt so the emulator answers as usual.
  Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
    std::lock_guard lock(mutex);
    cookieHeaders.push_back(request.Header("Cookie").value_or(""));
    statusLines.push_back(m_ui.desktop.StatusText(1));
    return std::nullopt;
  });
  // The trailing tab must be stripped before any request: every recorded Cookie header is compared
  // with the text without it.
  GetControlStore().SetText(kCookieEdit, Account().CookieText() + "\t");  // copied from a table
  m_ui.desktop.AnswerNext(kBoxResultOk);
  WaitForThread(AddAccountFromPastedCookies());
  const std::vector<AccountRow> rows = ReadAccountRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].user, "demo");
  EXPECT_EQ(rows[0].status, "刚添加");
  EXPECT_EQ(rows[0].cookies, Account().CookieText());
  EXPECT_EQ(rows[0].uk, Account().uk);
  // Guards against the uk comparison passing only because both sides are empty.
  EXPECT_FALSE(rows[0].uk.empty());
  std::lock_guard lock(mutex);
  ASSERT_FALSE(cookieHeaders.empty());
  // statusLines is filled alongside cookieHeaders, so index i pairs a request with the status
  // shown when it arrived.
  for (size_t i = 0; i < cookieHeaders.size(); ++i) {
    EXPECT_EQ(cookieHeaders[i], Account().CookieText());
    EXPECT_EQ(statusLines[i], "正在验证cookies有效性");  // shown before the first request
  }
  EXPECT_EQ(m_ui.desktop.StatusText(1), "cookies添加成功");
}

// Cookie tools export one pair per line: a line break or tab between two pairs
// separates them as "; " does, one inside a value is dropped. Either way the
// text signs in and the row holds the pairs as the service set them.
TEST_F(AccountListTest, APastedTextWithOnePairPerLineSignsIn) {
  const FakeAccount& account = Account();
  // Splits BDUSS at its first '~', and the tail keeps the '~'. For example, "ab~cd" gives the head
  // "ab" and the tail "~cd". If there is no '~', the head is the whole value and the tail is
  // empty.
  const std::string bdussHead = account.bduss.substr(0, account.bduss.find('~'));
  const std::string bdussTail = account.bduss.substr(bdussHead.size());
  struct Row {
    const char* name;
    std::string pasted;
  };
  // There are four layouts: LF with a trailing LF; CRLF with a blank line and no trailing break; a
  // tab with blanks around it; and a line break inside the BDUSS value.
  const Row rows[] = {
      {"line feeds", "BAIDUID=" + account.baiduid + "\nBDUSS=" + account.bduss +
                         "\nSTOKEN=" + account.stoken + "\n"},
      {"CR LF and a blank line", "BAIDUID=" + account.baiduid + "\r\n\r\nBDUSS=" + account.bduss +
                                     "\r\nSTOKEN=" + account.stoken},
      {"tabs with blanks around them",
       "BAIDUID=" + account.baiduid + " \t BDUSS=" + account.bduss + "\tSTOKEN=" + account.stoken},
      {"a line break inside a value as well", "BAIDUID=" + account.baiduid +
                                                  "\nBDUSS=" + bdussHead + "\n" + bdussTail +
                                                  "\nSTOKEN=" + account.stoken},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // Fresh locals for each row, so the hook records only this row's requests.
    std::mutex mutex;
    std::vector<std::string> cookieHeaders;
    Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
      std::lock_guard lock(mutex);
      cookieHeaders.push_back(request.Header("Cookie").value_or(""));
      return std::nullopt;
    });
    GetControlStore().SetText(kCookieEdit, row.pasted);
    m_ui.desktop.AnswerNext(kBoxResultOk);
    WaitForThread(AddAccountFromPastedCookies());
    // The hook captures this iteration's locals by reference. Clearing it here keeps a late
    // request from touching them once they go out of scope at the end of the iteration.
    Service().ClearHook();
    const std::vector<AccountRow> added = ReadAccountRows();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].user, "demo");
    // The stored cookies are the account's own "; "-separated text, whatever layout was pasted.
    EXPECT_EQ(added[0].cookies, account.CookieText());
    EXPECT_EQ(added[0].uk, account.uk);
    EXPECT_EQ(m_ui.desktop.StatusText(1), "cookies添加成功");
    std::lock_guard lock(mutex);
    ASSERT_FALSE(cookieHeaders.empty());
    for (const std::string& header : cookieHeaders) {
      EXPECT_EQ(header, account.CookieText());
    }
  }
}

TEST_F(AccountListTest, AnExistingUserIsUpdatedOnlyAfterYes) {
  AddServiceAccount("alice");
  // alice's row sits first with uk "1" so the test can show it is untouched. The demo row has
  // stale cookies and an empty number. "kept" in the edit box shows whether the edit gets cleared.
  ReplaceAccountRows({{"", "alice", "有效", "BDUSS=old; STOKEN=old", "1"},
                      {"", "demo", "从记录导入", "BDUSS=stale; STOKEN=stale", ""}});
  GetControlStore().SetText(kCookieEdit, "kept");

  // With only No queued, the question is the last box. The demo row, the edit box and the status
  // line must all show that nothing was updated.
  m_ui.desktop.AnswerNext(kBoxResultNo);
  AddOrUpdateAccountFromCookies(Account().CookieText());
  EXPECT_EQ(Boxes().back().text, "当前用户 demo 已存在列表中，是否更新记录？");
  EXPECT_EQ(Boxes().back().type, kBoxYesNo);
  EXPECT_EQ(ReadAccountRows()[1].cookies, "BDUSS=stale; STOKEN=stale");
  EXPECT_EQ(GetControlStore().Text(kCookieEdit), "kept");
  EXPECT_EQ(m_ui.desktop.StatusText(1), "cookies有效，未更新列表中的记录");

  // Yes answers the update question and OK answers the success box that follows it.
  m_ui.desktop.AnswerNext(kBoxResultYes);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  AddOrUpdateAccountFromCookies(Account().CookieText());
  const std::vector<AccountRow> rows = ReadAccountRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cookies, "BDUSS=old; STOKEN=old");
  // The number column was empty before the update. It becomes "2", the row's one-based position.
  EXPECT_EQ(rows[1].number, "2");
  EXPECT_EQ(rows[1].status, "刚更新");
  EXPECT_EQ(rows[1].cookies, Account().CookieText());
  EXPECT_EQ(rows[1].uk, Account().uk);
  EXPECT_EQ(GetControlStore().Text(kCookieEdit), "");
  EXPECT_EQ(m_ui.desktop.StatusText(1), "cookies更新成功");
  EXPECT_EQ(Boxes().back().text,
            "更新成功，如果需要软件下次自动导入此cookies，请点击 保存帐号列表 按钮。");
}

TEST_F(AccountListTest, AHomePageWithABareUkAndAnEscapedNameFillsBothColumns) {
  ModelOptions options;
  options.numericUkEscapedName = true;
  // This option makes the emulator's home page give a bare numeric uk and an escaped name. The add
  // must decode the name and still find the uk.
  Service().Model().SetOptions(options);
  AddServiceAccount(U8(u8"张三"));
  m_ui.desktop.AnswerNext(kBoxResultOk);
  AddOrUpdateAccountFromCookies(Cookies(U8(u8"张三")));
  ASSERT_EQ(ReadAccountRows().size(), 1u);
  EXPECT_EQ(ReadAccountRows()[0].user, "张三");
  EXPECT_EQ(ReadAccountRows()[0].uk, Service().Model().Account(U8(u8"张三"))->uk);
  // Guards against the uk comparison passing with two empty strings.
  EXPECT_FALSE(ReadAccountRows()[0].uk.empty());
}

TEST_F(AccountListTest, ARevokedTextLeavesTheListAlone) {
  const std::string cookies = Account().CookieText();
  Service().Model().RevokeAccount("demo");
  ReplaceAccountRows({{"", "other", "有效", "BDUSS=o", ""}});
  AddOrUpdateAccountFromCookies(cookies);
  ASSERT_EQ(ReadAccountRows().size(), 1u);
  EXPECT_EQ(ReadAccountRows()[0].user, "other");
  EXPECT_THAT(m_ui.desktop.StatusText(1),
              StartsWith("获取用户名失败，可能是cookies失效，或百度网盘已更新。"));
  EXPECT_THAT(m_ui.desktop.StatusText(1), HasSubstr("800066888"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AccountListTest, TwoConcurrentAddsOfOneNewUserGiveOneRow) {
  // Both session checks are held until both have arrived, so both adds look
  // the user up at about the same moment.
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  // Each session check on "/" waits until two have arrived, with a 5 s cap so a lone arrival
  // cannot hang the test. This lines up both adds' lookups.
  Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
    if (request.Path() == "/") {
      std::unique_lock lock(mutex);
      ++waiting;
      arrived.notify_all();
      arrived.wait_for(lock, std::chrono::seconds(5), [&] { return waiting >= 2; });
    }
    return std::nullopt;
  });
  // One success box and one update question, in either order; neither
  // answer is Yes.
  m_ui.desktop.AnswerNext(kBoxResultNo);
  m_ui.desktop.AnswerNext(kBoxResultNo);
  const std::string cookies = Account().CookieText();
  // Both threads call the add directly. The test demands one row and exactly one update question,
  // so the second add must see the row the first one inserted.
  std::thread first([&] { AddOrUpdateAccountFromCookies(cookies); });
  std::thread second([&] { AddOrUpdateAccountFromCookies(cookies); });
  first.join();
  second.join();
  ASSERT_EQ(ReadAccountRows().size(), 1u);
  int questions = 0;
  for (const RecordedBox& box : Boxes()) {
    questions += box.text == "当前用户 demo 已存在列表中，是否更新记录？" ? 1 : 0;
  }
  EXPECT_EQ(questions, 1);
}

TEST_F(AccountListTest, VerificationWritesTheOutcomeIntoEachRow) {
  AddServiceAccount("alice");
  const std::string aliceCookies = Cookies("alice");
  Service().Model().RevokeAccount("alice");
  // "old-demo" holds demo's live cookies. "alice-as-stored" holds cookies that are revoked above,
  // with uk "5" so the test can see it is kept.
  ReplaceAccountRows({{"", "old-demo", "从记录导入", Account().CookieText(), ""},
                      {"", "alice-as-stored", "有效", aliceCookies, "5"}});
  m_ui.desktop.AnswerNext(kBoxResultOk);
  VerifyAllAccounts();
  const std::vector<AccountRow> rows = ReadAccountRows();
  // A valid row gets the service's user name written over the stored one; an invalid row keeps its
  // stored name.
  EXPECT_EQ(rows[0].user, "demo");
  EXPECT_EQ(rows[0].status, "有效");
  EXPECT_EQ(rows[0].uk, "");                   // columns 3 and 4 stay
  EXPECT_EQ(rows[1].user, "alice-as-stored");  // the name is kept as it was
  EXPECT_EQ(rows[1].status, "已失效");
  EXPECT_EQ(rows[1].uk, "5");
  EXPECT_EQ(Boxes().back().text, "全部验证完成。");

  // Second part: the selected-row verification must flip demo's row to the expired status and
  // leave its name as demo.
  Select(0);
  Service().Model().RevokeAccount("demo");
  VerifySelectedAccount();
  EXPECT_EQ(ReadAccountRows()[0].status, "已失效");
  EXPECT_EQ(ReadAccountRows()[0].user, "demo");
}

TEST_F(AccountListTest, AVerificationHoldsTheViewLockAndShowsItsStatusAcrossItsRequests) {
  struct Row {
    const char* name;
    void (*verify)();
    std::vector<std::string> checkedUsers;
    bool endBox;  // "全部验证完成。"
  };
  // Selecting row 1 means the selected-row case checks only alice. Verifying all checks demo and
  // then alice, and only that case ends with the completion box.
  const Row rows[] = {
      {"the selected row", &VerifySelectedAccount, {"alice"}, false},
      {"every row, without leaving the lock between them",
       &VerifyAllAccounts,
       {"demo", "alice"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    AddServiceAccount("alice");
    ReplaceAccountRows({{"", "demo", "从记录导入", Account().CookieText(), ""},
                        {"", "alice", "从记录导入", Cookies("alice"), ""}});
    Select(1);
    // Each request notes whether another thread holds the view lock, and the
    // status of the row whose cookies it carries.
    std::mutex mutex;
    std::vector<std::string> seen;
    Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
      // A failed try_lock means the view lock is held elsewhere. A successful one is released at
      // once so the verification is never blocked by the probe.
      const bool lockHeld = !g_viewLock.try_lock();
      if (!lockHeld) {
        g_viewLock.unlock();
      }
      const std::string cookie = request.Header("Cookie").value_or("");
      // Finds the row whose cookies this request carries, so the entry names the row being checked
      // and shows its status at that instant.
      for (const AccountRow& listed : ReadAccountRows()) {
        if (listed.cookies == cookie) {
          std::lock_guard lock(mutex);
          seen.push_back(listed.user + (lockHeld ? " locked " : " unlocked ") + listed.status);
        }
      }
      return std::nullopt;
    });
    // An OK is queued only for the case that shows the completion box, so no stray answer is left
    // for a later box.
    if (row.endBox) {
      m_ui.desktop.AnswerNext(kBoxResultOk);
    }
    std::thread verification(row.verify);
    verification.join();
    std::vector<std::string> expected;
    for (const std::string& user : row.checkedUsers) {
      expected.push_back(user + " locked 验证中");
    }
    std::lock_guard lock(mutex);
    // One check can send several requests for a row, so consecutive duplicates are collapsed. What
    // remains must be one "locked" entry per row, in row order.
    std::vector<std::string> distinct;
    for (const std::string& entry : seen) {
      if (distinct.empty() || distinct.back() != entry) {
        distinct.push_back(entry);
      }
    }
    EXPECT_EQ(distinct, expected);  // every request, in the order of the rows
    // Once the verification has finished, the view lock must be free again.
    EXPECT_TRUE(g_viewLock.try_lock());
    g_viewLock.unlock();
    // After the check, each verified row must hold the valid status.
    for (const std::string& user : row.checkedUsers) {
      for (const AccountRow& listed : ReadAccountRows()) {
        if (listed.user == user) {
          EXPECT_EQ(listed.status, "有效");
        }
      }
    }
  }
}

TEST_F(AccountListTest, SwitchingMakesTheSelectedRowTheWorkingAccountAndListsItsRoot) {
  AddServiceAccount("alice");
  const FakeAccount alice = *Service().Model().Account("alice");
  // The working account starts as demo and alice is selected. The refresh button is disabled so
  // the wait below can see the listing thread enable it again.
  SetAccountSession({"demo", Account().CookieText(), Account().bdstoken});
  ReplaceAccountRows({{"", "demo", "有效", Account().CookieText(), ""},
                      {"", "alice", "有效", Cookies("alice"), ""}});
  Select(1);
  GetControlStore().SetEnabled(kRefreshButton, false);
  SwitchWorkingAccount();
  // The root listing runs on a thread of its own; it gives the refresh
  // button back and then writes its closing status line, the last thing it
  // does. Waiting for the line keeps its thread from running on into the
  // fixture's end.
  // The checks below fail when it never comes.
  WaitUntil(
      [this] {
        return GetControlStore().Enabled(kRefreshButton) &&
               m_ui.desktop.StatusText(1).find("获取网盘主目录列表成功") != std::string::npos;
      },
      120000);
  const AccountSession session = GetAccountSession();
  EXPECT_EQ(session.user, "alice");
  EXPECT_EQ(session.cookies, Cookies("alice"));
  EXPECT_EQ(session.bdstoken, alice.bdstoken);
  const std::vector<RecordedRequest> listings = RequestsTo("/api/list");
  ASSERT_FALSE(listings.empty());
  // Every listing request must carry alice's cookies, not the previous working account's.
  for (const RecordedRequest& request : listings) {
    EXPECT_EQ(request.Header("Cookie").value_or(""), Cookies("alice"));
  }
  ASSERT_TRUE(GetFolderTree().Exists(0));
  EXPECT_EQ(GetFolderTree().Item(0).textUtf16, TextToUtf16("alice的网盘", true));
}

TEST_F(AccountListTest, CopyingCookiesPutsTheSelectedRowsTextOnTheClipboard) {
  ReplaceAccountRows({{"", "demo", "有效", "BDUSS=first; STOKEN=1", ""},
                      {"", "alice", "有效", "BDUSS=second; STOKEN=2", ""}});
  // The clipboard is seeded with "before", so a copy that never happened cannot pass.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Select(1);
  CopySelectedCookies();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("BDUSS=second; STOKEN=2"));
}

TEST_F(AccountListTest, SwitchingOrCopyingWithoutASelectionOnlySaysSo) {
  ReplaceAccountRows({{"", "demo", "有效", Account().CookieText(), ""}});
  SetAccountSession({"other", "BDUSS=other", ""});
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // Each operation, run with rows present but nothing selected, must show its box and change
  // nothing. After the loop the session, the clipboard and the request list are checked.
  for (void (*operation)() : {&SwitchWorkingAccount, &CopySelectedCookies}) {
    m_ui.desktop.AnswerNext(kBoxResultOk);
    operation();
    EXPECT_EQ(Boxes().back().text, "没有选中项目。");
  }
  EXPECT_EQ(GetAccountSession().user, "other");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(AccountListTest, NothingToVerifyOrNothingSelected) {
  // Three OKs for three boxes: one for verifying an empty list, then one each for verifying and
  // deleting with a row but no selection.
  for (int i = 0; i < 3; ++i) {
    m_ui.desktop.AnswerNext(kBoxResultOk);
  }
  VerifyAllAccounts();
  ReplaceAccountRows({{"", "demo", "有效", "c", ""}});
  VerifySelectedAccount();
  DeleteSelectedAccount();
  // Exactly three boxes, so the deletion never reached its confirmation question.
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].text, "没有要验证的cookies.");
  EXPECT_EQ(Boxes()[1].text, "没有选中项目。");
  EXPECT_EQ(Boxes()[2].text, "没有选中项目。");
  // Only the deletion's box is checked for its caption.
  EXPECT_EQ(Boxes()[2].caption, "信息：");
  EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(AccountListTest, RowNumbersStayAfterADeletionAndTheNextAddCountsRows) {
  ReplaceAccountRows(
      {{"", "a", "有效", "c1", ""}, {"", "b", "有效", "c2", ""}, {"", "c", "有效", "c3", ""}});
  SetAccountSession({"b", "c2", "t"});
  Select(1);
  m_ui.desktop.AnswerNext(kBoxResultYes);
  DeleteSelectedAccount();
  EXPECT_EQ(Boxes().back().text, "确定删除 b 的cookies?");
  m_ui.desktop.AnswerNext(kBoxResultOk);
  AddOrUpdateAccountFromCookies(Account().CookieText());
  std::vector<std::string> numbers;
  std::vector<std::string> users;
  for (const AccountRow& row : ReadAccountRows()) {
    numbers.push_back(row.number);
    users.push_back(row.user);
  }
  // Surviving rows keep their numbers. With a and c left, adding demo makes 3 rows, so the new row
  // gets "3" and shares c's number.
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3", "3"}));
  EXPECT_EQ(users, (std::vector<std::string>{"a", "c", "demo"}));
  // Deleting b's row does not touch the working account, even though it used b's cookies.
  EXPECT_EQ(GetAccountSession().cookies, "c2");  // the working account stays
}

TEST_F(AccountListTest, ARowDeletedDuringItsCheckIsNotWrittenAndNoOtherRowChanges) {
  AddServiceAccount("alice");
  AddServiceAccount("bob");
  const std::string alice = Cookies("alice");
  ReplaceAccountRows(
      {{"", "alice-old", "有效", alice, ""}, {"", "bob-old", "有效", Cookies("bob"), ""}});
  std::promise<void> held;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool first = true;
  // Blocks only the first session check whose cookies contain the first 20 characters of alice's
  // text. It signals held, then waits for release, with a 10 s cap so a broken test ends.
  Service().SetHook([&](const RecordedRequest& request) -> std::optional<FakeReply> {
    const std::string cookie = request.Header("Cookie").value_or("");
    if (request.Path() == "/" && first && cookie.find(alice.substr(0, 20)) != std::string::npos) {
      first = false;
      held.set_value();
      released.wait_for(std::chrono::seconds(10));
    }
    return std::nullopt;
  });
  // Answers are used in order: Yes confirms the deletion, and OK answers the completion box.
  m_ui.desktop.AnswerNext(kBoxResultYes);  // the deletion
  m_ui.desktop.AnswerNext(kBoxResultOk);   // "全部验证完成。"
  std::thread verification([] { VerifyAllAccounts(); });
  // At this point the verification is part-way through checking alice's row, which the test now
  // deletes.
  held.get_future().wait();
  Select(0);
  DeleteSelectedAccount();
  release.set_value();
  verification.join();
  const std::vector<AccountRow> rows = ReadAccountRows();
  // Only bob's row is left. It keeps its number "2", gets its verified name and status, and
  // alice's result is written nowhere.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, "2");
  EXPECT_EQ(rows[0].user, "bob");
  EXPECT_EQ(rows[0].status, "有效");
}

TEST_F(AccountListTest, QuotaBoxes) {
  struct Row {
    std::string reply;
    std::string text;
  };
  // Byte counts as strings for FormatByteSize: 2199023255552 is 2^41 and 1073741824 is 1024^3.
  const std::string total = "2199023255552";
  const std::string used = "1073741824";
  // Four replies: full sizes give the formatted box; an invalid-session reply gives its own text;
  // a reply with only "used", or an empty body, gives the retry text.
  const Row rows[] = {
      {QuotaReply(2199023255552, 1073741824),
       "已使用：" + FormatByteSize(used) + "\r\n总容量：" + FormatByteSize(total)},
      {InvalidReply(), "查询网盘容量时：cookies已失效，请重新登陆后操作。"},
      {"{\"errno\":0,\"used\":5}", "查询网盘容量时：查询失败，请重试。"},
      {"", "查询网盘容量时：查询失败，请重试。"},
  };
  AddServiceAccount("alice");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    Reset();
    Fault("quota", "/api/quota", "", FakeReply::Json(row.reply));
    m_ui.desktop.AnswerNext(kBoxResultOk);
    const size_t mark = Boxes().size();
    QueryAccountQuota(Cookies("alice"));
    ASSERT_EQ(Boxes().size(), mark + 1);
    const RecordedBox box = Boxes().back();
    EXPECT_EQ(box.caption, "提示：");
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(box.type, kBoxIconInformation);
    // Every outcome uses the same information box with a 15000 ms timeout.
    EXPECT_EQ(box.timeoutMs, 15000);
    const std::vector<RecordedRequest> requests = RequestsTo("/api/quota");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Cookie").value_or(""), Cookies("alice"));
    // Only the prefix is compared, because the dp-logid value that follows is not fixed.
    EXPECT_THAT(requests[0].target,
                StartsWith("/api/quota?clienttype=0&app_id=250528&web=1&dp-logid="));
  }
}

TEST_F(AccountListTest, TheQuotaMenuTakesTheSelectedRowsCookiesWhenChosen) {
  AddServiceAccount("alice");
  ReplaceAccountRows({{"", "demo", "有效", Account().CookieText(), ""},
                      {"", "alice", "有效", Cookies("alice"), ""}});
  Select(1);
  m_ui.desktop.AnswerNext(kBoxResultOk);
  // The query starts with row 1 selected, so it must use alice's cookies even after row 0 is
  // selected below.
  const ThreadHandle query = StartQuotaQuery();
  Select(0);  // a later choice does not redirect the running query
  WaitForThread(query);
  ASSERT_EQ(RequestsTo("/api/quota").size(), 1u);
  EXPECT_EQ(RequestsTo("/api/quota")[0].Header("Cookie").value_or(""), Cookies("alice"));
}

}  // namespace
