// A library the sign-in tests load from a test's folder (a bridge or engine
// copied there) keeps its file until the process ends, so that a sanitizer's
// later report (a leak found at exit) still names its functions; the folder
// is gone once the process has ended. A folder nothing was loaded from goes
// when its test ends.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFolder = "QUILLMERE_LOADED_LIBRARY_CHILD";
constexpr const char* kLibraryName = "copied_library.so";

// Copies the recording bridge into a folder, loads it from there when `load`
// says so, and ends the folder; the copy's path.
fs::path CopyLoadAndEndFolder(bool load) {
  ScratchFolder folder;
  const fs::path copy = folder.Path() / kLibraryName;
  fs::copy_file(WV2_RECORDING_FULL, copy);
  if (load) {
    EXPECT_NE(dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
  }
  return copy;
}

TEST(LoadedLibraryFolder, AFolderStaysWhileALibraryLoadedFromItIsInThisProcess) {
  struct Row {
    const char* name;
    bool load;
  };
  const Row rows[] = {{"nothing loaded from it", false}, {"a library loaded from it", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path copy = CopyLoadAndEndFolder(row.load);
    EXPECT_EQ(fs::exists(copy), row.load);
    EXPECT_EQ(fs::exists(copy.parent_path()), row.load);
  }
}

// Runs in the process the next test starts: loads a copy from a folder inside
// the one it is given, ends the folder and tells where the copy was.
TEST(LoadedLibraryFolder, ChildProcessLoadsACopy) {
  if (std::getenv(kChildFolder) == nullptr) {
    GTEST_SKIP() << "the process started by AKeptFolderIsGoneOnceTheProcessHasEnded";
  }
  const fs::path copy = CopyLoadAndEndFolder(true);
  EXPECT_TRUE(fs::exists(copy));
  std::printf("copy kept at [%s]\n", copy.c_str());
}

TEST(LoadedLibraryFolder, AKeptFolderIsGoneOnceTheProcessHasEnded) {
  ScratchFolder base;
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string filter = "--gtest_filter=LoadedLibraryFolder.ChildProcessLoadsACopy";
  char* argv[] = {const_cast<char*>("child"), filter.data(), nullptr};
  pid_t child = 0;
  int spawned = 0;
  {
    const ScopedEnvironment asChild(kChildFolder, "1");
    const ScopedEnvironment inBase("QUILLMERE_TEST_TMP", base.Utf8());
    // The child's results are no run's own.
    const ScopedEnvironment results("GTEST_OUTPUT");
    unsetenv("GTEST_OUTPUT");
    spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  ASSERT_EQ(spawned, 0);
  // The output ends when the child and the remover it started have both
  // ended: the remover holds the child's standard error until it is done.
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  const size_t start = text.find("copy kept at [");
  ASSERT_NE(start, std::string::npos) << text;
  const size_t from = start + std::string("copy kept at [").size();
  const fs::path copy = text.substr(from, text.find(']', from) - from);
  EXPECT_EQ(copy.parent_path().parent_path(), base.Path());
  EXPECT_FALSE(fs::exists(copy.parent_path())) << text;
}

}  // namespace
