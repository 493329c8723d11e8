/*
 * Finds the folder the program runs in and caches it. $QUILLMERE_HOME, when set, is made absolute
 * and created. Otherwise the executable's folder is used when it is writable, else the XDG data
 * home plus "/quillmere", which is created. The cache is kept under a mutex and resolved again
 * whenever $QUILLMERE_HOME differs from the value it was built for. Each new result goes to
 * SetExactFolderPrefix, and the code page 936 form, joined paths and chdir are all derived from
 * it.
 */
#include "foundation/run_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/file_system_path.h"
#include "platform/code_page_codec.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
  // Keeps a lone "/" so the root stays the root; "/a//" becomes "/a".
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

// `utf8Folder` made absolute against the working directory of now.
std::string Absolute(const std::string& utf8Folder) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(utf8Folder, error);
  // On failure the folder comes back unchanged, relative if it was relative.
  if (error) {
    return utf8Folder;
  }
  // lexically_normal drops "." and ".." levels but can leave a trailing "/", which is trimmed.
  return WithoutTrailingSlash(absolute.lexically_normal().string());
}

// The executable's path (UTF-8), or empty when it cannot be read.
std::string ExecutablePath() {
  char buffer[4096];
  // One byte is held back because readlink writes no terminator.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) {
    return {};
  }
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  size_t slash = path.rfind('/');
  // "/prog" gives "/" rather than an empty text; a path with no "/" gives empty.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

namespace {

std::string DataHomeFolder() {
  std::string base = Environment("XDG_DATA_HOME");
  // An empty or relative XDG_DATA_HOME is ignored; with HOME unset the base becomes
  // "/.local/share".
  if (base.empty() || base[0] != '/') {
    base = Environment("HOME") + "/.local/share";
  }
  return WithoutTrailingSlash(base) + "/quillmere";
}

std::string EnsuredFolder(const std::string& utf8Folder) {
  std::error_code ignored;
  // Creation errors are ignored; the folder is returned whether or not it now exists.
  std::filesystem::create_directories(utf8Folder, ignored);
  return utf8Folder;
}

std::string ResolveFolder(const std::string& home) {
  if (!home.empty()) {
    return EnsuredFolder(Absolute(WithoutTrailingSlash(home)));
  }
  std::string exeFolder = ExecutableFolder();
  // The executable's folder is only checked for write access, never created.
  if (!exeFolder.empty() && access(exeFolder.c_str(), W_OK) == 0) {
    return exeFolder;
  }
  return EnsuredFolder(Absolute(DataHomeFolder()));
}

struct ResolvedFolder {
  std::mutex mutex;
  bool resolved = false;
  std::string home;  // the $QUILLMERE_HOME it was resolved for
  std::string utf8;
};

ResolvedFolder& Resolved() {
  // The object is never destroyed, so calls made while the program exits still find it.
  static ResolvedFolder& s_folder = *new ResolvedFolder;
  return s_folder;
}

}  // namespace

std::string RunDirectoryFileSystemPath() {
  // Compared where it stands: the run directory is asked for at every result log entry.
  const char* value = std::getenv("QUILLMERE_HOME");
  const std::string_view home = value != nullptr ? value : "";
  ResolvedFolder& folder = Resolved();
  std::lock_guard lock(folder.mutex);
  // An unset and an empty $QUILLMERE_HOME both read as "", so switching between them does not
  // resolve again.
  if (!folder.resolved || folder.home != home) {
    folder.utf8 = ResolveFolder(std::string(home));
    folder.home = home;
    folder.resolved = true;
    SetExactFolderPrefix(folder.utf8);
  }
  return folder.utf8;
}

std::string GetRunDirectory() {
  return TextFromFileSystemPath(RunDirectoryFileSystemPath());
}

std::string RunDirectoryPath(const std::string& name) {
  std::string folder = GetRunDirectory();
  // Avoids "//name" when the run directory is the root.
  return folder == "/" ? folder + name : folder + "/" + name;
}

bool EnterRunDirectory() {
  return chdir(RunDirectoryFileSystemPath().c_str()) == 0;
}

std::string ProgramFileName() {
  const std::string path = ExecutablePath();
  // When no "/" is found, npos + 1 wraps to 0 and the whole path is taken; an unreadable path
  // gives empty.
  return Utf8ToCp936(path.substr(path.rfind('/') + 1));
}
