#pragma once
// Whether this system can run a Windows program, such as the updater
// "自动升级程序.exe", when it is started directly.
//
// The kernel runs a file it has no loader of its own for only through a
// binfmt_misc handler (a Windows program loader registered for the "MZ"
// header or the ".exe" extension). Where no such handler is registered, or
// binfmt_misc is not mounted at all, a Windows program can never start here,
// whatever file is downloaded.

#include <string>
#include <string_view>

// Where the kernel lists its binfmt_misc handlers.
inline constexpr const char* kBinfmtMiscFolder = "/proc/sys/fs/binfmt_misc";

// True when the text of one handler entry (as the kernel prints it) is
// enabled and may take a Windows program: extension "exe", or a magic at
// offset 0 whose first bytes, after the mask, are "MZ". A handler that asks
// for more than those two bytes may still take the file, so it counts.
bool BinfmtEntryTakesWindowsPrograms(std::string_view entry);

// True when binfmt_misc in `folder` is enabled and holds at least one handler
// that takes Windows programs. A folder that cannot be read holds none. Any
// thread; reads a few small files.
bool WindowsProgramsRunHere(const std::string& folder = kBinfmtMiscFolder);
