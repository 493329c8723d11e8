#pragma once
// Folders that hold a module this process has loaded (a library copied into a
// test's folder and opened from there) are removed only once the process has
// ended. A loaded library stays mapped for the process's life, and the
// sanitizers name its functions by reading its file whenever they print a
// report: a leak found at exit or a report of a later test would otherwise
// show its frames without names, and could not be told to be ours.
//
// The removal after the end is done by a small shell started once per
// process: it reads the folders from a pipe whose writing end only this
// process holds, and removes them when the pipe closes, which the system does
// when the process ends however it ends. It keeps the process's standard error
// open until it is done, so whoever reads that output (ctest) has the folders
// gone when it sees the end.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

extern char** environ;

// True when a file inside `folder` is mapped into this process.
inline bool HoldsLoadedModule(const std::filesystem::path& folder) {
  std::error_code failed;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, failed);
  const std::string inside = (failed ? folder : real).string() + "/";
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t path = line.find('/');
    if (path != std::string::npos && line.compare(path, inside.size(), inside) == 0) {
      return true;
    }
  }
  return false;
}

// Hands `folder` to the process's remover, started at the first call; false
// when it could not be started.
inline bool RemoveAfterProcessEnds(const std::filesystem::path& folder) {
  static std::mutex s_mutex;
  static int s_pipe = -1;
  std::lock_guard lock(s_mutex);
  if (s_pipe < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const char* script =
        "while IFS= read -r folder; do set -- \"$@\" \"$folder\"; done; "
        "[ $# -eq 0 ] || rm -rf -- \"$@\"";
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                    const_cast<char*>("sh"), nullptr};
    pid_t remover = 0;
    const int spawned = posix_spawn(&remover, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
      close(ends[1]);
      return false;
    }
    s_pipe = ends[1];
  }
  const std::string line = folder.string() + "\n";
  return write(s_pipe, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// Removes `folder` now, or once the process has ended when it holds a loaded
// module (or when the remover does not start: it is left then).
inline void RemoveFolderOnceModulesUnload(const std::filesystem::path& folder) {
  if (HoldsLoadedModule(folder)) {
    RemoveAfterProcessEnds(folder);
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
