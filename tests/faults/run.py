#!/usr/bin/env python3
"""Fault injection runs of ansify, knrify and cdrv.

Usage: run.py [--table] [--strict] [--only WORD] [-j N] BIN_DIR

BIN_DIR holds the built ansify, knrify and cdrv; the library listing is
looked for in BIN_DIR/../lib/cdrv-lib/. The preload library shim.c beside
this file is built into a temporary directory with cc.

For each case (ansify and knrify, each with and without -N, ansify -C,
cdrv mending its listing, and runs of several files: with -j 2, with a
compilation database, and with a conversion the compiler check holds back)
a clean run first counts the calls of each kind the program makes (file
calls, and access, realpath, lseek, the spawning of a child and the wait for
it). Then, for every kind and every N up to that count (for the runs of
several files, a spread of them), the program runs with its N-th call of that
kind broken (FAULTS below), and once more killed (SIGKILL) just before that
call. The checks:

 (a) nothing is lost: each source (or, after -C, the name.cc it became) is
     the original or the clean run's conversion; a save copy, when there is
     one, is the original; a conversion without -N has its save copy. For
     cdrv the source is untouched and the listing is the compiler's own or
     the mended one (or absent).
 (b) no stray file: nothing is left in the directory but the sources, their
     save copies (not with -N), their listings, the database and, after -C,
     name.cc (the programs' temporary files are `.NAME.PID.tmp-XXXXXX').
 (c) a reported error fails the run: when an error message was printed, the
     exit status is 33 (cdrv: not 0).
 (d) no silent failure: a run that printed no error message ends as the
     clean run did, with status 0 and the same files.
 (e) nothing stays behind a kill: after every kill, a run without faults in
     the same directory ends with status 0 (unless -C renamed its source
     already), loses nothing (a), and leaves
     only the files the clean run left (temporary files of the killed run
     removed, since their writer is gone, and no listing the killed run's
     compiles wrote).

An error message is a line of standard error that starts with "ansify:",
"knrify:" or "cdrv:" or holds "error:", unless it holds "warning" without
"can't" (ansify -C fails with "warning: can't rename") or is one of the
informational lines "converting file", "compiling", "would convert" and
"left as it is" (the check holding a conversion back). The clean run of each
case must print none, exit 0 and convert, or the runner stops. After a kill
only (a) and (e) are checked; the files the clean run did not leave are
reported, as a kill may well leave a temporary file.

--table prints the failures as a table, --strict exits 1 when any check
failed. The last line counts the runs that passed every check and those that
failed one. As a ctest test:
  add_test(NAME faults COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/faults/run.py
           --strict $<TARGET_FILE_DIR:ansify>)
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent

# How each kind of call is broken, as (FAULT_ACTION, FAULT_ERRNO); kinds not
# named fail with EIO. EINTR asks for a retry or a report, a short write for
# the rest to be written, and EPERM makes link send the programs to their
# copying path.
FAULTS = {
    "write": [("fail", "ENOSPC"), ("fail", "EINTR"), ("short", "-")],
    "read": [("fail", "EIO"), ("fail", "EINTR")],
    "link": [("fail", "EIO"), ("fail", "EPERM")],
}

INFORMATIONAL = re.compile(r"converting file|compiling `|would convert|using existing listing"
                           r"| converted: |' left as it is: ")
TEMPORARY = re.compile(r"^\..+\.[1-9][0-9]*\.tmp-.{6}$")


LOCK_FILE = ".ansify-knrify.lock"

OWN_MESSAGE = re.compile(r"^(ansify|knrify|cdrv):|error:")


@dataclass
class Case:
    name: str  # for messages, e.g. "ansify -N"
    program: str  # the process that injects faults
    fixtures: list  # the sources, copied into each run's directory
    options: list
    saves: bool  # keeps name.sav
    database: bool = False  # the sources come from a compile_commands.json, not operands
    sample: int = 0  # calls broken of each kind, spread over the count; 0: every one

    @property
    def sources(self):
        return [fixture.name for fixture in self.fixtures]

    @property
    def source(self):
        return self.sources[0]

    @staticmethod
    def listing(source):
        return source + "X"

    def result(self, source):
        """The name the converted source has."""
        return source + "c" if "-C" in self.options else source

    @staticmethod
    def save(source):
        return source[:-1] + "sav"

    @property
    def extra(self):
        """Files other than the sources that each run starts with."""
        if not self.database:
            return {}
        entries = [{"directory": ".", "file": name, "command": f"cc -c {name}"}
                   for name in self.sources]
        return {"compile_commands.json": json.dumps(entries).encode()}

    @property
    def argv(self):
        if self.program == "cdrv":
            return ["cdrv", "-aux-info", self.listing(self.source), "-S", "-o", "/dev/null",
                    self.source]
        operands = [] if self.database else self.sources
        return [self.program, *self.options, *operands]

    def call_numbers(self, count):
        """The calls of a kind to break, of count."""
        if not self.sample or count <= self.sample:
            return range(1, count + 1)
        return sorted({1 + round(i * (count - 1) / (self.sample - 1)) for i in range(self.sample)})


def cases():
    old, new = ROOT / "examples" / "wc.c", HERE / "prototypes.c"
    lib, main, calls = HERE / "lib.c", HERE / "main.c", HERE / "calls.c"
    return [
        Case("ansify", "ansify", [old], [], True),
        Case("ansify -N", "ansify", [old], ["-N"], False),
        Case("ansify -C", "ansify", [old], ["-C"], True),
        Case("knrify", "knrify", [new], [], True),
        Case("knrify -N", "knrify", [new], ["-N"], False),
        Case("cdrv", "cdrv", [old], [], False),
        Case("ansify -j 2, two files", "ansify", [lib, main], ["-j", "2"], True, sample=3),
        Case("ansify --compile-commands", "ansify", [lib, main], ["--compile-commands", "."],
             True, database=True, sample=3),
        Case("ansify, the check holds back", "ansify", [lib, main, calls], [], True, sample=3),
    ]


@dataclass
class Outcome:
    status: int
    errors: list  # the error messages
    files: dict  # name -> contents, of every file left in the directory


def error_lines(stderr):
    return [line for line in stderr.splitlines()
            if OWN_MESSAGE.search(line) and ("warning" not in line or "can't" in line)
            and not INFORMATIONAL.search(line)]


def run(case, directory, env):
    directory.mkdir(parents=True)
    for fixture in case.fixtures:
        shutil.copyfile(fixture, directory / fixture.name)
    for name, contents in case.extra.items():
        (directory / name).write_bytes(contents)
    return run_again(case, directory, env)


def run_again(case, directory, env):
    """Runs the case in a directory that holds its files already."""
    # In a session of its own, with its compiles (each in a process group of
    # its own), which a killed run leaves running: the files are looked at
    # once they have ended too.
    with subprocess.Popen(case.argv, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          errors="replace", start_new_session=True) as process:
        try:
            _, stderr = process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            raise
    wait_for_session(process.pid)
    # A directory (cdrv's private one for the listing) counts by its name.
    files = {p.name: b"<directory>" if p.is_dir() else p.read_bytes()
             for p in directory.iterdir()}
    return Outcome(process.returncode, error_lines(stderr), files)


def session_members(session):
    """The ids of the processes of the session."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        # The fields after the command name, which may hold anything.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == session:
            members.append(int(entry))
    return members


def wait_for_session(session):
    """Waits until no process of the session is left."""
    deadline = time.monotonic() + 120
    while members := session_members(session):
        if time.monotonic() > deadline:
            for pid in members:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            raise subprocess.TimeoutExpired(str(session), 120)
        time.sleep(0.02)


def read_counts(path):
    counts = {}
    for line in path.read_text().splitlines():
        kind, count = line.split()
        counts[kind] = int(count)
    return counts


class Checker:
    """The checks of one case, against what its clean run left."""

    def __init__(self, case, originals, clean, compiler_listing):
        self.case, self.originals, self.clean = case, originals, clean
        self.compiler_listing = compiler_listing
        # A run that could not remove its lock file leaves it, to be taken
        # and removed by the next.
        self.allowed = set(case.extra) | {LOCK_FILE}
        for source in case.sources:
            self.allowed |= {source, case.result(source), case.listing(source)}
            if case.saves:
                self.allowed.add(case.save(source))

    def lost(self, files, partial=False):
        """Check (a): what, if anything, was lost; partial: a conversion other
        than the clean run's may stand (the run reported an error, or came
        after a kill)."""
        case = self.case
        if case.program == "cdrv":
            listing = files.get(case.listing(case.source))
            if files.get(case.source) != self.originals[case.source]:
                return "the source changed"
            if listing not in (None, self.compiler_listing,
                               self.clean.files[case.listing(case.source)]):
                return "the listing is neither the compiler's nor the mended one"
            return None
        for source in case.sources:
            if lost := self.lost_of(source, files, partial):
                return f"{source}: {lost}"
        return None

    def lost_of(self, source, files, partial):
        """Check (a) for one source of the case."""
        case, original = self.case, self.originals[source]
        result, save_name = case.result(source), case.save(source)
        converted, save = self.clean.files[result], files.get(save_name)
        kept = [files[name] for name in {source, result} if name in files]
        if not kept:
            return "the source is gone"
        # A run of several files that failed may have held back part of a
        # conversion for its error, and a run after a kill in the write phase
        # converts a file from the others' new text: the text is another
        # conversion then, and the original is in the save copy.
        partial = partial and len(case.sources) > 1 and case.saves and save == original
        if not partial and any(contents not in (original, converted) for contents in kept):
            return "the source is neither the original nor the conversion"
        if save is not None and save != original:
            return f"{save_name} differs from the original"
        if case.saves and save is None and converted != original and converted in kept:
            return f"converted without {save_name}"
        return None

    def stray(self, files):
        """Check (b): the files that should not be there."""
        return sorted(set(files) - self.allowed)

    def failures(self, outcome, killed):
        """(invariant, detail) for every check the run failed."""
        found = []
        if lost := self.lost(outcome.files, bool(outcome.errors) and outcome.status == 33):
            found.append(("a", lost))
        if killed:
            return found
        if stray := self.stray(outcome.files):
            found.append(("b", "left " + ", ".join(stray)))
        if self.case.program == "cdrv":
            bad_status = outcome.status == 0
        else:
            bad_status = outcome.status != 33
        if outcome.errors and bad_status:
            found.append(("c", f"status {outcome.status} after: {outcome.errors[0]}"))
        if not outcome.errors and (outcome.status != 0 or outcome.files != self.clean.files):
            what = f"status {outcome.status}" if outcome.status else "files differ from the clean run"
            found.append(("d", f"no error message, but {what}"))
        return found


def compiler_listing(case, directory):
    """The listing as the compiler writes it, before cdrv mends it."""
    directory.mkdir(parents=True)
    shutil.copyfile(case.fixtures[0], directory / case.source)
    compiler = os.environ.get("CDRV_CC") or "cc"
    listing = case.listing(case.source)
    subprocess.run([compiler, "-fno-builtin", "-aux-info", listing, "-fsyntax-only",
                    case.source], cwd=directory, check=True, capture_output=True)
    return (directory / listing).read_bytes()


def test_case(case, base_env, work, pool):
    """Runs one case; returns (runs passed, failure rows)."""
    slug = re.sub(r"\W+", "_", case.name)
    env = dict(base_env, FAULT_PROCESS=case.program)
    count_file = work / f"{slug}.counts"
    clean = run(case, work / slug / "clean", dict(env, FAULT_COUNT_FILE=str(count_file)))
    originals = {fixture.name: fixture.read_bytes() for fixture in case.fixtures}
    if case.program == "cdrv":
        changed = [clean.files.get(case.listing(case.source))]
        listing = compiler_listing(case, work / slug / "compiler")
    else:
        changed = [clean.files.get(case.result(source)) for source in case.sources
                   if clean.files.get(case.result(source)) != originals[source]]
        listing = None
    if clean.status or clean.errors or not changed or None in changed:
        sys.exit(f"{case.name}: the clean run failed (status {clean.status}): {clean.errors}")
    for source in case.sources:
        converted = clean.files.get(case.result(source)) != originals[source]
        if case.saves and converted and clean.files.get(case.save(source)) != originals[source]:
            sys.exit(f"{case.name}: the clean run kept no save copy of {source}")
    checker = Checker(case, originals, clean, listing)
    counts = read_counts(count_file)
    if not counts.get("rename"):
        sys.exit(f"{case.name}: the preload library saw no rename in the clean run")
    print(f"{case.name}: calls of a clean run: "
          + ", ".join(f"{kind} {n}" for kind, n in counts.items() if n), flush=True)

    plan = []
    for kind, count in counts.items():
        for n in case.call_numbers(count):
            for action, errno in FAULTS.get(kind, [("fail", "EIO")]):
                plan.append((action, kind, errno, n))
            plan.append(("kill", kind, "-", n))

    def one(step):
        action, kind, errno, n = step
        directory = work / slug / f"{action}-{kind}-{errno}-{n}"
        try:
            outcome = run(case, directory, dict(env, FAULT_ACTION=action, FAULT_CALL=kind,
                                                FAULT_NTH=str(n), FAULT_ERRNO=errno))
        except subprocess.TimeoutExpired:
            return [("-", "timed out")], []
        # How many reads a run makes depends on how the pipes from its
        # compiles deliver their output: a run that ended before its nth call
        # must then be the clean run.
        killed = action == "kill" and outcome.status == -9
        if action == "kill" and not killed and outcome.status != 0:
            return [("-", f"expected a kill, got status {outcome.status}")], []
        left = sorted(set(outcome.files) - set(clean.files) - set(case.sources)) if killed else []
        found = checker.failures(outcome, killed)
        if killed:
            found += after_a_kill(case, checker, directory, env)
        return found, left

    rows, passed = [], 0
    for step, (found, left) in zip(plan, pool.map(one, plan)):
        action, kind, errno, n = step
        if left:
            print(f"{case.name}: killed before {kind} #{n}: left {', '.join(left)}")
        for invariant, detail in found:
            rows.append((case.name, action, kind, errno, n, invariant, detail))
            print(f"{case.name}: {action} {kind} #{n} {errno}: ({invariant}) {detail}")
        passed += not found
    return passed, rows


def after_a_kill(case, checker, directory, env):
    """Check (e): runs the case again, without faults, where a kill broke
    it off; the failures of that run."""
    # The compiles of the killed run may still be running: the next run
    # comes after them, as a user's would.
    again = run_again(case, directory, env)
    found = []
    # After -C the command names a source the killed run renamed already.
    renamed = any(source not in again.files for source in case.sources)
    if again.status != 0 and not renamed:
        found.append(("e", f"a later run ended with status {again.status}: {again.errors[:1]}"))
    if lost := checker.lost(again.files, partial=True):
        found.append(("e", f"after a later run: {lost}"))
    if stay := sorted(set(again.files) - set(checker.clean.files)):
        found.append(("e", "a later run left " + ", ".join(stay)))
    return found


def build_shim(directory):
    shim = directory / "shim.so"
    subprocess.run([os.environ.get("CC", "cc"), "-shared", "-fPIC", "-o", str(shim),
                    str(HERE / "shim.c"), "-ldl"], check=True)
    return shim


def print_table(rows):
    header = ("case", "action", "call", "errno", "N", "inv", "detail")
    table = [header] + [tuple(str(cell) for cell in row) for row in rows]
    widths = [max(len(row[i]) for row in table) for i in range(len(header) - 1)]
    for row in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)) + "  " + row[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bin_dir", type=Path)
    parser.add_argument("--table", action="store_true", help="print a table of the failures")
    parser.add_argument("--strict", action="store_true", help="exit 1 when any check failed")
    parser.add_argument("--only", help="run only the cases whose name holds this word")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 1, help="parallel runs")
    arguments = parser.parse_args()

    bin_dir = arguments.bin_dir.resolve()
    with tempfile.TemporaryDirectory(prefix="faults.") as temporary:
        work = Path(temporary)
        env = dict(os.environ,
                   PATH=f"{bin_dir}{os.pathsep}{os.environ.get('PATH', '')}",
                   CDRV_EXEC_PREFIX=f"{bin_dir.parent / 'lib' / 'cdrv-lib'}/",
                   LD_PRELOAD=str(build_shim(work)))
        for name in [n for n in env if n.startswith("FAULT_")]:
            del env[name]
        passed, rows = 0, []
        with ThreadPoolExecutor(max_workers=arguments.j) as pool:
            for case in cases():
                if arguments.only and arguments.only not in case.name:
                    continue
                case_passed, case_rows = test_case(case, env, work, pool)
                passed += case_passed
                rows += case_rows
    if arguments.table and rows:
        print_table(rows)
    failed_runs = len({row[:5] for row in rows})
    print(f"faults: {passed} passed, {failed_runs} failed")
    return 1 if arguments.strict and rows else 0


if __name__ == "__main__":
    sys.exit(main())
