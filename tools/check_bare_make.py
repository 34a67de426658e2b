#!/usr/bin/env python3
"""Fails unless a bare `make` in the source folder prints the README's two commands and nothing else.

usage: check_bare_make.py MAKE SOURCE_DIR

The README's "Getting started" names `make run` and `make test`, each indented on a line of its
own; a bare `make` prints exactly those lines, exits 0 and runs nothing (`make -n` shows no
command but the two prints).
"""
import subprocess
import sys


def main():
    make, source = sys.argv[1], sys.argv[2]
    with open(source + "/README.md", encoding="utf-8") as f:
        readme = [l.strip() for l in f if l.startswith("    make run ") or l.startswith("    make test ")]
    r = subprocess.run([make, "--no-print-directory", "-C", source], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, universal_newlines=True)
    printed = r.stdout.splitlines()
    if r.returncode != 0 or printed != readme or len(readme) != 2:
        print("a bare make printed (status %d):\n%s\nthe README's commands:\n%s"
              % (r.returncode, r.stdout, "\n".join(readme)))
        return 1
    dry = subprocess.run([make, "--no-print-directory", "-n", "-C", source], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, universal_newlines=True)
    commands = [l for l in dry.stdout.splitlines() if not l.startswith("echo ")]
    if dry.returncode != 0 or commands:
        print("a bare make would also run:\n" + "\n".join(commands))
        return 1
    print("a bare make prints the README's two commands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
