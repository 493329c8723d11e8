#!/usr/bin/env python3
"""The judge of the sanitizer runs (scripts/sanitize_reports.py) over small
report logs: which reports fail a run and which are the libraries' own, and
which test programs did not run whole. Each case writes a log folder, runs
the judge on it with the arguments scripts/sanitize gives it, and checks its
verdict and the reason it gives.

Run by ctest. Like the suite's gtest programs it writes its result file where
GTEST_OUTPUT ("xml:FOLDER/") says, as the sanitizer runs ask of every test
program."""

import contextlib
import io
import os
import sys
import tempfile
import unittest
from xml.sax.saxutils import quoteattr

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import sanitize_reports  # noqa: E402

ENGINE = "--libraries=libQt6WebEngine"
ENGINE_THREADS = "--thread-libraries=libQt6WebEngine"
LEAVES = "--leaf-libraries=libfontconfig,libfreetype,libudev,libX,libxcb,libxkbcommon,libdbus-1"


def judge(logs, arguments):
    """Runs the judge on the folder `logs`: (exit status, what it printed)."""
    argv = ["sanitize_reports.py", "--root", ROOT, "--logs", logs, "--label", "run"] + arguments
    printed = io.StringIO()
    saved = sys.argv
    sys.argv = argv
    try:
        with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
            status = sanitize_reports.main()
    finally:
        sys.argv = saved
    return status, printed.getvalue()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# The engine's thread pool, started while our profile was made and never
# joined: below the engine's frame is what called it.
ENGINE_THREAD_LEAK = """==================
WARNING: ThreadSanitizer: thread leak (pid=4242)
  Thread T7 'ThreadPoolForeg' (tid=4300, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libQt6WebEngineCore.so.6+0x413d960)
    #2 EngineProfile::EngineProfile() /q/src/platform/engine_profile.cpp:20 (browser_sign_in_test+0x1234)
    #3 main /q/tests/signin/signin_test_main.cpp:30 (browser_sign_in_test+0x99)

SUMMARY: ThreadSanitizer: thread leak (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x413d960)
==================
"""

# A thread our code started and left unjoined.
OUR_THREAD_LEAK = """==================
WARNING: ThreadSanitizer: thread leak (pid=4242)
  Thread T1 (tid=4301, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 StartWorker /q/src/jobs/worker.cpp:10 (jobs_test+0x6127)
    #2 <null> <null> (libQt6WebEngineCore.so.6+0x413d960)

SUMMARY: ThreadSanitizer: thread leak /q/src/jobs/worker.cpp:10 in StartWorker
==================
"""

# One our code started through Qt's thread class.
QT_THREAD_LEAK_OF_OURS = """==================
WARNING: ThreadSanitizer: thread leak (pid=4242)
  Thread T2 (tid=4302, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 QThread::start(QThread::Priority) <null> (libQt6Core.so.6+0x10c0e0)
    #2 StartPoller /q/src/web/poller.cpp:44 (web_test+0x4000)

SUMMARY: ThreadSanitizer: thread leak in QThread::start(QThread::Priority)
==================
"""

# A thread our request interceptor (an override the engine calls) started with
# std::thread and left unjoined: the constructor is inlined into the override,
# so below libstdc++'s frame is the engine's call of the override.
OUR_STD_THREAD_IN_ENGINE_CALLBACK = """==================
WARNING: ThreadSanitizer: thread leak (pid=4242)
  Thread T3 (tid=4303, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 std::thread::_M_start_thread(std::unique_ptr<std::thread::_State, std::default_delete<std::thread::_State> >, void (*)()) <null> (libstdc++.so.6+0xdc398)
    #2 <null> <null> (libQt6WebEngineCore.so.6+0x1d6a2a5)
    #3 WkeInterceptorTest_StartsThread_Test::TestBody() /q/tests/signin/wke_interceptor_test.cpp:40 (wke_interceptor_test+0x5123)

SUMMARY: ThreadSanitizer: thread leak (/lib/x86_64-linux-gnu/libstdc++.so.6+0xdc398) in std::thread::_M_start_thread
==================
"""

ENGINE_RACE = """==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 4 at 0x7b0400000010 by thread T3:
    #0 <null> <null> (libQt6WebEngineCore.so.6+0x5000)

  Previous write of size 4 at 0x7b0400000010 by main thread:
    #0 <null> <null> (libQt6WebEngineCore.so.6+0x5100)

SUMMARY: ThreadSanitizer: data race (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x5000)
==================
"""


def leak(frames):
    return (
        "=================================================================\n"
        "==77==ERROR: LeakSanitizer: detected memory leaks\n\n"
        "Direct leak of 72 byte(s) in 1 object(s) allocated from:\n"
        "    #0 0x7f87fa8b94c8 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95\n"
        + frames
        + "\nSUMMARY: AddressSanitizer: 72 byte(s) leaked in 1 allocation(s).\n"
    )


ENGINE_FRAME = (
    "    #1 0x7f87f5261b2c in QWebEngineHttpRequest::QWebEngineHttpRequest(QUrl const&) "
    "(/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4061b2c)\n"
)
# What the engine made for our navigation override, kept by it.
ENGINE_MADE_FOR_US = leak(
    ENGINE_FRAME
    + "    #2 0x55f05cdbe43d in WkePage::acceptNavigationRequest(QUrl const&) /q/src/platform/wke_page.cpp:7\n"
    "    #3 0x7f87f5100000 in QWebEnginePage::event(QEvent*) (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4000000)\n"
)
# The engine's own: below it Qt and the start of a thread, or nothing.
ENGINE_OWN_TO_THREAD_START = leak(
    ENGINE_FRAME + "    #2 0x7f87ef50cf79 in QThread::exec() (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x10cf79)\n"
    "    #3 0x7f87ef2a3fd3 in start_thread nptl/pthread_create.c:442\n"
)
ENGINE_OWN_TO_MAIN = leak(
    ENGINE_FRAME + "    #2 0x7f87ef50cf79 in QCoreApplication::exec() (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x10cf79)\n"
    "    #3 0x55f05cdbe781 in main /q/tests/signin/signin_test_main.cpp:30\n"
)
ENGINE_OWN_ENDING_INSIDE = leak(ENGINE_FRAME)
ENGINE_MADE_FOR_UNKNOWN = leak(ENGINE_FRAME + "    #2 0x55f05cdbe43d  (<unknown module>)\n")
OURS_ABOVE_ENGINE = leak("    #1 0x55f05cdbe43d in KeepBlock() /q/src/jobs/copy_request.cpp:7\n" + ENGINE_FRAME.replace("#1", "#2"))


def font_leak(caller):
    return leak(
        "    #1 0x7f1 in FcPatternCreate (/lib/x86_64-linux-gnu/libfontconfig.so.1+0x1d0f0)\n"
        "    #2 0x7f2 in FcFontMatch (/lib/x86_64-linux-gnu/libfontconfig.so.1+0x2a0f0)\n" + caller
    )


def memory_error(kind, frames):
    return (
        "=================================================================\n"
        f"==78==ERROR: AddressSanitizer: {kind} on address 0x7f69dcb00060 at pc 0x1 bp 0x2 sp 0x3\n"
        "READ of size 4 at 0x7f69dcb00060 thread T0\n" + frames + f"\nSUMMARY: AddressSanitizer: {kind}\n"
    )


USE_AFTER_RETURN = memory_error(
    "stack-use-after-return",
    "    #0 0x55e6a8e75bd9 in CopyJob::BookUnknown() /q/src/jobs/copy_job.cpp:143\n"
    "    #1 0x7f87f5100000 in QObject::event(QEvent*) (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x15f9b7)\n",
)
CONTAINER_OVERFLOW = memory_error(
    "container-overflow", "    #0 0x56294b6f43db in ParseListingReply /q/src/web/folder_listing.cpp:152\n"
)
UNDEFINED_IN_TEST_OUTPUT = (
    "12/170 Testing: copy_test\n"
    "/q/src/jobs/copy_request.cpp:10:5: runtime error: signed integer overflow\n"
    "    #0 0x1 in Count /q/src/jobs/copy_request.cpp:10\n"
)


class JudgesReports(unittest.TestCase):
    def assert_judged(self, logs, arguments, status, said):
        got, printed = judge(logs, arguments)
        self.assertEqual(got, status, printed)
        self.assertIn(said, printed)

    def test_fails_only_what_our_code_touched_or_cannot_be_told(self):
        cases = [
            # (what, log, arguments, status, said)
            ("the engine's own thread, left unjoined", ENGINE_THREAD_LEAK, [ENGINE_THREADS], 0,
             "1 reports, 0 failed, 1 of the libraries' own"),
            ("without the engine's threads every thread leak fails", ENGINE_THREAD_LEAK, [], 1,
             "every report fails this run"),
            ("a thread of ours left unjoined", OUR_THREAD_LEAK, [ENGINE_THREADS], 1,
             "a thread started by a frame of ours or one that cannot be told: #1 StartWorker"),
            ("a thread of ours started through Qt", QT_THREAD_LEAK_OF_OURS, [ENGINE_THREADS], 1,
             "one that cannot be told: #2 StartPoller"),
            ("a thread of ours started through std::thread in an engine callback",
             OUR_STD_THREAD_IN_ENGINE_CALLBACK, [ENGINE_THREADS], 1,
             "a thread started through a library, not by the code of libQt6WebEngine: #1 std::thread::_M_start_thread"),
            ("a race inside the engine is no thread leak", ENGINE_RACE, [ENGINE_THREADS], 1,
             "every report fails this run"),
            ("what the engine made for our override, kept", ENGINE_MADE_FOR_US, [ENGINE, LEAVES], 1,
             "made by the libraries for a frame of ours, and kept: #2 0x55f05cdbe43d in "
             "WkePage::acceptNavigationRequest"),
            ("the engine's own, down to a thread's start", ENGINE_OWN_TO_THREAD_START, [ENGINE, LEAVES], 0,
             "1 reports, 0 failed, 1 of the libraries' own"),
            ("the engine's own, down to the program's entry", ENGINE_OWN_TO_MAIN, [ENGINE, LEAVES], 0,
             "1 reports, 0 failed"),
            ("the engine's own, the stack ending inside it", ENGINE_OWN_ENDING_INSIDE, [ENGINE, LEAVES], 0,
             "1 reports, 0 failed"),
            ("made by the engine for a frame that cannot be told", ENGINE_MADE_FOR_UNKNOWN, [ENGINE, LEAVES], 1,
             "made by the libraries for a frame that cannot be told"),
            ("a frame of ours above the engine's", OURS_ABOVE_ENGINE, [ENGINE, LEAVES], 1,
             "a frame of ours above the libraries' frames"),
            ("a font pattern Qt's font database keeps",
             font_leak("    #3 0x7f3 in QFontDatabase::load (/lib/x86_64-linux-gnu/libQt6Gui.so.6+0x1)\n"),
             [ENGINE, LEAVES], 0, "1 reports, 0 failed"),
            ("a font pattern our code gets and drops",
             font_leak("    #3 0x55f in DropPattern() /q/src/ui/glyphs.cpp:5\n"), [ENGINE, LEAVES], 1,
             "calling a leaf library: #3 0x55f in DropPattern()"),
            ("a font pattern whose caller is cut off", font_leak(""), [ENGINE, LEAVES], 1,
             "the stack ends below a leaf library"),
            ("a read of a returned function's local", USE_AFTER_RETURN, [ENGINE, LEAVES], 1,
             "stack-use-after-return"),
            ("a read past a vector's end inside its capacity", CONTAINER_OVERFLOW, [ENGINE, LEAVES], 1,
             "container-overflow"),
            ("undefined behaviour in a test's output", UNDEFINED_IN_TEST_OUTPUT, [ENGINE, LEAVES], 1,
             "copy_test: UndefinedBehaviorSanitizer: signed integer overflow"),
            ("the planted function is reported", USE_AFTER_RETURN, ["--expect=CopyJob::BookUnknown"], 0,
             "reported: AddressSanitizer: stack-use-after-return"),
            ("a report naming another function", USE_AFTER_RETURN, ["--expect=KeepBlock"], 1,
             "no failing report names KeepBlock"),
            ("the engine's own leak is no planted fault", ENGINE_OWN_ENDING_INSIDE,
             [ENGINE, LEAVES, "--expect=QWebEngineHttpRequest::QWebEngineHttpRequest"], 1, "no failing report names"),
        ]
        for what, log, arguments, status, said in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                logs = os.path.join(folder, "logs")
                write(os.path.join(logs, "report.1"), log)
                self.assert_judged(logs, arguments, status, said)

    def test_fails_a_group_or_program_that_did_not_run_whole(self):
        def results(cases):
            return f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuites><testsuite name="S">{cases}</testsuite></testsuites>\n'

        ran = '<testcase name="Ran" status="run" result="completed" classname="S"/>'
        skipped = '<testcase name="Skipped" status="run" result="skipped" classname="S"><skipped message=""/></testcase>'
        may_skip = "--may-skip=" + os.path.join(ROOT, "scripts", "sanitize-may-skip.txt")
        cases = [
            # (what, programs, {program: result file}, arguments, status, said)
            ("whole runs", "a_test,b_test", {"a_test": results(ran), "b_test": results(ran)}, [], 0,
             "0 programs without a whole run"),
            ("a skip the list does not name", "a_test", {"a_test": results(ran + skipped)}, [may_skip], 1,
             "S.Skipped was skipped, and the list of tests that may skip does not name it"),
            ("a program without its result file", "a_test,b_test", {"a_test": results(ran)}, [], 1,
             "b_test: ended without gtest's summary"),
            ("a program whose every test skipped", "a_test", {"a_test": results(skipped)}, [], 1,
             "a_test: no test ran"),
            ("a group that matched no program", "", {}, [], 1,
             "no-test-program: the run's pattern matched no test program"),
            ("the empty group as the planted fault", "", {}, ["--expect=no-test-program"], 0,
             "reported: no-test-program"),
        ]
        for what, programs, files, arguments, status, said in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                logs = os.path.join(folder, "logs")
                os.makedirs(logs)
                for program, text in files.items():
                    write(os.path.join(folder, "results", program + ".xml"), text)
                os.makedirs(os.path.join(folder, "results"), exist_ok=True)
                arguments = arguments + ["--gtest-results=" + os.path.join(folder, "results"),
                                         "--programs=" + programs]
                self.assert_judged(logs, arguments, status, said)


def write_gtest_results(result, tests):
    """Writes gtest's result file where GTEST_OUTPUT asks ("xml:FOLDER/" or
    "xml:FILE"), with each test and whether it failed."""
    asked = os.environ.get("GTEST_OUTPUT", "")
    if not asked.startswith("xml:"):
        return
    path = asked[len("xml:"):]
    if path.endswith("/"):
        path = os.path.join(path, os.path.splitext(os.path.basename(__file__))[0] + ".xml")
    failed = {test.id(): text for test, text in result.failures + result.errors}
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f'<testsuites tests="{len(tests)}" failures="{len(failed)}">']
    lines.append(f'<testsuite name="JudgesReports" tests="{len(tests)}" failures="{len(failed)}">')
    for test in tests:
        name = test.id().rsplit(".", 1)[-1]
        lines.append(f'<testcase name={quoteattr(name)} status="run" result="completed" classname="JudgesReports">')
        if test.id() in failed:
            lines.append(f"<failure message={quoteattr(failed[test.id()])}/>")
        lines.append("</testcase>")
    lines += ["</testsuite>", "</testsuites>"]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main():
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(JudgesReports)
    tests = list(suite)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    write_gtest_results(result, tests)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
