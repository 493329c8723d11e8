/*
 * Keeps the working account snapshot and a flag for a pending account check behind one mutex.
 * SetWorkingAccount starts a check, and SetCheckedIdentity or SetAccountSession ends it. The
 * refusal box reads the flag to choose its message.
 */
#include "web/account_session.h"

#include <mutex>

#include "foundation/message_box.h"
#include "platform/desktop.h"

namespace {

std::mutex s_sessionMutex;
AccountSession s_session;
// Set from a switch of the working account until its check has written what
// it read; under s_sessionMutex.
bool s_checkUnderWay = false;

}  // namespace

AccountSession GetAccountSession() {
  std::lock_guard lock(s_sessionMutex);
  return s_session;
}

void SetAccountSession(const AccountSession& session) {
  std::lock_guard lock(s_sessionMutex);
  s_session = session;
  // A snapshot replaced whole is not waiting on any check.
  s_checkUnderWay = false;
}

void SetWorkingAccount(const std::string& user, const std::string& cookies) {
  std::lock_guard lock(s_sessionMutex);
  s_session = AccountSession{user, cookies, ""};
  s_checkUnderWay = true;
}

bool SetCheckedIdentity(const std::string& cookies, const std::string& user,
                        const std::string& bdstoken) {
  std::lock_guard lock(s_sessionMutex);
  // A check that read cookies no longer in use is dropped, and the flag is left as it was.
  if (s_session.cookies != cookies) {
    return false;
  }
  s_session.user = user;
  s_session.bdstoken = bdstoken;
  s_checkUnderWay = false;
  return true;
}

bool AccountCheckUnderWay(const std::string& cookies) {
  std::lock_guard lock(s_sessionMutex);
  return s_checkUnderWay && s_session.cookies == cookies;
}

void ShowFileOperationRefusal(const AccountSession& session, int timeoutMs) {
  // Empty cookies always get the sign-in-again notice.
  if (!session.cookies.empty() && AccountCheckUnderWay(session.cookies)) {
    ShowTimedMessageBox("提示：", kAccountCheckingNotice, timeoutMs, kBoxIconInformation);
  } else {
    ShowTimedMessageBox("提示：", kSignInAgainNotice, timeoutMs, kBoxIconWarning);
  }
}
