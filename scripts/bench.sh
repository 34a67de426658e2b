#!/usr/bin/env bash
# Runs every benchmark program; each prints lines of the form `bench <name> <value> <unit>`.
set -euo pipefail
build=${1:-build}
found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  "$b"
done
[ $found = 1 ] || echo "no benchmarks built"
