// The private runtime folder a program started without a desktop session gets:
// made once per user with mode 0700, used again on later starts, and never a
// folder, link or file that someone else could have put there.

#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Where the folder is expected to come from: the variable as given, the per-user name under base,
// or another new folder under base.
enum class Expect { kGiven, kPerUser, kFresh, kNone };

// arrange prepares the per-user path before the call, and fileModeMask is the umask in force
// during it.
struct Row {
  const char* name;
  const char* variable;  // null: unset
  std::function<void(const std::string& perUser)> arrange;
  mode_t fileModeMask;
  Expect expect;
};

TEST(RuntimeFolderTest, APrivateFolderIsProvidedOnlyWhenNoneIsSet) {
  // chmod runs after create_directory, so the mode is exactly the one asked for whatever the umask
  // is.
  const auto folderWithMode = [](mode_t mode) {
    return [mode](const std::string& path) {
      fs::create_directory(path);
      chmod(path.c_str(), mode);
    };
  };
  const auto nothing = [](const std::string&) {};
  const Row rows[] = {
      {"unset: made for this user", nullptr, nothing, 022, Expect::kPerUser},
      {"empty counts as unset", "", nothing, 022, Expect::kPerUser},
      {"set: kept as it is", "/run/user/0", nothing, 022, Expect::kGiven},
      {"this user's private folder of an earlier start is used again", nullptr,
       folderWithMode(0700), 022, Expect::kPerUser},
      {"a mask that takes the owner's bits still gives mode 0700", nullptr, nothing, 0277,
       Expect::kPerUser},
      {"a folder others may enter is left alone", nullptr, folderWithMode(0755), 022,
       Expect::kFresh},
      {"a folder others may write is left alone", nullptr, folderWithMode(0777), 022,
       Expect::kFresh},
      {"a link to a private folder is not followed", nullptr,
       [](const std::string& path) {
         fs::create_directory(path + ".target");
         chmod((path + ".target").c_str(), 0700);
         // perUser itself is the link, so the later symlink_status calls see the link and not the
         // private folder it points to.
         fs::create_directory_symlink(path + ".target", path);
       },
       022, Expect::kFresh},
      {"a file of that name is left alone", nullptr,
       [](const std::string& path) { std::ofstream(path) << "x"; }, 022, Expect::kFresh},
      {"another user's folder is left alone", nullptr,
       [](const std::string& path) {
         fs::create_directory(path);
         chmod(path.c_str(), 0700);
         // Only root can give a folder away; otherwise the row shows the
         // same as the one above.
         if (geteuid() == 0) {
           // Gives the folder to uid 4242, which only root may do.
           EXPECT_EQ(chown(path.c_str(), 4242, 4242), 0);
         } else {
           // Without root the folder is made open to others, so the row is checked like the 0755
           // row.
           chmod(path.c_str(), 0755);
         }
       },
       022, Expect::kFresh},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder base;
    ScopedEnvironment variable("XDG_RUNTIME_DIR");
    if (row.variable != nullptr) {
      // The variable is set or cleared by each row itself, before the call.
      setenv("XDG_RUNTIME_DIR", row.variable, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    // The per-user name ends in the effective uid: uid 1000 gives "quillmere-runtime-1000" under
    // base.
    const std::string perUser = base.Utf8("quillmere-runtime-" + std::to_string(geteuid()));
    row.arrange(perUser);
    // symlink_status, so that a link row records the link itself and not its target.
    const fs::file_status before = fs::symlink_status(perUser);
    // umask returns the old mask, which is put back right after the call so later rows start with
    // it.
    const mode_t oldMask = umask(row.fileModeMask);
    const std::string folder = ProvideRuntimeFolder(base.Utf8());
    umask(oldMask);

    const char* now = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(now, nullptr);
    // The function also sets XDG_RUNTIME_DIR to the folder it returns.
    EXPECT_EQ(now, folder);
    if (row.expect == Expect::kGiven) {
      EXPECT_EQ(folder, row.variable);
      // A variable that is set is used as it is, and nothing is made under base.
      EXPECT_TRUE(fs::is_empty(base.Path()));
      continue;
    }
    if (row.expect == Expect::kPerUser) {
      EXPECT_EQ(folder, perUser);
    } else {
      EXPECT_NE(folder, perUser);
      // A fresh folder is made beside the one left alone, under the same base.
      EXPECT_EQ(fs::path(folder).parent_path(), base.Path());
      // What was there stays as it was.
      const fs::file_status after = fs::symlink_status(perUser);
      EXPECT_EQ(after.type(), before.type());
      EXPECT_EQ(after.permissions(), before.permissions());
    }
    struct stat status {};
    // lstat, not stat, so a link to a directory cannot pass as the directory.
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
    // 07777 keeps the setuid, setgid and sticky bits too, so only exactly 0700 passes. With mask
    // 0277 this shows the mode is set past the umask.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
  }
}

TEST(RuntimeFolderTest, NoFolderLeavesTheVariableUnset) {
  ScratchFolder scratch;
  ScopedEnvironment variable("XDG_RUNTIME_DIR");
  unsetenv("XDG_RUNTIME_DIR");
  // A base folder that does not exist gives an empty result.
  EXPECT_EQ(ProvideRuntimeFolder(scratch.Utf8("missing")), "");
  EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

}  // namespace
