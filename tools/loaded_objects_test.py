#!/usr/bin/env python3
"""Runs a command whose program prints a first line once it is running and then waits for its
standard input to end; meanwhile reads the process's map of loaded objects (/proc/PID/maps) and
fails when one of them names a forbidden library.

    loaded_objects_test.py --none-of NAME[,NAME...] -- COMMAND ARG...
"""

import os
import subprocess
import sys


def main(argv):
    if len(argv) < 4 or argv[0] != "--none-of" or argv[2] != "--":
        raise SystemExit(__doc__)
    names = [n for n in argv[1].split(",") if n]
    proc = subprocess.Popen(argv[3:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    first = proc.stdout.readline()
    failures = []
    if not first:
        failures.append("the program ended before it said it was running")
    else:
        with open("/proc/%d/maps" % proc.pid) as f:
            paths = sorted({line.split()[-1] for line in f if len(line.split()) >= 6})
        for path in paths:
            if any(os.path.basename(path).startswith(n) for n in names):
                failures.append("loaded at start: " + path)
    proc.stdin.close()
    proc.stdout.read()
    if proc.wait() != 0:
        failures.append("exit status %d" % proc.returncode)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
