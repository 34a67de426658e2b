#!/usr/bin/env python3
"""Compares two sets of benchmark outputs, line by line.

    bench_compare.py BASE_DIR NEW_DIR [--base-name NAME]

Each folder holds one file per program and round (`<program>.<round>`, as scripts/bench_compare.sh
writes them), each with the program's `bench <name> <value> <unit>` lines. For every line both
sides printed, the ratio new/base is taken per round (the rounds ran side by side, so each
round's pair shares the machine's state); the table gives the median ratio and the range of the
rounds' ratios. A line whose median moved the wrong way by more than the mark (10 %) is marked
WORSE, one that moved the right way by as much `better`; the lists of both close the output.
Rates (units per second, frames a second, speeds against real time or another rate) are better
higher, every other figure (times, ratios of times, shares of a core) lower.
"""
import argparse
import os
import re
import statistics
import sys

MARK = 0.10
LINE = re.compile(r"^bench (\S+) (\S+) (\S+)\s*$")


def read_side(folder):
    """{name: (unit, {round: value})} from the files of one side, in the order first seen."""
    lines = {}
    files = [f for f in os.listdir(folder) if re.fullmatch(r".+\.\d+", f)]
    files.sort(key=lambda f: (f.rsplit(".", 1)[0], int(f.rsplit(".", 1)[1])))
    for f in files:
        rnd = int(f.rsplit(".", 1)[1])
        seen = {}
        with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as fh:
            for text in fh:
                m = LINE.match(text)
                if not m:
                    continue
                name, value, unit = m.groups()
                try:
                    v = float(value)
                except ValueError:
                    continue
                # A program that prints one name twice keeps both, the second as name#2.
                seen[name] = seen.get(name, 0) + 1
                if seen[name] > 1:
                    name = "%s#%d" % (name, seen[name])
                entry = lines.setdefault(name, (unit, {}))
                entry[1][rnd] = v
    return lines


# Lines that are speeds without a rate unit: sound seconds decoded per wall second, and one
# ingest rate against another.
HIGHER_BETTER_SUFFIXES = ("_x_realtime", "_ingest_ratio")


def higher_is_better(name, unit):
    return (unit.endswith("/s") or unit == "fps" or "fps" in name
            or name.endswith(HIGHER_BETTER_SUFFIXES))


def compare(base, new):
    """Rows (name, unit, base median, new median, ratio, low, high, verdict) for shared lines."""
    rows = []
    for name, (unit, new_values) in new.items():
        if name not in base:
            continue
        base_values = base[name][1]
        ratios = [new_values[r] / base_values[r] for r in sorted(new_values)
                  if r in base_values and base_values[r] > 0 and new_values[r] >= 0]
        b = statistics.median(base_values.values())
        n = statistics.median(new_values.values())
        if not ratios:
            rows.append((name, unit, b, n, None, None, None, ""))
            continue
        ratio = statistics.median(ratios)
        worse = ratio < 1 - MARK if higher_is_better(name, unit) else ratio > 1 + MARK
        better = ratio > 1 + MARK if higher_is_better(name, unit) else ratio < 1 - MARK
        verdict = "WORSE" if worse else ("better" if better else "")
        rows.append((name, unit, b, n, ratio, min(ratios), max(ratios), verdict))
    return rows


def fmt(row):
    name, unit, b, n, ratio, low, high, verdict = row
    if ratio is None:
        return "%-58s %12.3f %12.3f %-8s %8s" % (name, b, n, unit, "n/a")
    return "%-58s %12.3f %12.3f %-8s %8.3f  %.3f-%.3f  %s" % (
        name, b, n, unit, ratio, low, high, verdict)


def main(argv):
    ap = argparse.ArgumentParser(description="ratios of two sets of bench lines")
    ap.add_argument("base")
    ap.add_argument("new")
    ap.add_argument("--base-name", default="base")
    a = ap.parse_args(argv)
    base, new = read_side(a.base), read_side(a.new)
    rows = compare(base, new)
    rounds = len({r for _, v in new.values() for r in v})
    print("bench-compare: new/base, base %s, %d round(s); median ratio and the rounds' range"
          % (a.base_name, rounds))
    print("%-58s %12s %12s %-8s %8s  %s" % ("line", "base", "new", "unit", "new/base", "range"))
    for row in rows:
        print(fmt(row))
    only = sorted(set(new) ^ set(base))
    for name in only:
        # The one side's median goes in its own column.
        unit, values = (new if name in new else base)[name]
        median = "%.3f" % statistics.median(values.values())
        cells = ("", median, "new only") if name in new else (median, "", "base only")
        print("%-58s %12s %12s %-8s %s" % (name, cells[0], cells[1], unit, cells[2]))
    worse = sorted((r for r in rows if r[7] == "WORSE"), key=lambda r: -abs(r[4] - 1))
    better = sorted((r for r in rows if r[7] == "better"), key=lambda r: -abs(r[4] - 1))
    print("bench-compare: %d line(s) more than %d %% worse" % (len(worse), MARK * 100))
    for row in worse:
        print(fmt(row))
    print("bench-compare: %d line(s) more than %d %% better" % (len(better), MARK * 100))
    for row in better:
        print(fmt(row))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
