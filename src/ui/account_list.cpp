/*
 * Handles the account list's commands. Actions on the selection read the selected row, and
 * verification runs CheckAccountSession and writes each outcome back into its own row. Adding
 * checks the pasted cookies on a separate thread, then appends a row or updates an existing one.
 * The quota query fetches and shows the selected account's usage. Verification holds g_viewLock
 * for its whole run, and cookie text crosses between the widgets in code page 936.
 */
#include "ui/account_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "data/script_json_object.h"
#include "foundation/byte_size.h"
#include "foundation/contact_text.h"
#include "foundation/message_box.h"
#include "foundation/random_values.h"
#include "foundation/shared_locks.h"
#include "foundation/shell_open.h"
#include "foundation/text_search.h"
#include "foundation/thread_start.h"
#include "foundation/unicode_notation.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/desktop.h"
#include "ui/account_list_rows.h"
#include "ui/own_thread.h"
#include "ui/qt_text.h"
#include "web/account_session.h"
#include "web/account_session_check.h"
#include "web/folder_listing.h"
#include "web/http_request.h"
#include "web/main_window_controls.h"
#include "web/service_config.h"
#include "web/service_conventions.h"

namespace {

constexpr const char* kCookieEdit = "编辑框_百度cookies";
constexpr const char* kNothingSelected = "没有选中项目。";
// Attempts each session check is given.
constexpr int kCheckAttempts = 2;
// How long the quota result box stays up, in milliseconds.
constexpr int kQuotaBoxMs = 15000;

// The pasted cookie text in the code page 936 text the checks and the list
// take (the box holds typed text, ui/qt_text.h).
std::string PastedCookieText() {
  return EncodeFromUtf16(TypedTextUnits(GetControlStore().Text(kCookieEdit)), kCodePageLocal);
}

std::string AccountCookiesTutorialUrl() {
  // The tutorial page lives on the configured update host.
  return "https://" + GetServiceConfig().updateHost + "/help/account-cookies.html";
}

// Checks each row and writes the outcome into that row alone. Holds g_viewLock
// across the checks, so a folder listing and another verification wait.
void CheckRows(const std::vector<AccountRowRef>& rows) {
  std::lock_guard view(g_viewLock);
  for (const AccountRowRef& ref : rows) {
    // Each row shows checking first, so a long run shows its progress row by row.
    UpdateAccountRow(ref, [](AccountRow& row) { row.status = kStatusChecking; });
    std::string user;
    std::string bdstoken;
    std::string uk;
    CheckAccountSession(ref.row.cookies, user, bdstoken, uk, kCheckAttempts);
    UpdateAccountRow(ref, [&user](AccountRow& row) {
      // An empty user name from the check means expired; otherwise the row takes the user name the
      // check returned.
      if (user.empty()) {
        row.status = kStatusExpired;
      } else {
        row.user = user;
        row.status = kStatusValid;
      }
    });
  }
}

void ReportAdded(bool updated) {
  // The paste box is cleared only after a row was added or updated.
  GetControlStore().SetText(kCookieEdit, "");
  ShowStatusText(updated ? "cookies更新成功" : "cookies添加成功");
  ShowPlainMessageBox(
      updated ? "更新成功，如果需要软件下次自动导入此cookies，请点击 保存帐号列表 按钮。"
              : "添加成功，如果需要软件下次自动导入此cookies，请点击 保存帐号列表 按钮。");
}

}  // namespace

std::vector<AccountRow> ReadAccountRows() {
  std::vector<AccountRow> rows;
  // Copies each row's data out of the references that TakeAccountRows returns.
  for (const AccountRowRef& ref : TakeAccountRows()) {
    rows.push_back(ref.row);
  }
  return rows;
}

void SwitchWorkingAccount() {
  const std::optional<AccountRowRef> selected = SelectedAccountRow();
  if (!selected) {
    ShowPlainMessageBox(kNothingSelected);
    return;
  }
  // The working account switches at once, and the root folder tree then loads on a thread of its
  // own.
  SetWorkingAccount(selected->row.user, selected->row.cookies);
  StartOnOwnThread([] { LoadRootFolderTree(0); });
}

void CopySelectedCookies() {
  const std::optional<AccountRowRef> selected = SelectedAccountRow();
  if (!selected) {
    ShowPlainMessageBox(kNothingSelected);
    return;
  }
  // Cookies are kept in code page 936 and converted to widget text for the clipboard.
  QGuiApplication::clipboard()->setText(WidgetTextFromCp936(selected->row.cookies));
}

void VerifySelectedAccount() {
  const std::optional<AccountRowRef> selected = SelectedAccountRow();
  if (!selected) {
    ShowPlainMessageBox(kNothingSelected);
    return;
  }
  // Runs on the calling thread and holds g_viewLock until the check finishes.
  CheckRows({*selected});
}

void VerifyAllAccounts() {
  const std::vector<AccountRowRef> rows = TakeAccountRows();
  if (rows.empty()) {
    ShowPlainMessageBox("没有要验证的cookies.");
    return;
  }
  // The completion box appears only after every row was checked.
  CheckRows(rows);
  ShowPlainMessageBox("全部验证完成。");
}

ThreadHandle AddAccountFromPastedCookies() {
  const std::string text = PastedCookieText();
  if (text.empty()) {
    ShowTimedMessageBox("提示：", "请填入要添加的帐号的cookies", 5000, kBoxIconInformation);
    return nullptr;
  }
  // Text lacking stoken or bduss is refused without starting a thread, with an offer to open the
  // tutorial.
  if (FindText(text, "stoken", 1, true) == -1 || FindText(text, "bduss", 1, true) == -1) {
    if (ShowTimedMessageBox("提示：",
                            "请填入正确的百度帐号cookies，或填入的不完整。\r\n\r\n是否打开教程？",
                            10000, kBoxYesNo | kBoxIconWarning) == kBoxResultYes) {
      OpenWebPage(AccountCookiesTutorialUrl());
    }
    return nullptr;
  }
  // The thread receives an empty cookie argument, which makes AddOrUpdateAccountFromCookies read
  // the paste box itself.
  return StartThreadWithTexts(
      [](int, const std::string& cookies, const std::string&, const std::string&,
         const std::string&) { AddOrUpdateAccountFromCookies(cookies); },
      0, "", "");
}

void AddOrUpdateAccountFromCookies(const std::string& cookieText) {
  // Checked and kept as the row will hold it.
  const std::string cookies =
      AccountCookieCell(cookieText.empty() ? PastedCookieText() : cookieText);
  // An empty cell ends the call without any message.
  if (cookies.empty()) {
    return;
  }
  ShowStatusText("正在验证cookies有效性");
  std::string user;
  std::string bdstoken;
  std::string uk;
  CheckAccountSession(cookies, user, bdstoken, uk, kCheckAttempts);
  // An empty user name means the check failed; the status line explains, and no row changes.
  if (user.empty()) {
    ShowStatusText(
        std::string(
            "获取用户名失败，可能是cookies失效，或百度网盘已更新。如果一直出现此提示则联系更新，") +
        kBuiltInContactLine);
    return;
  }
  const AccountRow fresh{"", user, kStatusAdded, cookies, uk};
  // A true return means a new row was added; otherwise the user is asked whether to update the
  // listed account.
  if (AppendAccountRowUnlessListed(fresh)) {
    ReportAdded(false);
    return;
  }
  if (ShowPlainMessageBox("当前用户 " + user + " 已存在列表中，是否更新记录？", kBoxYesNo) !=
      kBoxResultYes) {
    // The check is over: the line says so instead of "checking" for ever.
    ShowStatusText("cookies有效，未更新列表中的记录");
    return;
  }
  // Same data as fresh, marked as updated.
  AccountRow updated = fresh;
  updated.status = kStatusUpdated;
  // The row may have been deleted while the question was open: then the
  // account comes back as a new row.
  ReportAdded(UpdateOrAppendAccountRow(updated));
}

void DeleteSelectedAccount() {
  const std::optional<AccountRowRef> selected = SelectedAccountRow();
  if (!selected) {
    ShowPlainMessageBox(kNothingSelected);
    return;
  }
  if (ShowPlainMessageBox("确定删除 " + selected->row.user + " 的cookies?", kBoxYesNo) ==
      kBoxResultYes) {
    // The row captured before the question is the one removed.
    RemoveAccountRow(*selected);
  }
}

ThreadHandle StartQuotaQuery() {
  const std::optional<AccountRowRef> selected = SelectedAccountRow();
  if (!selected) {
    ShowPlainMessageBox(kNothingSelected);
    return nullptr;
  }
  // The cookies of the row selected now go to the query thread.
  return StartThreadWithTexts(
      [](int, const std::string& cookies, const std::string&, const std::string&,
         const std::string&) { QueryAccountQuota(cookies); },
      0, selected->row.cookies);
}

void QueryAccountQuota(const std::string& cookieText) {
  // A mutable copy, since the request options take a pointer to it.
  std::string cookies = cookieText;
  const std::string reply = SendHttpRequest(
      ServiceUrl("/api/quota?clienttype=0&app_id=250528&web=1&dp-logid=" + MakeRandomLogId()),
      {.cookies = &cookies});
  std::string text;
  // A reply containing errno -6 is reported as expired cookies, matched as text before any
  // parsing.
  if (FindText(reply, "errno\":-6,\"") != -1) {
    text = "查询网盘容量时：cookies已失效，请重新登陆后操作。";
  } else {
    ScriptJsonObject json;
    json.CreateNamed();
    json.Parse(reply);
    const std::string total = json.GetText("total");
    // A missing total means failure; used is formatted as it was read.
    text = total.empty() ? "查询网盘容量时：查询失败，请重试。"
                         : "已使用：" + FormatByteSize(json.GetText("used")) + "\r\n总容量：" +
                               FormatByteSize(total);
  }
  // The result stays up for kQuotaBoxMs, which is 15 seconds.
  ShowTimedMessageBox("提示：", text, kQuotaBoxMs, kBoxIconInformation);
}
