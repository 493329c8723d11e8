#!/usr/bin/env python3
"""Judges the reports a sanitizer run wrote to its log folder (log_path).

scripts/sanitize runs every test and probe with log_path set to a folder of
its own and calls this afterwards. Without --libraries every report fails the
run. With --libraries (a list of library names, such as the browser engine's
or the X and font client libraries) a leak, a thread report or a deletion of
the wrong size fails only when code of ours touched what it reports, or when
that cannot be told:
- one of its access, allocation, deletion or thread-creation stacks (for a
  leak: its allocation stack) holds a frame of our sources above the first
  frame of one of those libraries. The frames below a library's frame are the
  callers that handed control to the library (main(), a test body, an event
  loop): a library's own bookkeeping has them on every stack it makes on our
  thread, and they say nothing about what was touched;
- such a stack holds, above that frame, a frame without a function name whose
  module is not a system library (a module of ours whose file was removed
  while the process ran, or an unknown module): it may be ours;
- no stack of it holds a frame of those libraries at all: it is not theirs.
Every other report (a memory error, a crash: each "ERROR:" header of any of
the sanitizers) fails the run.

With --gtest-results FOLDER and --programs, every listed test program must
have written its result file there (GTEST_OUTPUT): one that did not ended
before its summary (a crash the options let end with status 0) and fails.

Prints every failing report whole with the reason, and one summary line: the
reports, how many failed and how many were the libraries' own, and the
suppressions used with their counts (print_suppressions=1). With --expect NAME
the verdict is inverted: the run passes only when a failing report names NAME
in one of its frames, as its function or as the file name of its module (the
script's planted faults).

Exit status: 0 when the run passes, 1 when it fails, 2 on bad arguments.
"""

import argparse
import os
import re
import sys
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
SYSTEM_LIBRARY_FOLDERS = ("/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/")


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
        for line in lines:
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
            if started:
                current = Report("ThreadSanitizer: " + started.group(1), name, True)
                reports.append(current)
                in_leaks = False
            elif error and error.group(2).startswith("detected memory leaks"):
                current = None
                in_leaks = True
            elif error:
                kind = error.group(1) + ": " + error.group(2)
                by_stack = kind.startswith("AddressSanitizer: new-delete-type-mismatch")
                current = Report(kind, name, by_stack)
                reports.append(current)
                in_leaks = False
            elif in_leaks and LEAK_BLOCK.match(line):
                current = Report("LeakSanitizer: " + line.split(" allocated")[0], name, True)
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
    return any(is_our_source(found.group(1), our_folders) for found in SOURCE.finditer(frame))


def frame_module(frame):
    found = MODULE.search(frame)
    return found.group(1) if found else None


def frame_library(frame, libraries):
    module = frame_module(frame)
    if module is None:
        return None
    module = os.path.basename(module)
    return next((library for library in libraries if module.startswith(library)), None)


def frame_function(frame):
    """The function a frame names, or None when the tool found no name."""
    found = ASAN_FRAME.match(frame) or TSAN_FRAME.match(frame)
    name = found.group(1) if found else None
    return None if name in (None, "<null>") else name


_system_library_names = None


def is_system_module(module):
    """Whether a module is a library of the system (never built from our
    sources). AddressSanitizer prints a module's path, ThreadSanitizer its
    file name alone: a file of that name in the system's library folders."""
    global _system_library_names
    if module is None:
        return False
    if module.startswith("/"):
        return module.startswith(SYSTEM_LIBRARY_FOLDERS)
    if _system_library_names is None:
        _system_library_names = set()
        for folder in SYSTEM_LIBRARY_FOLDERS:
            for _, _, names in os.walk(folder):
                _system_library_names.update(names)
    return module in _system_library_names


def stack_verdict(frames, our_folders, libraries):
    """Walks a stack from its top down to the first frame of the libraries:
    ("ours", frame) at a frame of our sources, ("unknown", frame) at a frame
    without a function name outside the system's libraries (a module of ours
    whose file is gone, an unknown module), ("library", frame) at the
    libraries' frame, (None, None) when the stack ends first."""
    for frame in frames:
        if frame_is_ours(frame, our_folders):
            return "ours", frame
        if frame_library(frame, libraries):
            return "library", frame
        if frame_function(frame) is None and not is_system_module(frame_module(frame)):
            return "unknown", frame
    return None, None


def judged_stack(header):
    """Whether a stack of a thread report tells what the report touched: an
    access, the allocation of the memory, the creation of a thread, or the
    report's own stack. A mutex's creation is left out: a lock of ours held
    while a library races on its own data is not that race."""
    return not re.match(r"Mutex M\d+ .*created at:", header)


def failure_reason(report, our_folders, libraries):
    """Why the report fails the run, or None when it is the libraries' own."""
    if libraries is None:
        return "every report fails this run"
    if not report.by_stack:
        return "not a kind of report a library may own"
    holds_library = False
    for header, frames in report.stacks:
        if any(frame_library(frame, libraries) for frame in frames):
            holds_library = True
        if not judged_stack(header):
            continue
        verdict, frame = stack_verdict(frames, our_folders, libraries)
        if verdict == "ours":
            return "a frame of ours above the libraries' frames: " + frame.strip()
        if verdict == "unknown":
            return "a frame that cannot be told (no function name, no system library): " + frame.strip()
    if not holds_library:
        return "no frame of " + ", ".join(libraries)
    return None


def frame_naming(report, name):
    """The first frame of the report in the function `name`, or in a module
    of that file name; None when there is none."""
    pattern = re.compile(r"(^|[\s:/(])" + re.escape(name) + r"(\(|\s|$|\+0x)")
    return next((line.strip() for line in report.lines if FRAME.match(line) and pattern.search(line)), None)


def unfinished_programs(folder, programs):
    """The programs that wrote no result file into `folder`."""
    return [name for name in programs if not os.path.isfile(os.path.join(folder, name + ".xml"))]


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
    parser.add_argument("--expect", help="a planted function (or module file) some failing report must name")
    parser.add_argument("--summary", help="a file the summary line is appended to")
    parser.add_argument("--gtest-results", help="the folder the test programs wrote their results to")
    parser.add_argument("--programs", default="", help="comma-separated test programs that must have written one")
    args = parser.parse_args()

    libraries = None
    if args.libraries is not None:
        libraries = [name for name in args.libraries.split(",") if name]
    our_folders = our_source_folders(args.root)
    reports, suppressed = read_reports(args.logs) if os.path.isdir(args.logs) else ([], Counter())
    for report in reports:
        report.reason = failure_reason(report, our_folders, libraries)
    failed = [report for report in reports if report.reason]
    unfinished = []
    if args.gtest_results is not None:
        unfinished = unfinished_programs(args.gtest_results, [name for name in args.programs.split(",") if name])

    counts = ", ".join(f"{name} {count}" for name, count in sorted(suppressed.items())) or "none"
    line = f"{args.label}: {len(reports)} reports, {len(failed)} failed"
    if libraries is not None:
        line += f", {len(reports) - len(failed)} of the libraries' own (passed)"
    if args.gtest_results is not None:
        line += f"; {len(unfinished)} programs ended without their summary"
    line += f"; suppressions used: {counts}"

    if args.expect:
        for report in failed:
            frame = frame_naming(report, args.expect)
            if frame:
                print(f"{args.label}: reported: {report.kind}, at {frame}")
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
    for name in unfinished:
        print(f"--- {name}: ended without gtest's summary (no result file in {args.gtest_results})")
    print(line)
    write_summary(args.summary, line)
    return 1 if failed or unfinished else 0


if __name__ == "__main__":
    sys.exit(main())
