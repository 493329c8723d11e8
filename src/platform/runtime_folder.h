#pragma once
// The per-user runtime folder ($XDG_RUNTIME_DIR) that Qt keeps its sockets
// and locks in. A desktop session sets it; a program started as root from a
// terminal, over ssh or by a service often has none, and Qt then warns on
// every start and makes a folder of its own. This gives the process a private
// folder instead: owned by the user, mode 0700, in the temporary folder.

#include <string>

// When XDG_RUNTIME_DIR is unset or empty, sets it to a private folder under
// `base` (an absolute path, UTF-8): "quillmere-runtime-<uid>", made when
// missing and used again when it is a real folder (no symbolic link) of this
// user with mode 0700; when that name is taken by anything else, a fresh
// folder "quillmere-runtime-XXXXXX" is made beside it. Gives the folder in use
// (the variable's value when it was set already), or an empty text when none
// could be made (the variable stays unset). Changes the environment: call it
// before any thread starts.
std::string ProvideRuntimeFolder(const std::string& base);

// ProvideRuntimeFolder under $TMPDIR when that is an absolute path, else
// under "/tmp".
std::string ProvideRuntimeFolder();
