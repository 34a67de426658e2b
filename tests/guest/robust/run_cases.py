#!/usr/bin/env python3
"""Runs each case of a hostile guest program in a process of its own and checks how it ends.

    run_cases.py VORNHAVEN APP WORK TABLE

TABLE holds one case a line, fields separated by "|":

    name | status | first line | stdout [| seconds | MiB]

The case name goes into the sandbox file Documents/case, where the program reads it. The run must
end by itself with the exit status (never by a signal), its first standard-error line that starts
with "vornhaven: " or "error: " must start with the given text (an empty field: there is none),
and its standard output must be the given lines, joined by ";" in the table. The optional last
two fields bound the run's CPU seconds (user and system) and the peak resident memory of the
process in MiB. Lines starting with "#" are comments.
"""

import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import threading


def run_measured(command, timeout):
    """Runs command to its end: its output as subprocess.run gives it, and its own resource usage
    (os.wait4 reports the child's alone). Past timeout seconds it is killed: TimeoutExpired."""
    with tempfile.TemporaryFile("w+", errors="replace") as out, tempfile.TemporaryFile("w+", errors="replace") as err:
        child = subprocess.Popen(command, stdout=out, stderr=err, env=dict(os.environ, DISPLAY=""))
        expired = threading.Event()
        timer = threading.Timer(timeout, lambda: (expired.set(), child.kill()))
        timer.start()
        try:
            _, status, usage = os.wait4(child.pid, 0)
        finally:
            timer.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        if expired.is_set():
            raise subprocess.TimeoutExpired(command, timeout)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, child.returncode, out.read(), err.read()), usage


def main():
    vornhaven, app, work, table = sys.argv[1:5]
    with open(os.path.join(app, "Info.plist"), "rb") as f:
        bundle_id = plistlib.load(f)["CFBundleIdentifier"]
    failures = 0
    for raw in open(table, encoding="utf-8"):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        fields = [field.strip() for field in line.split("|")]
        name, status, first, stdout = fields[:4]
        max_seconds, max_mib = (float(fields[4]), float(fields[5])) if len(fields) > 4 else (None, None)
        shutil.rmtree(work, ignore_errors=True)
        documents = os.path.join(work, "sandbox", bundle_id, "Documents")
        os.makedirs(documents)
        with open(os.path.join(documents, "case"), "w") as f:
            f.write(name + "\n")
        # The bound tells a hang from a slow end: the longest case (a million nested collections)
        # takes about 15 s of CPU time, and on a machine loaded many times over its cores well over
        # 120 s.
        try:
            run, usage = run_measured([vornhaven, "run", app, "--work", work], 240)
        except subprocess.TimeoutExpired:
            print(f"{name}: did not end within 240 s")
            failures += 1
            continue
        marks = [l for l in run.stderr.splitlines() if l.startswith("vornhaven: ") or l.startswith("error: ")]
        got_first = marks[0] if marks else ""
        want_stdout = [l for l in stdout.split(";") if l] if stdout else []
        problems = []
        if run.returncode < 0:
            problems.append(f"ended by signal {-run.returncode}")
        elif run.returncode != int(status):
            problems.append(f"status {run.returncode}, expected {status}")
        if (first == "" and got_first != "") or not got_first.startswith(first):
            problems.append(f"first line {got_first!r}, expected {first!r}...")
        if run.stdout.splitlines() != want_stdout:
            problems.append(f"stdout {run.stdout.splitlines()!r}, expected {want_stdout!r}")
        seconds, mib = usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024
        if max_seconds is not None and seconds > max_seconds:
            problems.append(f"{seconds:.1f} CPU seconds, at most {max_seconds:g} expected")
        if max_mib is not None and mib > max_mib:
            problems.append(f"peak memory {mib:.0f} MiB, at most {max_mib:g} expected")
        if problems:
            failures += 1
            print(f"{name}: " + "; ".join(problems))
            sys.stdout.write(run.stderr[-2000:])
        else:
            print(f"{name}: ok")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
