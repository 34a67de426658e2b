#!/usr/bin/env python3
"""Runs a command and compares its output and exit status with an expected file.

    guest_test.py --expect FILE -- COMMAND ARG...

The expected file holds sections, each opened by a header line:

    --- stdout              the lines the program writes to standard output, exactly
    --- stderr              the lines of standard error, exactly
    --- stderr contains     lines that must each occur in standard error, in this order
    --- status N            the exit status (no body)

Lines before the first header and lines starting with "#" before it are comments. A missing
stdout or stderr section means that stream must be empty; a missing status means 0. Output is
compared line by line, so a missing final newline does not matter.
"""

import os
import subprocess
import sys


def parse_expect(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    sections = {}
    current = None
    for line in lines:
        if line.startswith("--- "):
            head = line[4:].strip()
            if head.startswith("status"):
                try:
                    sections["status"] = int(head.split()[1])
                except (IndexError, ValueError):
                    raise SystemExit("%s: bad status line: %s" % (path, line))
                current = None
                continue
            if head not in ("stdout", "stderr", "stderr contains"):
                raise SystemExit("%s: unknown section: %s" % (path, line))
            current = sections.setdefault(head, [])
            continue
        if current is not None:
            current.append(line)
    return sections


def diff(name, want, got):
    out = ["%s differs:" % name]
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "<missing>"
        g = got[i] if i < len(got) else "<missing>"
        mark = "  " if w == g else "! "
        out.append("%sline %d: expected %r" % (mark, i + 1, w))
        if w != g:
            out.append("  %s     got      %r" % (" " * len(str(i + 1)), g))
    return "\n".join(out)


def main(argv):
    if len(argv) < 4 or argv[0] != "--expect" or argv[2] != "--":
        print("usage: guest_test.py --expect FILE -- COMMAND ARG...", file=sys.stderr)
        return 2
    want = parse_expect(argv[1])
    # Sound goes to SDL's dummy driver: no test plays through the machine's speaker.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    proc = subprocess.run(argv[3:], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=100, env=env)
    out = proc.stdout.decode("utf-8", "replace").splitlines()
    err = proc.stderr.decode("utf-8", "replace").splitlines()
    failures = []
    if out != want.get("stdout", []):
        failures.append(diff("standard output", want.get("stdout", []), out))
    if "stderr contains" in want:
        pos = 0
        for needle in want["stderr contains"]:
            while pos < len(err) and needle not in err[pos]:
                pos += 1
            if pos == len(err):
                failures.append("standard error lacks (in order): %r" % needle)
                break
            pos += 1
    elif err != want.get("stderr", []):
        failures.append(diff("standard error", want.get("stderr", []), err))
    status = want.get("status", 0)
    if proc.returncode != status:
        failures.append("exit status %d, expected %d" % (proc.returncode, status))
    if failures:
        print("\n".join(failures))
        print("--- full standard output\n" + "\n".join(out))
        print("--- full standard error\n" + "\n".join(err))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
