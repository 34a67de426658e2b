#!/usr/bin/env bash
# Runs this tree's benchmark programs and those of a base revision side by side on one core and
# prints each `bench` line's ratio new/base (tools/bench_compare.py).
#
#   scripts/bench_compare.sh BUILD BASE CORE ROUNDS [PROGRAMS]
#
# The base revision is unpacked (git archive) into build-base/<revision>/ and built there into its
# own build/ folder, kept for the next comparison with the same base. Each round runs every program once for each
# side, one right after the other on CORE, the side that goes first alternating from round to
# round; PROGRAMS (names without bench_, separated by spaces) limits the run to those.
set -euo pipefail
build=${1:?usage: bench_compare.sh BUILD BASE CORE ROUNDS [PROGRAMS]}
base=${2:?base revision missing}
core=${3:?core missing}
rounds=${4:?rounds missing}
programs=${5:-}
jobs=${JOBS:-$(nproc)}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)

rev=$(git -C "$top" rev-parse --verify --quiet "$base^{commit}") || {
  echo "error: bench-compare: no revision $base" >&2
  exit 2
}
base_src="$top/build-base/${rev:0:12}"
if [ ! -f "$base_src/.unpacked" ]; then
  echo "bench-compare: unpacking ${rev:0:12} into $base_src"
  rm -rf "$base_src"
  mkdir -p "$base_src"
  git -C "$top" archive --format=tar "$rev" | tar -x -C "$base_src"
  # The CPU engine that scripts/deps.sh unpacked for this tree serves the base too.
  [ -d "$top/third_party" ] && cp -a "$top/third_party" "$base_src/"
  touch "$base_src/.unpacked"
fi
base_build="$base_src/build"
if [ ! -f "$base_build/build.ninja" ]; then
  cmake -S "$base_src" -B "$base_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "bench-compare: building the benchmarks of ${rev:0:12}"
cmake --build "$base_build" -j "$jobs" --target benchmarks

names=()
if [ -n "$programs" ]; then
  for p in $programs; do names+=("${p#bench_}"); done
else
  for b in "$build"/bench/bench_*; do
    [ -x "$b" ] && names+=("$(basename "${b#"$build"/bench/bench_}")")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "error: bench-compare: no benchmarks built in $build" >&2; exit 2; }

out=$(mktemp -d "${TMPDIR:-/tmp}/bench-compare.XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/new" "$out/base"
run_side() {  # side program round
  local dir=$build
  [ "$1" = base ] && dir=$base_build
  local prog="$dir/bench/bench_$2"
  if [ ! -x "$prog" ]; then
    return 0
  fi
  if ! taskset -c "$core" "$prog" >"$out/$1/$2.$3" 2>"$out/$1/$2.$3.err"; then
    echo "bench-compare: $1 bench_$2 failed in round $3" >&2
  fi
}
for ((r = 1; r <= rounds; r++)); do
  echo "bench-compare: round $r of $rounds on core $core" >&2
  for n in "${names[@]}"; do
    if ((r % 2)); then
      run_side new "$n" "$r"; run_side base "$n" "$r"
    else
      run_side base "$n" "$r"; run_side new "$n" "$r"
    fi
  done
done
python3 "$top/tools/bench_compare.py" "$out/base" "$out/new" --base-name "${rev:0:12}"
