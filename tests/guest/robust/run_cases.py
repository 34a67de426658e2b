#!/usr/bin/env python3
"""Runs each case of a hostile guest program in a process of its own and checks how it ends.

    run_cases.py VORNHAVEN APP WORK TABLE

TABLE holds one case a line, fields separated by "|":

    name | status | first line | stdout

The case name goes into the sandbox file Documents/case, where the program reads it. The run must
end by itself with the exit status (never by a signal), its first standard-error line that starts
with "vornhaven: " or "error: " must start with the given text (an empty field: there is none),
and its standard output must be the given lines, joined by ";" in the table. Lines starting with
"#" are comments.
"""

import os
import plistlib
import shutil
import subprocess
import sys


def main():
    vornhaven, app, work, table = sys.argv[1:5]
    with open(os.path.join(app, "Info.plist"), "rb") as f:
        bundle_id = plistlib.load(f)["CFBundleIdentifier"]
    failures = 0
    for raw in open(table, encoding="utf-8"):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        name, status, first, stdout = [field.strip() for field in line.split("|")]
        shutil.rmtree(work, ignore_errors=True)
        documents = os.path.join(work, "sandbox", bundle_id, "Documents")
        os.makedirs(documents)
        with open(os.path.join(documents, "case"), "w") as f:
            f.write(name + "\n")
        # The bound tells a hang from a slow end: the longest case (a million nested collections)
        # takes about 15 s of CPU time, and on a machine loaded many times over its cores well over
        # 120 s.
        try:
            run = subprocess.run([vornhaven, "run", app, "--work", work], capture_output=True, text=True,
                                 errors="replace", timeout=240, env=dict(os.environ, DISPLAY=""))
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
