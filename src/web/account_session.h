#pragma once
// The working account: the user name, the cookie text and the bdstoken that
// every job request uses. It is kept as one snapshot that is swapped whole
// under a lock, so a reader never sees the user of one account with the
// cookies of another. A job or a request copies the snapshot once when it
// starts and works on that copy; switching accounts meanwhile does not
// redirect it.
//
// Texts are code page 936 (the cookie text is ASCII). Any thread.

#include <string>

struct AccountSession {
  std::string user;      // g_workingUser: the remote user name
  std::string cookies;   // g_workingCookies: the cookie text sent as the Cookie header
  std::string bdstoken;  // g_workingBdstoken: the request token of file operations
};

// The notices of a job refused because its snapshot has cookies but no
// bdstoken. File operations carry the token, so none is sent without it.
// While the check of the account just chosen is under way the token is simply
// not there yet; otherwise the check found none, or the service answered that
// the sign-in is no longer valid, and the account has to be checked again or
// signed in again. Each notice has one icon, whichever job shows it.
inline constexpr const char* kSignInAgainNotice =
    "当前帐号的登陆已失效，或者还没有验证成功，文件操作未发送。\r\n\r\n"
    "请点击 刷新根目录 重新验证此帐号；仍然不行时，请重新登陆此帐号（登陆百度帐号，或重新添加"
    "cookies）。";
inline constexpr const char* kAccountCheckingNotice = "正在验证帐号，请稍候";

// Whether file operations may go out with `session`: it has cookies and a
// bdstoken.
inline bool CanSendFileOperations(const AccountSession& session) {
  return !session.cookies.empty() && !session.bdstoken.empty();
}

// True while the check of the working account whose cookie text is `cookies`
// has not ended: from the switch to it until the check writes what it read.
bool AccountCheckUnderWay(const std::string& cookies);

// Tells why a job may not send file operations with `session`
// (CanSendFileOperations is false): a box titled "提示：" that closes after
// timeoutMs (0: waits for the user), with kAccountCheckingNotice and the
// information icon while the account's check is under way, else with
// kSignInAgainNotice and the warning icon. Blocks the calling thread until the
// box closes.
void ShowFileOperationRefusal(const AccountSession& session, int timeoutMs = 0);

// A copy of the current snapshot (all empty before an account is chosen).
AccountSession GetAccountSession();

// Replaces the whole snapshot.
void SetAccountSession(const AccountSession& session);

// Switches to another account: user and cookies replaced, bdstoken emptied
// (it belongs to the previous account until the session check reads it); the
// account's check is under way from now on.
void SetWorkingAccount(const std::string& user, const std::string& cookies);

// Writes what a session check read for `cookies`: the user name and bdstoken.
// Nothing changes when the working cookie text is no longer `cookies` (the
// account was switched while the check ran). Returns true when written; the
// account's check has then ended.
bool SetCheckedIdentity(const std::string& cookies, const std::string& user,
                        const std::string& bdstoken);
