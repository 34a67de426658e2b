#!/usr/bin/env python3
"""Times a window app from its start to its first composed frame, many times, on a loaded machine.

    first_frame_load.py --vornhaven PROGRAM [--vornhaven OTHER] --app APP [--runs 100] [--busy 8]
                        [--busy-cores 2-9] [--cores 2-13] [--stats] [--slow 3] [--env NAME=VALUE ...]

The app is one that ends at its first composed frame (the build's samples/HelloFirstFrame.app).
One private Xvfb serves every run; BUSY processes spin on BUSY_CORES for the whole measure, and
each run is `PROGRAM run APP` on CORES. For every run the wall time from the spawn to its exit
and the CPU time of the process and its threads are taken; the distribution (median, 95th
percentile, maximum) of both closes the output, with the runs slower than SLOW seconds. Two
programs (this build's and another's, each with its run module beside it) take turns, RUNS runs
each, so that both meet the same load. With --stats the program's start line ("[stats] start
...", the moments of its start's steps) is printed for every run above SLOW and for the fastest
run, to compare the two, and the median and maximum of each step's moment over all runs.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guest_test import end_process, start_xvfb  # noqa: E402

SPIN = "while True: pass"


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def start_lines(text):
    return [line for line in text.splitlines() if line.startswith("[stats] start")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vornhaven", action="append", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--busy", type=int, default=8)
    parser.add_argument("--busy-cores", default="2-9")
    parser.add_argument("--cores", default="2-13")
    parser.add_argument("--stats", action="store_true")
    parser.add_argument("--slow", type=float, default=3.0)
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()

    env = dict(os.environ)
    for pair in args.env:
        name, _, value = pair.partition("=")
        env[name] = value
    server, env["DISPLAY"] = start_xvfb()
    busy = [subprocess.Popen(["taskset", "-c", args.busy_cores, sys.executable, "-c", SPIN])
            for _ in range(args.busy)]
    programs = args.vornhaven
    walls = {p: [] for p in programs}
    cpus = {p: [] for p in programs}
    slow = {p: [] for p in programs}
    fastest = {p: None for p in programs}
    steps = {p: {} for p in programs}  # step name: its wall moments (ms), one a run
    try:
        with tempfile.TemporaryDirectory() as work:
            for i in range(args.runs):
                # The program that goes first alternates.
                for program in (programs if i % 2 == 0 else programs[::-1]):
                    command = ["taskset", "-c", args.cores, program, "run", args.app, "--work", work]
                    if args.stats:
                        command.append("--stats")
                    t0 = time.monotonic()
                    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    err = proc.stderr.read().decode(errors="replace")
                    _, status, usage = os.wait4(proc.pid, 0)
                    wall = time.monotonic() - t0
                    if os.waitstatus_to_exitcode(status) != 0:
                        print("%s run %d: status %d\n%s" % (program, i, os.waitstatus_to_exitcode(status), err),
                              file=sys.stderr)
                        return 1
                    walls[program].append(wall)
                    for line in start_lines(err):
                        for name, moment in re.findall(r" (\w+)=(\d+)/\d+", line):
                            steps[program].setdefault(name, []).append(int(moment))
                    cpus[program].append(usage.ru_utime + usage.ru_stime)
                    if wall > args.slow:
                        slow[program].append((i, wall, start_lines(err)))
                    if fastest[program] is None or wall < fastest[program][1]:
                        fastest[program] = (i, wall, start_lines(err))
    finally:
        for p in busy:
            p.kill()
            p.wait()
        end_process(server)

    def line(name, values):
        print("%s: median %.3f s, 95th %.3f s, max %.3f s" %
              (name, statistics.median(values), percentile(values, 95), max(values)))

    print("%d runs each, %d busy processes on cores %s, runs on cores %s" %
          (args.runs, args.busy, args.busy_cores, args.cores))
    for program in programs:
        print(program)
        line("  wall to first frame", walls[program])
        line("  CPU to first frame", cpus[program])
        print("  runs over %g s: %d" % (args.slow, len(slow[program])))
        if args.stats:
            for name, moments in steps[program].items():
                print("  %s: median %d ms, max %d ms" % (name, statistics.median(moments), max(moments)))
            for i, wall, lines in slow[program] + [fastest[program]]:
                print("  run %d (%.3f s): %s" % (i, wall, " | ".join(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
