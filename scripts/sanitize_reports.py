#!/usr/bin/env python3
"""Judges the reports a sanitizer run wrote to its log folder (log_path).

scripts/sanitize runs every test and probe with log_path set to a folder of
its own and calls this afterwards. Without --libraries every report fails the
run. With --libraries (a list of library names, such as the browser engine's
or the X and font client libraries) a report fails only when code of ours
touched what it reports: when one of its access, allocation or
thread-creation stacks (for a leak: its allocation stack) holds a frame of our
sources above the first frame of one of those libraries. The frames below a
library's frame are the callers that handed control to the library (main(),
a test body, an event loop): a library's own bookkeeping has them on every
stack it makes on our thread, and they say nothing about what was touched.
A stack with no frame of those libraries is ours when it holds any frame of
ours. Reports other than leaks and thread reports (a memory error of
AddressSanitizer) always fail.

Prints every failing report whole, and one summary line: the reports, how many
were ours and how many the libraries' own, and the suppressions used with
their counts (print_suppressions=1). With --expect FUNCTION the verdict is
inverted: the run passes only when a failing report names FUNCTION in one of
its frames (the script's planted faults).

Exit status: 0 when the run passes, 1 when it fails, 2 on bad arguments.
"""

import argparse
import os
import re
import sys
from collections import Counter

FRAME = re.compile(r"^\s+#\d+\s")
MODULE = re.compile(r"\(([^()\s]+)\+0x[0-9a-f]+\)\s*$")
SOURCE = re.compile(r"\s(\S+):\d+(?::\d+)?(?=\s|$)")
TSAN_START = re.compile(r"^WARNING: ThreadSanitizer: (.*?)(?: \(pid=\d+\))?$")
LEAK_BLOCK = re.compile(r"^(Direct|Indirect) leak of ")
ASAN_ERROR = re.compile(r"^==\d+==ERROR: (AddressSanitizer|LeakSanitizer): (.*)$")
TSAN_MATCHED = re.compile(r"^ThreadSanitizer: Matched \d+ suppressions")
TSAN_SUPPRESSION = re.compile(r"^(\d+) (\w+:\S+)$")
LSAN_SUPPRESSION = re.compile(r"^\s*(\d+)\s+\d+\s+(\S+)$")


class Report:
    def __init__(self, kind, source):
        self.kind = kind
        self.source = source
        self.lines = []
        # (header, [frame lines]); the header tells what the stack is.
        self.stacks = []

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
            error = ASAN_ERROR.match(line)
            if started:
                current = Report("ThreadSanitizer: " + started.group(1), name)
                reports.append(current)
                in_leaks = False
            elif error and error.group(2).startswith("detected memory leaks"):
                current = None
                in_leaks = True
            elif error:
                current = Report(error.group(1) + ": " + error.group(2), name)
                reports.append(current)
                in_leaks = False
            elif in_leaks and LEAK_BLOCK.match(line):
                current = Report("LeakSanitizer: " + line.split(" allocated")[0], name)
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


def frame_library(frame, libraries):
    found = MODULE.search(frame)
    if not found:
        return None
    module = os.path.basename(found.group(1))
    return next((library for library in libraries if module.startswith(library)), None)


def stack_is_ours(frames, our_folders, libraries):
    for frame in frames:
        if frame_is_ours(frame, our_folders):
            return True
        if frame_library(frame, libraries):
            return False
    return False


def judged_stack(header):
    """Whether a stack of a thread report tells what the report touched: an
    access, the allocation of the memory, the creation of a thread, or the
    report's own stack. A mutex's creation is left out: a lock of ours held
    while a library races on its own data is not that race."""
    return not re.match(r"Mutex M\d+ .*created at:", header)


def report_is_ours(report, our_folders, libraries):
    if libraries is None:
        return True
    if not report.kind.startswith(("ThreadSanitizer", "LeakSanitizer")):
        return True
    return any(
        stack_is_ours(frames, our_folders, libraries)
        for header, frames in report.stacks
        if judged_stack(header)
    )


def frame_naming(report, function):
    """The first frame of the report in `function`, or None."""
    pattern = re.compile(r"(^|[\s:])" + re.escape(function) + r"(\(|\s|$)")
    return next((line.strip() for line in report.lines if FRAME.match(line) and pattern.search(line)), None)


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
    parser.add_argument("--expect", help="a planted function some failing report must name")
    parser.add_argument("--summary", help="a file the summary line is appended to")
    args = parser.parse_args()

    libraries = None
    if args.libraries is not None:
        libraries = [name for name in args.libraries.split(",") if name]
    our_folders = our_source_folders(args.root)
    reports, suppressed = read_reports(args.logs) if os.path.isdir(args.logs) else ([], Counter())
    ours = [report for report in reports if report_is_ours(report, our_folders, libraries)]

    counts = ", ".join(f"{name} {count}" for name, count in sorted(suppressed.items())) or "none"
    line = f"{args.label}: {len(reports)} reports, {len(ours)} of ours"
    if libraries is not None:
        line += f", {len(reports) - len(ours)} of the libraries' own (passed)"
    line += f"; suppressions used: {counts}"

    if args.expect:
        for report in ours:
            frame = frame_naming(report, args.expect)
            if frame:
                print(f"{args.label}: reported: {report.kind}, at {frame}")
                write_summary(args.summary, f"{line}; {args.expect} reported")
                return 0
        print(f"{args.label}: no report of ours names {args.expect}", file=sys.stderr)
        for report in reports:
            print(f"--- {report.source}: {report.kind}", file=sys.stderr)
        return 1

    for report in ours:
        print(f"--- {report.source}: {report.kind}")
        print("\n".join(report.lines))
    print(line)
    write_summary(args.summary, line)
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
