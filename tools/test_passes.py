#!/usr/bin/env python3
"""Runs make test's passes side by side and tells their outcome in a few lines.

Each pass is a Makefile target whose whole output (compiler, CTest, fuzzer) goes to a log
file in its build folder; on the screen a pass has one line as it starts and one as it ends,
the output of whatever failed in full, and counts for the rest. The closing lines are one line
a pass, whatever finished last, and then "N passed, N failed" over all of them. The exit
status is 1 when anything failed.

    test_passes.py --make MAKE PASS=FOLDER...   (PASS: plain, sanitized, fuzz)

The fuzz targets are built by the sanitized pass's build (the same objects, with coverage):
with both passes asked for, the fuzzing starts once that build has ended.
"""

import argparse
import dataclasses
import os
import re
import shlex
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

RESULTS = "test-results.xml"  # CTest's JUnit report, in the pass's build folder
PROGRESS = re.compile(r"^\[\d+/\d+\] ")  # a Ninja progress line
SKIPPED = "pass skipped: "  # how a pass target says why it did not run


@dataclasses.dataclass
class Outcome:
    passed: int = 0
    failed: list = dataclasses.field(default_factory=list)
    skipped: int = 0
    note: str = ""  # a reason for a skipped pass, or the fuzzers' inputs
    seconds: float = 0.0

    def counts(self):
        text = f"{self.passed} passed, {len(self.failed)} failed"
        if self.failed:
            shown = self.failed[:6]
            text += " (" + ", ".join(shown) + (", ..." if len(self.failed) > 6 else "") + ")"
        if self.skipped:
            text += f", {self.skipped} skipped"
        return text


class Screen:
    """One writer at a time, so that the lines of passes ending together do not mix."""

    def __init__(self):
        self.lock = threading.Lock()

    def say(self, text):
        with self.lock:
            print(text, flush=True)


def run_target(make, target, log, append=False):
    with open(log, "a" if append else "w") as out:
        return subprocess.run(shlex.split(make) + [target], stdout=out,
                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL).returncode


def log_lines(log):
    try:
        with open(log, errors="replace") as text:
            return text.read().splitlines()
    except FileNotFoundError:
        return []


def skip_reason(log):
    for line in log_lines(log):
        if line.startswith(SKIPPED):
            return line[len(SKIPPED):]
    return None


def without_progress(log):
    """The log without Ninja's progress lines and CMake's configure chatter: the errors."""
    return "\n".join(line for line in log_lines(log)
                     if not PROGRESS.match(line) and not line.startswith("-- "))


def ctest_outcome(folder, status, log):
    """Counts from CTest's report; the failed tests' output, or the build's errors."""
    outcome = Outcome()
    shown = []
    try:
        suite = ElementTree.parse(os.path.join(folder, RESULTS)).getroot()
    except (FileNotFoundError, ElementTree.ParseError):
        suite = None
    if suite is None:
        reason = skip_reason(log)
        if status == 0 and reason:
            outcome.note = reason
            return outcome, shown
        outcome.failed.append("build" if status else "no test report")
        shown.append(without_progress(log))
        return outcome, shown
    for case in suite.iter("testcase"):
        name = case.get("name")
        if case.get("status") == "run":
            outcome.passed += 1
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled") \
                and case.find("failure") is None:
            outcome.skipped += 1
        else:
            outcome.failed.append(name)
            shown.append(f"---- {name} ----\n" + (case.findtext("system-out") or "").rstrip())
    if status != 0 and not outcome.failed:
        outcome.failed.append("ctest")
        shown.append(without_progress(log))
    return outcome, shown


FUZZED = re.compile(r"^fuzzed (\S+): (\d+) inputs")
FAULT = re.compile(r"^fuzzing (\S+) found a fault")


def fuzz_outcome(status, log):
    outcome = Outcome()
    inputs = 0
    for line in log_lines(log):
        if match := FUZZED.match(line):
            outcome.passed += 1
            inputs += int(match.group(2))
        elif match := FAULT.match(line):
            outcome.failed.append(match.group(1))
    reason = skip_reason(log)
    if status == 0 and reason and not outcome.passed:
        outcome.note = reason
        return outcome, []
    if status != 0 and not outcome.failed:
        outcome.failed.append("build")
    outcome.note = f"{inputs} inputs in all" if outcome.passed else ""
    return outcome, [without_progress(log)] if outcome.failed else []


class Passes:
    def __init__(self, make, folders):
        self.make = make
        self.folders = folders
        self.screen = Screen()
        self.outcomes = {}
        self.logs = {}
        self.sanitized_built = threading.Event()
        self.sanitized_build_failed = False

    def log(self, name):
        folder = self.folders[name]
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, "fuzz.log" if name == "fuzz" else "test.log")

    def run(self, name):
        log = self.logs[name] = self.log(name)
        if name == "fuzz" and "sanitized" in self.folders:
            self.sanitized_built.wait()
            if self.sanitized_build_failed:
                self.outcomes[name] = Outcome(note="the sanitized build, which makes the fuzz"
                                                   " targets, failed (above)")
                return
        started = time.monotonic()
        self.screen.say(f"{name}: started (log: {log})")
        report = os.path.join(self.folders[name], RESULTS)
        if os.path.exists(report):
            os.remove(report)
        if name == "plain":
            status = run_target(self.make, "test-plain-pass", log)
            outcome, shown = ctest_outcome(self.folders[name], status, log)
        elif name == "sanitized":
            status = run_target(self.make, "test-sanitized-build", log)
            self.sanitized_build_failed = status != 0
            self.sanitized_built.set()
            if status == 0 and skip_reason(log) is None:
                status = run_target(self.make, "test-sanitized-pass", log, append=True)
            outcome, shown = ctest_outcome(self.folders[name], status, log)
        else:
            status = run_target(self.make, "fuzz-check-pass", log)
            outcome, shown = fuzz_outcome(status, log)
        outcome.seconds = time.monotonic() - started
        self.outcomes[name] = outcome
        self.screen.say("\n".join(shown + [self.line(name, ended=True)]))

    def line(self, name, ended=False):
        outcome = self.outcomes[name]
        if outcome.note and not outcome.passed and not outcome.failed:
            text = f"skipped: {outcome.note}"
        else:
            text = outcome.counts() + (f": {outcome.note}" if outcome.note else "")
        took = f" in {outcome.seconds:.0f} s" if ended else ""
        return f"{name}: {'finished' + took + ': ' if ended else ''}{text} (log: {self.logs[name]})"

    def run_all(self):
        threads = [threading.Thread(target=self.run, args=(name,)) for name in self.folders]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        passed = sum(o.passed for o in self.outcomes.values())
        failed = sum(len(o.failed) for o in self.outcomes.values())
        closing = [self.line(name) for name in self.folders] + [f"{passed} passed, {failed} failed"]
        self.screen.say("\n".join(closing))
        return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make", default="make")
    parser.add_argument("passes", nargs="+", metavar="PASS=FOLDER")
    arguments = parser.parse_args()
    folders = {}
    for item in arguments.passes:
        name, _, folder = item.partition("=")
        if name not in ("plain", "sanitized", "fuzz") or not folder:
            parser.error(f"{item}: give plain=, sanitized= or fuzz= and a build folder")
        folders[name] = folder
    sys.exit(Passes(arguments.make, folders).run_all())


if __name__ == "__main__":
    main()
