/*
 * Decides whether binfmt_misc can start a Windows program by reading the kernel's handler files.
 * WindowsProgramsRunHere checks the folder's status file, then tests each handler entry with
 * BinfmtEntryTakesWindowsPrograms. That accepts an enabled entry whose extension line matches, or,
 * when there is no extension line, one whose offset-0 magic agrees with "MZ" under its mask. Any
 * read or parse failure counts as no handler.
 */
#include "platform/windows_programs.h"

#include <dirent.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The whole of a small file, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The value of the line "key value" in an entry, without its line break;
// nothing when the entry has no such line.
std::optional<std::string_view> EntryValue(std::string_view entry, std::string_view key) {
  std::size_t start = 0;
  while (start < entry.size()) {
    std::size_t end = entry.find('\n', start);
    if (end == std::string_view::npos) {
      end = entry.size();
    }
    const std::string_view line = entry.substr(start, end - start);
    // The key must be a whole word followed by a space, so "magic" does not match "magicx 4d", and
    // "magic 4d5a" yields "4d5a".
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ') {
      return line.substr(key.size() + 1);
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The bytes of a hexadecimal text; nothing when it is not one.
std::optional<std::vector<unsigned char>> HexBytes(std::string_view hex) {
  // An odd length fails; an empty text gives an empty vector, which MagicTakesMz rejects.
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const char* pair = hex.data() + i;
    // Each pair must parse fully as base 16: "4d" gives 77, while "4g" stops early and "+4" fails.
    const auto [end, error] = std::from_chars(pair, pair + 2, value, 16);
    if (error != std::errc() || end != pair + 2) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<unsigned char>(value));
  }
  return bytes;
}

bool MagicTakesMz(std::string_view entry) {
  // Only a magic at offset 0 faces the file's first bytes; a missing offset line also fails.
  if (EntryValue(entry, "offset") != std::string_view("0")) {
    return false;
  }
  const std::optional<std::string_view> magicText = EntryValue(entry, "magic");
  const auto magic = magicText ? HexBytes(*magicText) : std::nullopt;
  if (!magic || magic->empty()) {
    return false;
  }
  std::optional<std::vector<unsigned char>> mask;
  if (const std::optional<std::string_view> maskText = EntryValue(entry, "mask")) {
    mask = HexBytes(*maskText);
    // A mask that fails to parse, or differs in length from the magic, rejects the entry; without
    // a mask, every bit counts.
    if (!mask || mask->size() != magic->size()) {
      return false;
    }
  }
  constexpr unsigned char kHeader[] = {'M', 'Z'};
  // Only the first two bytes are compared, so a longer magic passes on them alone, and a one-byte
  // magic needs only M.
  for (std::size_t i = 0; i < magic->size() && i < sizeof kHeader; ++i) {
    const unsigned char bits = mask ? (*mask)[i] : 0xFF;
    // The header byte is masked, then compared with the magic byte as stored.
    if ((kHeader[i] & bits) != (*magic)[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool BinfmtEntryTakesWindowsPrograms(std::string_view entry) {
  // The entry's first line must be exactly "enabled".
  if (entry.substr(0, entry.find('\n')) != "enabled") {
    return false;
  }
  // An entry with an extension line is judged on that line alone, never on its magic.
  if (const std::optional<std::string_view> extension = EntryValue(entry, "extension")) {
    return *extension == ".exe";
  }
  return MagicTakesMz(entry);
}

bool WindowsProgramsRunHere(const std::string& folder) {
  const std::optional<std::string> status = ReadSmallFile(folder + "/status");
  // binfmt_misc as a whole must be enabled, as read from the first line of its status file.
  if (!status || status->substr(0, status->find('\n')) != "enabled") {
    return false;
  }
  // closedir runs when the function returns, on every path.
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
  if (!directory) {
    return false;
  }
  while (const dirent* item = ::readdir(directory.get())) {
    const std::string name = item->d_name;
    // status and register are control files, not handler entries.
    if (name == "." || name == ".." || name == "status" || name == "register") {
      continue;
    }
    const std::optional<std::string> entry = ReadSmallFile(folder + "/" + name);
    // Unreadable entries are skipped, and the first matching one ends the scan.
    if (entry && BinfmtEntryTakesWindowsPrograms(*entry)) {
      return true;
    }
  }
  return false;
}
