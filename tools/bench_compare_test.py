#!/usr/bin/env python3
"""The comparison of bench lines over two made-up outputs of two rounds each: ratios per round,
the median, the direction of rates and times, lines one side lacks, and text that is no bench
line."""
import io
import os
import sys
import tempfile
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_compare  # noqa: E402

BASE = ["bench calls.host_call_ns 100.000 ns\nbench calls.fps 60.000 fps\nnoise\n"
        "bench calls.gone 1.000 x\nbench calls.twice 1.000 x\nbench calls.twice 2.000 x\n",
        "bench calls.host_call_ns 110.000 ns\nbench calls.fps 60.000 fps\n"
        "bench calls.twice 1.000 x\nbench calls.twice 2.000 x\n"]
NEW = ["bench calls.host_call_ns 130.000 ns\nbench calls.fps 45.000 fps\nbench calls.added 3.000 x\n"
       "bench calls.twice 0.500 x\nbench calls.twice 2.100 x\nbench calls.zero 0.000 x\n",
       "bench calls.host_call_ns 121.000 ns\nbench calls.fps 80.000 fps\n"
       "bench calls.twice 0.800 x\nbench calls.twice 2.000 x\n"]

with tempfile.TemporaryDirectory() as tmp:
    for side, texts in (("base", BASE), ("new", NEW)):
        os.mkdir(os.path.join(tmp, side))
        for i, text in enumerate(texts, 1):
            with open(os.path.join(tmp, side, "calls.%d" % i), "w") as f:
                f.write(text)
    base = bench_compare.read_side(os.path.join(tmp, "base"))
    new = bench_compare.read_side(os.path.join(tmp, "new"))
    rows = {r[0]: r for r in bench_compare.compare(base, new)}
    out = io.StringIO()
    with redirect_stdout(out):
        bench_compare.main([os.path.join(tmp, "base"), os.path.join(tmp, "new")])
    text = out.getvalue()

failures = []


def expect(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


# Ratios 1.3 and 1.1: median 1.2, a time that grew, so worse.
expect("time ratio", round(rows["calls.host_call_ns"][4], 6), 1.2)
expect("time range", (round(rows["calls.host_call_ns"][5], 6), round(rows["calls.host_call_ns"][6], 6)), (1.1, 1.3))
expect("time verdict", rows["calls.host_call_ns"][7], "WORSE")
# A rate: 0.75 and 1.333, median 1.04, inside the mark.
expect("rate verdict", rows["calls.fps"][7], "")
# A speed factor given in x (sound seconds a second) is better higher; a plain ratio is not.
expect("speed factor verdict", bench_compare.higher_is_better("audio.decode_x_realtime", "x"), True)
expect("plain ratio verdict", bench_compare.higher_is_better("calls.host_call_vs_bare_svc", "x"), False)
# The second line of one name is its own line; the first fell to 0.65 of base, better.
expect("first of two", rows["calls.twice"][7], "better")
expect("second of two", rows["calls.twice#2"][7], "")
expect("only one side", ("calls.gone" in rows, "calls.added" in rows), (False, False))
expect("listed as new only", any(l.split()[:3] == ["calls.added", "3.000", "x"] and "new only" in l for l in text.splitlines()), True)
expect("listed as base only", "base only" in text, True)
expect("worse listed", "1 line(s) more than 10 % worse" in text, True)
expect("better listed", "1 line(s) more than 10 % better" in text, True)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
