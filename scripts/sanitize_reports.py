#!/usr/bin/env python3
"""Judges the reports a sanitizer run wrote to its log folder (log_path).

scripts/sanitize runs every test and probe with log_path set to a folder of
its own and calls this afterwards. Every file of the folder is read: the
reports of AddressSanitizer, LeakSanitizer and ThreadSanitizer, and the
output of the tests (ctest's log) and of the probe, where the reports of
UndefinedBehaviorSanitizer are (its run-time beside AddressSanitizer's writes
them to the error output, whatever log_path says). Without --libraries and
--leaf-libraries every report fails the run. With them (lists of library
names) a leak, a thread report or a deletion of the wrong size fails only
when code of ours touched what it reports, or when that cannot be told:
- one of its access, allocation, deletion or thread-creation stacks (for a
  leak: its allocation stack) holds a frame of ours above the first frame of
  one of those libraries. A frame is ours when its source file is one of our
  sources, or when its module is not a system library (our programs and
  libraries, and the copies of them the tests load, also where a module has
  no line tables);
- such a stack holds, above that frame, a frame with neither a function name
  nor a module (an unknown module): it may be ours;
- the leaf libraries (--leaf-libraries: the font, X, keyboard, device and
  D-Bus client libraries) never call code of ours, and what they allocate for
  their caller is the caller's: a stack through one of them fails when what
  called into them (below their frames and those of the system libraries
  they work through) is a frame of ours or one that cannot be told, and
  passes when it is Qt (its libraries, plugins and the browser engine) or the
  start of a thread or of the program. It fails when the stack ends before
  that: the fast unwinder stops in a library built without frame pointers,
  so the runs that judge libraries unwind every allocation fully
  (fast_unwind_on_malloc=0). The frames below a library of --libraries (the
  browser engine, which calls our overrides) are the callers that handed
  control to it (main(), a test body, an event loop), which that library's
  bookkeeping has on every stack it makes on our thread: they say nothing
  about what was touched, and its stacks end inside it (it is built without
  unwind tables);
- a leak whose allocation stack, below the frames of --libraries, reaches a
  frame of ours or one that cannot be told before any frame that is not
  theirs, Qt's or a system library's: the engine made it for code of ours,
  which keeps it (an object of its API whose destructor never runs); the
  start of a thread or of the program there says nothing;
- no stack of it holds a frame of those libraries at all: it is not theirs.
With --thread-libraries (the browser engine, under ThreadSanitizer) a thread
leak passes when the frame right below pthread_create on its creation stack
(the code that called it) is a frame of those libraries: a thread the engine
started and never joined, whatever called the engine. A thread started
through a thread class of another library (libstdc++'s std::thread, Qt's
QThread) is started by their caller, which the stack need not show: the
tool's stacks hold call sites, so where std::thread's constructor is inlined
into an override of ours the engine called, the frame below libstdc++'s is
the engine's call of that override. Such a thread, one started by a frame of
ours or one that cannot be told, and one whose stack does not show what
called pthread_create, fails; so does every other report of that run.
Every other report (a memory error, a crash, undefined behaviour: each
"ERROR:" header of any of the sanitizers and each "runtime error:") fails the
run.

With --gtest-results FOLDER and --programs, the run fails when it listed no
program (its pattern matched none: --expect names that "no-test-program"),
and every listed test program must
have written its result file there (GTEST_OUTPUT): one that did not ended
before its summary (a crash the options let end with status 0) and fails. So
does a program whose result file holds no test that ran, and a skipped test
that the list of --may-skip (one "Suite.Test reason" a line) does not name.

Prints every failing report whole with the reason, and one summary line: the
reports, how many failed and how many were the libraries' own, and the
suppressions used with their counts (print_suppressions=1). With --expect NAME
the verdict is inverted: the run passes only when a failing report names NAME
in one of its frames, as its function or as the file name of its module, or
when NAME is a listed program that fails (the script's planted faults).

Exit status: 0 when the run passes, 1 when it fails, 2 on bad arguments.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
from collections import Counter

FRAME = re.compile(r"^\s+#\d+\s")
# A frame's function: AddressSanitizer writes "#1 0x... in NAME ...", or no
# "in" without one; ThreadSanitizer "#1 NAME FILE (MODULE+0x...)", "<null>"
# without one.
ASAN_FRAME = re.compile(r"^\s+#\d+\s+0x[0-9a-f]+(?:\s+in\s+(\S+))?")
TSAN_FRAME = re.compile(r"^\s+#\d+\s+(?!0x)(\S+)")
MODULE = re.compile(r"\(([^()\s]+)\+0x[0-9a-f]+\)\s*$")
SOURCE = re.compile(r"\s(\S+):\d+(?::\d+)?(?=\s|$)")
TSAN_START = re.compile(r"^WARNING: ThreadSanitizer: (.*?)(?: \(pid=\d+\))?$")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of ")
ERROR_HEADER = re.compile(r"^==\d+==ERROR: (\w+Sanitizer): (.*)$")
TSAN_MATCHED = re.compile(r"^ThreadSanitizer: Matched \d+ suppressions")
TSAN_SUPPRESSION = re.compile(r"^(\d+) (\w+:\S+)$")
LSAN_SUPPRESSION = re.compile(r"^\s*(\d+)\s+\d+\s+(\S+)$")
# UndefinedBehaviorSanitizer: "FILE:LINE:COLUMN: runtime error: WHAT", then
# its stack (print_stacktrace=1).
UBSAN_ERROR = re.compile(r"^(\S+:\d+(?::\d+)?|<unknown>): runtime error: (.*)$")
# ctest's log (LastTest.log): each test's output follows its start line.
CTEST_TEST = re.compile(r"^\d+/\d+ Testing: (\S+)$")
SYSTEM_LIBRARY_FOLDERS = ("/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/")
# The kernel's page of the process, named like a library.
SYSTEM_MODULES = ("linux-vdso.so.1", "[vdso]")
# Qt's libraries and plugins, the browser engine's library among them.
QT_MODULE = re.compile(r"(^|/)libQt6|/qt6/plugins/")
# The name a run that matched no test program fails under (--expect names it
# too).
NO_PROGRAM = "no-test-program"
# Functions at the bottom of a whole stack: the program's entry, a thread's
# start.
# ThreadSanitizer's wrapper of the C library's thread start, the top of a
# thread's creation stack.
THREAD_START = re.compile(r"^(_*interceptor_)?pthread_create$")
ENTRY_FUNCTION = re.compile(r"^(main|_start|__libc_start_main(_impl)?|__libc_start_call_main|start_thread|(__GI_)?_*clone3?)$")


class Report:
    def __init__(self, kind, source, by_stack):
        self.kind = kind
        self.source = source
        # Whether the report may be the libraries' own (a leak, a thread
        # report, a deletion of the wrong size); every other report fails.
        self.by_stack = by_stack
        self.lines = []
        # (header, [frame lines]); the header tells what the stack is.
        self.stacks = []
        # Why the report fails; None while it passes.
        self.reason = None

    def add(self, line):
        self.lines.append(line)
        if FRAME.match(line):
            if not self.stacks:
                self.stacks.append(("", []))
            self.stacks[-1][1].append(line)
        elif line.strip():
            self.stacks.append((line.strip(), []))


def read_reports(folder):
    """Returns the reports and the suppression counts of every log file."""
    reports = []
    suppressed = Counter()
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
        current = None
        in_leaks = False
        counting = None
        in_undefined = False
        test = None
        for line in lines:
            if in_undefined and not FRAME.match(line):
                current = None
                in_undefined = False
            found = CTEST_TEST.match(line)
            if found:
                test = found.group(1)
                current = None
                in_leaks = False
                continue
            undefined = UBSAN_ERROR.match(line)
            if undefined:
                source = name if test is None else f"{name}, {test}"
                current = Report("UndefinedBehaviorSanitizer: " + undefined.group(2), source, False)
                current.lines.append(line)
                reports.append(current)
                in_undefined = True
                in_leaks = False
                continue
            if counting == "tsan":
                found = TSAN_SUPPRESSION.match(line)
                if found:
                    suppressed[found.group(2)] += int(found.group(1))
                    continue
                counting = None
            if counting == "lsan":
                found = LSAN_SUPPRESSION.match(line)
                if found:
                    suppressed["leak:" + found.group(2)] += int(found.group(1))
                    continue
                if line.lstrip().startswith("count"):
                    continue
                counting = None
            if TSAN_MATCHED.match(line):
                counting = "tsan"
                current = None
                continue
            if line.startswith("Suppressions used:"):
                counting = "lsan"
                current = None
                continue
            started = TSAN_START.match(line)
            error = ERROR_HEADER.match(line)
            source = name if test is None else f"{name}, {test}"
            if started:
                current = Report("ThreadSanitizer: " + started.group(1), source, True)
                reports.append(current)
                in_leaks = False
            elif error and error.group(2).startswith("detected memory leaks"):
                current = None
                in_leaks = True
            elif error:
                kind = error.group(1) + ": " + error.group(2)
                by_stack = kind.startswith("AddressSanitizer: new-delete-type-mismatch")
                current = Report(kind, source, by_stack)
                reports.append(current)
                in_leaks = False
            elif in_leaks and LEAK_BLOCK.match(line):
                current = Report("LeakSanitizer: " + line.split(" allocated")[0], source, True)
                reports.append(current)
                current.add(line)
                continue
            elif line.startswith("SUMMARY:") or line.startswith("-----"):
                if current is not None:
                    current.lines.append(line)
                current = None
                in_leaks = False if line.startswith("SUMMARY:") else in_leaks
                continue
            if current is not None:
                if started or error:
                    current.lines.append(line)
                else:
                    current.add(line)
    return reports, suppressed


def is_our_source(path, our_folders):
    path = path.replace("\\", "/")
    parts = [part for part in path.split("/") if part not in ("", ".", "..")]
    for start in range(len(parts)):
        for folder in our_folders:
            if parts[start : start + len(folder)] == folder and len(parts) > start + len(folder):
                return True
    return False


def frame_is_ours(frame, our_folders):
    """Whether a frame is of our code: its source is one of ours, or its
    module is not a system library (our programs and libraries, the copies of
    them the tests load, whatever line tables they have)."""
    if any(is_our_source(found.group(1), our_folders) for found in SOURCE.finditer(frame)):
        return True
    module = frame_module(frame)
    return module is not None and not is_system_module(module)


def frame_module(frame):
    found = MODULE.search(frame)
    return found.group(1) if found else None


def frame_library(frame, libraries):
    module = frame_module(frame)
    if module is None or not libraries:
        return None
    module = os.path.basename(module)
    return next((library for library in libraries if module.startswith(library)), None)


def frame_is_entry(frame):
    """Whether a frame is the entry of its thread (main(), a thread's start)."""
    name = frame_function(frame)
    return name is not None and ENTRY_FUNCTION.match(name) is not None


def frame_function(frame):
    """The function a frame names, or None when the tool found no name."""
    found = ASAN_FRAME.match(frame) or TSAN_FRAME.match(frame)
    name = found.group(1) if found else None
    return None if name in (None, "<null>") else name


_system_library_names = None
_linker_folders = None


def linker_folders():
    """The system's library folders and the folders right below them."""
    global _linker_folders
    if _linker_folders is None:
        _linker_folders = []
        for folder in SYSTEM_LIBRARY_FOLDERS:
            if os.path.isdir(folder):
                _linker_folders.append(folder)
                _linker_folders += [entry.path for entry in os.scandir(folder) if entry.is_dir()]
    return _linker_folders


def is_system_module(module):
    """Whether a module is a library of the system (never built from our
    sources). AddressSanitizer prints a module's path, ThreadSanitizer its
    file name alone: a file of that name in the system's library folders."""
    global _system_library_names
    if module is None:
        return False
    if module in SYSTEM_MODULES:
        return True
    if module.startswith("/"):
        return module.startswith(SYSTEM_LIBRARY_FOLDERS)
    # Most are in the linker's folders (the system's library folders and
    # their architecture's folder below them): looked up there first, as
    # walking every folder takes long on a busy machine.
    if any(os.path.isfile(os.path.join(folder, module)) for folder in linker_folders()):
        return True
    if _system_library_names is None:
        _system_library_names = set()
        for folder in SYSTEM_LIBRARY_FOLDERS:
            for _, _, names in os.walk(folder):
                _system_library_names.update(names)
    return module in _system_library_names


def frame_cannot_be_told(frame):
    """A frame with neither a function name nor a module: it may be ours."""
    return frame_function(frame) is None and frame_module(frame) is None


def frame_is_qt(frame):
    """Whether a frame is of Qt's libraries or plugins (the engine included)."""
    module = frame_module(frame)
    return module is not None and QT_MODULE.search(module) is not None


def leaf_caller_verdict(frames, our_folders):
    """Follows a stack below a frame of a leaf library to what called the
    library: frames of the leaf libraries and of the other system libraries
    they work through (the XML parser, the main loop, the C library) are
    theirs. ("ours", frame) or ("unknown", frame) at a frame of ours or one
    that cannot be told, ("library", frame) at a frame of Qt (the libraries,
    the plugins, the engine) or at the start of a thread or of the program
    with none of ours above, ("cut", None) when the stack ends first."""
    for frame in frames:
        if frame_is_ours(frame, our_folders):
            return "ours", frame
        if frame_cannot_be_told(frame):
            return "unknown", frame
        if frame_is_qt(frame) or frame_is_entry(frame):
            return "library", frame
    return "cut", None


def library_caller_verdict(frames, our_folders, libraries):
    """Follows an allocation stack below a frame of --libraries (the engine)
    to the code it allocated for: frames of those libraries, of Qt and of the
    system's libraries are theirs. ("ours", frame) or ("unknown", frame) at
    the first other frame, when it is ours or cannot be told; ("library",
    None) when the stack ends first or reaches the start of a thread or of
    the program."""
    for frame in frames:
        if frame_is_entry(frame):
            return "library", None
        if frame_library(frame, libraries) or frame_is_qt(frame):
            continue
        if frame_is_ours(frame, our_folders):
            return "ours", frame
        if frame_cannot_be_told(frame):
            return "unknown", frame
    return "library", None


def stack_verdict(frames, our_folders, libraries, leaf_libraries, allocation=False):
    """Walks a stack from its top down to the first frame of the libraries:
    ("ours", frame) at a frame of ours, ("unknown", frame) at a frame that
    cannot be told, ("library", frame) at a frame of --libraries, (None, None)
    when the stack ends first. From a frame of the leaf libraries it goes on
    to what called them (leaf_caller_verdict); ("cut", frame) when the stack
    ends before that. For a leak's allocation (`allocation`) it goes on below
    a frame of --libraries too (library_caller_verdict): what the engine
    makes for our code and we keep is ours."""
    for at, frame in enumerate(frames):
        if frame_is_ours(frame, our_folders):
            return "ours", frame
        if frame_library(frame, libraries):
            if allocation:
                verdict, caller = library_caller_verdict(frames[at + 1 :], our_folders, libraries)
                if verdict != "library":
                    return verdict + "-below", caller
            return "library", frame
        if frame_library(frame, leaf_libraries):
            verdict, caller = leaf_caller_verdict(frames[at + 1 :], our_folders)
            return verdict, caller if caller is not None else frame
        if frame_cannot_be_told(frame):
            return "unknown", frame
    return None, None


def judged_stack(header):
    """Whether a stack of a thread report tells what the report touched: an
    access, the allocation of the memory, the creation of a thread, or the
    report's own stack. A mutex's creation is left out: a lock of ours held
    while a library races on its own data is not that race."""
    return not re.match(r"Mutex M\d+ .*created at:", header)


def is_thread_leak(report):
    return report.kind.startswith("ThreadSanitizer: thread leak")


def thread_leak_reason(report, our_folders, thread_libraries):
    """Why a thread leak fails a run that passes the threads of
    `thread_libraries`, or None when one of them started the thread: the
    frame right below pthread_create on its creation stack is theirs. What
    called them (a profile of ours) says nothing about who should have joined
    it."""
    for header, frames in report.stacks:
        if not (header.startswith("Thread ") and " created by " in header):
            continue
        at = next((at for at, frame in enumerate(frames) if THREAD_START.match(frame_function(frame) or "")), None)
        if at is None or at + 1 >= len(frames):
            return "a thread whose creation stack does not show what called pthread_create"
        starter = frames[at + 1]
        if frame_library(starter, thread_libraries):
            return None
        if frame_is_ours(starter, our_folders) or frame_cannot_be_told(starter):
            return f"a thread started by a frame of ours or one that cannot be told: {starter.strip()}"
        # A library's thread class: its caller started the thread, and may be
        # missing from the stack (an inlined constructor in an override).
        libraries = ", ".join(thread_libraries)
        reason = f"a thread started through a library, not by the code of {libraries}: {starter.strip()}"
        caller = next((frame for frame in frames[at + 2 :]
                       if frame_is_ours(frame, our_folders) or frame_cannot_be_told(frame)), None)
        if caller is not None:
            reason += f"; below it a frame of ours or one that cannot be told: {caller.strip()}"
        return reason
    return "a thread leak without its creation stack"


def failure_reason(report, our_folders, libraries, leaf_libraries, thread_libraries=None):
    """Why the report fails the run, or None when it is the libraries' own."""
    if thread_libraries and is_thread_leak(report):
        return thread_leak_reason(report, our_folders, thread_libraries)
    if libraries is None and leaf_libraries is None:
        return "every report fails this run"
    if not report.by_stack:
        return "not a kind of report a library may own"
    all_libraries = (libraries or []) + (leaf_libraries or [])
    holds_library = False
    allocation = report.kind.startswith("LeakSanitizer")
    for header, frames in report.stacks:
        if any(frame_library(frame, all_libraries) for frame in frames):
            holds_library = True
        if not judged_stack(header):
            continue
        verdict, frame = stack_verdict(frames, our_folders, libraries, leaf_libraries, allocation)
        if verdict == "ours":
            return "a frame of ours above the libraries' frames, or calling a leaf library: " + frame.strip()
        if verdict == "unknown":
            return "a frame that cannot be told (no function name, no module): " + frame.strip()
        if verdict == "ours-below":
            return "made by the libraries for a frame of ours, and kept: " + frame.strip()
        if verdict == "unknown-below":
            return "made by the libraries for a frame that cannot be told, and kept: " + frame.strip()
        if verdict == "cut":
            return "the stack ends below a leaf library, before what called it: " + frame.strip()
    if not holds_library:
        return "no frame of " + ", ".join(all_libraries)
    return None


def frame_naming(report, name):
    """The first frame of the report in the function `name`, or in a module
    of that file name; None when there is none."""
    pattern = re.compile(r"(^|[\s:/(])" + re.escape(name) + r"(\(|\s|$|\+0x)")
    return next((line.strip() for line in report.lines if FRAME.match(line) and pattern.search(line)), None)


def read_may_skip(path):
    """The tests of the list that may skip ("Suite.Test reason" a line, "#"
    begins a comment), each with its reason."""
    tests = {}
    if path is None:
        return tests
    with open(path, encoding="utf-8") as listed:
        for line in listed:
            line = line.split("#", 1)[0].strip()
            if line:
                test, _, reason = line.partition(" ")
                tests[test] = reason.strip()
    return tests


def program_faults(folder, programs, may_skip):
    """(program, why) for each program that wrote no result file into
    `folder`, whose result file holds no test that ran, or that skipped a
    test `may_skip` does not name."""
    if not programs:
        return [(NO_PROGRAM, "the run's pattern matched no test program")]
    faults = []
    for name in programs:
        path = os.path.join(folder, name + ".xml")
        if not os.path.isfile(path):
            faults.append((name, f"ended without gtest's summary (no result file in {folder})"))
            continue
        try:
            cases = list(ElementTree.parse(path).iter("testcase"))
        except ElementTree.ParseError as error:
            faults.append((name, f"its result file cannot be read: {error}"))
            continue
        ran = 0
        for case in cases:
            test = f"{case.get('classname')}.{case.get('name')}"
            if case.get("status", "run") != "run":
                continue
            if case.get("result") == "skipped" or case.find("skipped") is not None:
                if test not in may_skip:
                    faults.append((name, f"{test} was skipped, and the list of tests that may skip does not name it"))
                continue
            ran += 1
        if ran == 0:
            faults.append((name, "no test ran (a filter, or a fixture that skips every test)"))
    return faults


def our_source_folders(root):
    folders = [["tests"], ["scripts", "sanitize-probe"]]
    source = os.path.join(root, "src")
    folders += [["src", name] for name in sorted(os.listdir(source)) if os.path.isdir(os.path.join(source, name))]
    return folders


def write_summary(path, line):
    if path:
        with open(path, "a", encoding="utf-8") as out:
            out.write(line + "\n")


def main():
    parser = argparse.ArgumentParser(description="Judges a sanitizer run's report logs.")
    parser.add_argument("--root", required=True, help="the project's folder")
    parser.add_argument("--logs", required=True, help="the folder log_path wrote to")
    parser.add_argument("--label", required=True, help="the run's name in the summary")
    parser.add_argument("--libraries", help="comma-separated library names whose own reports pass")
    parser.add_argument(
        "--leaf-libraries", help="comma-separated names of libraries that never call our code, judged by their caller"
    )
    parser.add_argument(
        "--thread-libraries",
        help="comma-separated library names whose own threads, left unjoined, pass (under ThreadSanitizer)",
    )
    parser.add_argument("--expect", help="a planted function (or module file) some failing report must name")
    parser.add_argument("--summary", help="a file the summary line is appended to")
    parser.add_argument("--gtest-results", help="the folder the test programs wrote their results to")
    parser.add_argument("--programs", default="", help="comma-separated test programs that must have written one")
    parser.add_argument("--may-skip", help="the list of tests that may skip, each with its reason")
    args = parser.parse_args()

    def names(listed):
        return None if listed is None else [name for name in listed.split(",") if name]

    libraries = names(args.libraries)
    leaf_libraries = names(args.leaf_libraries)
    thread_libraries = names(args.thread_libraries)
    our_folders = our_source_folders(args.root)
    reports, suppressed = read_reports(args.logs) if os.path.isdir(args.logs) else ([], Counter())
    for report in reports:
        report.reason = failure_reason(report, our_folders, libraries, leaf_libraries, thread_libraries)
    failed = [report for report in reports if report.reason]
    unfinished = []
    if args.gtest_results is not None:
        unfinished = program_faults(args.gtest_results, names(args.programs), read_may_skip(args.may_skip))

    counts = ", ".join(f"{name} {count}" for name, count in sorted(suppressed.items())) or "none"
    line = f"{args.label}: {len(reports)} reports, {len(failed)} failed"
    if libraries is not None or leaf_libraries is not None or thread_libraries is not None:
        line += f", {len(reports) - len(failed)} of the libraries' own (passed)"
    if args.gtest_results is not None:
        failing_programs = len({name for name, _ in unfinished})
        line += f"; {failing_programs} programs without a whole run (no summary, no test run, an unlisted skip)"
    line += f"; suppressions used: {counts}"

    if args.expect:
        for report in failed:
            frame = frame_naming(report, args.expect)
            if frame:
                print(f"{args.label}: reported: {report.kind}, at {frame}")
                write_summary(args.summary, f"{line}; {args.expect} reported")
                return 0
        for name, why in unfinished:
            if name == args.expect:
                print(f"{args.label}: reported: {name}: {why}")
                write_summary(args.summary, f"{line}; {args.expect} reported")
                return 0
        print(f"{args.label}: no failing report names {args.expect}", file=sys.stderr)
        for report in reports:
            print(f"--- {report.source}: {report.kind} ({report.reason or 'passed'})", file=sys.stderr)
        return 1

    for report in failed:
        print(f"--- {report.source}: {report.kind}")
        print(f"    failed: {report.reason}")
        print("\n".join(report.lines))
    for name, why in unfinished:
        print(f"--- {name}: {why}")
    print(line)
    write_summary(args.summary, line)
    return 1 if failed or unfinished else 0


if __name__ == "__main__":
    sys.exit(main())
