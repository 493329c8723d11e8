// Every job that changes remote items refuses to start while the working
// account has no bdstoken, and says why in the same words with the same icon:
// the account's check is still under way (right after a switch), or it ended
// without a token (the sign-in has expired). Nothing reaches the service.

#include <gtest/gtest.h>

#include <functional>

#include "foundation/text_encodings.h"
#include "jobs/archive_job.h"
#include "jobs/copy_job.h"
#include "jobs/copy_job_state.h"
#include "jobs/rename_task.h"
#include "support/service_test_fixture.h"
#include "ui/remote_tree.h"
#include "web/account_session.h"
#include "web/folder_listing.h"
#include "web/folder_tree_model.h"
#include "web/main_window_controls.h"

namespace {

using ::testing::IsEmpty;

constexpr const char* kChecking = "正在验证帐号，请稍候";
constexpr const char* kExpired =
    "当前帐号的登陆已失效，或者还没有验证成功，文件操作未发送。\r\n\r\n"
    "请点击 刷新根目录 重新验证此帐号；仍然不行时，请重新登陆此帐号（登陆百度帐号，或重新添加"
    "cookies）。";

class SignInMissingTest : public ServiceTest {
 protected:
  // A tree with the root, "docs" and its file, "docs" current.
  static void FillTree() {
    FolderTreeModel& tree = GetFolderTree();
    const int root = tree.Add(-1, TextToUtf16("demo的网盘", true), kRootImage, kRootItemData);
    const int docs = tree.Add(root, TextToUtf16("docs", true), kFolderImage, kFolderItemData);
    tree.Add(docs, TextToUtf16("old.txt", true), 9, kFileItemData);
    tree.SetCurrent(docs);
  }
};

TEST_F(SignInMissingTest, EveryJobSaysWhyInTheSameWordsAndSendsNothing) {
  struct Job {
    const char* name;
    std::function<void()> start;
  };
  const Job jobs[] = {
      {"rename", [] { RunRenameTask(kRenameFirstRun); }},
      {"copy",
       [] {
         GetControlStore().SetText(kCopySourcesEdit, "[\"/docs/old.txt\"]");
         GetControlStore().SetText(kCopyDestinationEdit, "/f");
         EXPECT_EQ(OnStartCopyClicked(), nullptr);
       }},
      {"archive", [] { EXPECT_EQ(OnArchiveClicked(), nullptr); }},
      {"delete", [] { DeleteRemoteItem(); }},
  };
  struct State {
    const char* name;
    std::function<void(const std::string& cookies)> arrange;
    const char* text;
    int icon;
  };
  const State states[] = {
      {"switched, its check not ended",
       [](const std::string& cookies) { SetWorkingAccount("demo", cookies); }, kChecking,
       kBoxIconInformation},
      {"the check of the account switched away from ends meanwhile",
       [](const std::string& cookies) {
         SetWorkingAccount("other", "BDUSS=other");
         SetWorkingAccount("demo", cookies);
         EXPECT_FALSE(SetCheckedIdentity("BDUSS=other", "other", "token"));
       },
       kChecking, kBoxIconInformation},
      {"the check found no token",
       [](const std::string& cookies) {
         SetWorkingAccount("demo", cookies);
         EXPECT_TRUE(SetCheckedIdentity(cookies, "demo", ""));
       },
       kExpired, kBoxIconWarning},
      {"a snapshot given whole, without a token",
       [](const std::string& cookies) {
         SetAccountSession({"demo", cookies, ""});
       },
       kExpired, kBoxIconWarning},
  };
  for (const Job& job : jobs) {
    for (const State& state : states) {
      SCOPED_TRACE(std::string(job.name) + ": " + state.name);
      Reset();
      FillTree();
      state.arrange(Account().CookieText());
      const size_t mark = m_ui.desktop.Boxes().size();
      m_ui.desktop.AnswerNext(kBoxResultOk);
      job.start();
      const std::vector<RecordedBox> boxes = m_ui.desktop.Boxes();
      ASSERT_EQ(boxes.size(), mark + 1);
      EXPECT_EQ(boxes.back().caption, "提示：");
      EXPECT_EQ(boxes.back().text, state.text);
      EXPECT_EQ(boxes.back().type, state.icon);
      EXPECT_THAT(RequestsTo("/api/filemanager"), IsEmpty());
      EXPECT_THAT(RequestsTo("/api/create"), IsEmpty());
    }
  }
  SetAccountSession({});
}

// The real check, run by the root refresh: a job started before it ends is
// asked to wait; once it has ended with a token the job goes ahead.
TEST_F(SignInMissingTest, TheCheckOfTheRootRefreshEndsTheWait) {
  SetWorkingAccount("demo", Account().CookieText());
  EXPECT_TRUE(AccountCheckUnderWay(Account().CookieText()));
  LoadRootFolderTree(0);
  EXPECT_FALSE(AccountCheckUnderWay(Account().CookieText()));
  EXPECT_TRUE(CanSendFileOperations(GetAccountSession()));
  SetAccountSession({});
}

}  // namespace
