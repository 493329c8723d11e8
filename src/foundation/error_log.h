#pragma once
// "err.txt" in the program's folder: lines of failures that the jobs gave up
// on, appended and never read back by the program. People read it in an
// editor or with cat, so it is UTF-8 without a byte-order mark, and every name
// in it is the name as the service holds it.
//
// Earlier versions wrote it in code page 936. Such a file (told by all its
// bytes: one that is not UTF-8 throughout, whatever byte-order mark it begins
// with) is never continued in UTF-8: before the first line of a process goes
// into it, it is moved aside as it is, to "err_cp936.txt" (or
// "err_cp936_2.txt" and so on when that name is taken), and a new "err.txt"
// begins.

#include <string>

// Appends `line` + CR LF to "err.txt" under g_logFileLock (the file is made
// when missing). The line is program text whose names are in backslash-u
// notation; it is written as UTF-8 (NotationTextToUtf8). False when the file
// cannot be opened or written, or when a file of an earlier version cannot be
// moved aside.
bool AppendErrorLogLine(const std::string& line);

// Starts an empty "err.txt" (each run of the program begins with one), under
// g_logFileLock; a file of an earlier version is moved aside first, as above.
// A failure is not reported.
void StartEmptyErrorLog();
