#include "platform/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kVariable = "XDG_RUNTIME_DIR";
// Only the owner may enter, read or write; anything more and Qt rejects the
// folder as a runtime folder.
constexpr mode_t kPrivateMode = 0700;

// True when `path` is a folder (not a link to one) of this process's user,
// with exactly the private mode. A folder just made gets that mode here,
// whatever the file-mode mask took away when it was made.
bool IsPrivateFolder(const std::string& path, bool justMade) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  bool ok = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
  if (ok && justMade) {
    ok = fchmod(fd, kPrivateMode) == 0;
  } else if (ok) {
    ok = (status.st_mode & 07777) == kPrivateMode;
  }
  close(fd);
  return ok;
}

// A new folder with a name no one else chose, with the private mode; empty
// when none could be made.
std::string MakeFreshFolder(const std::string& base) {
  const std::string pattern = base + "/quillmere-runtime-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr || !IsPrivateFolder(name.data(), true)) {
    return {};
  }
  return name.data();
}

}  // namespace

std::string ProvideRuntimeFolder(const std::string& base) {
  if (const char* set = std::getenv(kVariable); set != nullptr && *set != '\0') {
    return set;
  }
  // One name per user, so that repeated starts use one folder instead of
  // leaving a new one behind each time.
  std::string folder = base + "/quillmere-runtime-" + std::to_string(geteuid());
  const bool made = mkdir(folder.c_str(), kPrivateMode) == 0;
  if (!made && errno != EEXIST) {
    folder.clear();
  } else if (!IsPrivateFolder(folder, made)) {
    // Someone else's, a link, a file or a folder others may enter: not ours to
    // use or to change.
    folder.clear();
  }
  if (folder.empty()) {
    folder = MakeFreshFolder(base);
  }
  if (folder.empty()) {
    return {};
  }
  setenv(kVariable, folder.c_str(), 1);
  return folder;
}

std::string ProvideRuntimeFolder() {
  const char* temporary = std::getenv("TMPDIR");
  return ProvideRuntimeFolder(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp");
}
