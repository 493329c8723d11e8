// Whether this system can start a Windows program: read from the handlers
// binfmt_misc lists, as the kernel prints them.

#include "platform/windows_programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_folder.h"

namespace {

// A handler entry as binfmt_misc prints it: the state, then the interpreter, flags, offset and
// magic in hex.
constexpr const char* kWine = "enabled\ninterpreter /usr/bin/wine\nflags: \noffset 0\nmagic 4d5a\n";

// An entry takes Windows programs only when it is enabled and either matches MZ at offset 0 or
// names the .exe extension. A mask counts, but only one as long as the magic.
TEST(WindowsPrograms, AHandlerTakesWindowsProgramsByHeaderOrExtension) {
  const struct {
    const char* name;
    const char* entry;
    bool takes;
  } rows[] = {
      {"the MZ header", kWine, true},
      {"the header under a mask",
       "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4d5a\nmask ffff\n", true},
      {"a mask that ignores the second byte",
       "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4d00\nmask ff00\n", true},
      {"a longer magic that begins with MZ",
       "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4d5a9000\n", true},
      {"upper-case hex", "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4D5A\n", true},
      {"the .exe extension", "enabled\ninterpreter /w\nflags: \nextension .exe\n", true},
      {"disabled", "disabled\ninterpreter /usr/bin/wine\nflags: \noffset 0\nmagic 4d5a\n", false},
      {"ELF of another machine",
       "enabled\ninterpreter /usr/bin/qemu-arm\nflags: OCF\noffset 0\nmagic 7f454c46\n", false},
      {"MZ further in", "enabled\ninterpreter /w\nflags: \noffset 2\nmagic 4d5a\n", false},
      {"another extension", "enabled\ninterpreter /w\nflags: \nextension .jar\n", false},
      {"a mask of another length",
       "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4d5a\nmask ff\n", false},
      {"broken hex", "enabled\ninterpreter /w\nflags: \noffset 0\nmagic 4dzz\n", false},
      {"empty", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BinfmtEntryTakesWindowsPrograms(row.entry), row.takes);
  }
}

// The folder holds a status file and one file per handler. Windows programs run only if status
// says enabled and some entry takes them.
TEST(WindowsPrograms, TheSystemRunsThemOnlyWithAnEnabledHandler) {
  const struct {
    const char* name;
    const char* status;  // nullptr: no status file
    std::vector<std::pair<const char*, const char*>> entries;
    bool runs;
  } rows[] = {
      {"a Windows loader",
       "enabled\n",
       {{"python3.11", "enabled\nmagic 0d0a\noffset 0\n"}, {"wine", kWine}},
       true},
      {"only other handlers",
       "enabled\n",
       {{"qemu-arm", "enabled\noffset 0\nmagic 7f454c46\n"}},
       false},
      {"binfmt_misc switched off", "disabled\n", {{"wine", kWine}}, false},
      {"no handlers", "enabled\n", {}, false},
      {"not mounted", nullptr, {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    if (row.status != nullptr) {
      // The status and empty register files are written only for a mounted folder; the "not
      // mounted" row has neither.
      std::ofstream(folder.Utf8("status")) << row.status;
      std::ofstream(folder.Utf8("register")) << "";
    }
    for (const auto& [name, text] : row.entries) {
      std::ofstream(folder.Utf8(name)) << text;
    }
    EXPECT_EQ(WindowsProgramsRunHere(folder.Utf8()), row.runs);
  }
  // A folder that does not exist at all also gives false.
  EXPECT_FALSE(WindowsProgramsRunHere("/nonexistent/binfmt_misc"));
}

}  // namespace
