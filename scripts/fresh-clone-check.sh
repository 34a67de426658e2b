#!/bin/sh
# What a newcomer sees: clones the repository (the current folder's, or the one given) into a
# fresh folder, runs the README's `make test` there, and fails when the build printed a compiler
# warning, when a test was skipped, or when `make test` failed. It prints the time it took.
#
#   scripts/fresh-clone-check.sh [REPOSITORY] [BRANCH]
#
# JOBS, CCACHE_DISABLE and the like pass through to make. The clone is left in place for a look
# afterwards; its path is printed at the end.
set -u
repo=${1:-$(git rev-parse --show-toplevel)}
branch=${2:-$(git -C "$repo" rev-parse --abbrev-ref HEAD)}
work=$(mktemp -d "${TMPDIR:-/tmp}/vornhaven-fresh.XXXXXX")
log="$work/make-test.log"
start=$(date +%s)
git clone --quiet --branch "$branch" "$repo" "$work/clone" || exit 1
(cd "$work/clone" && make test) >"$log" 2>&1
status=$?
elapsed=$(( $(date +%s) - start ))
failed=0
if [ "$status" -ne 0 ]; then
  echo "make test failed with status $status"
  failed=1
fi
warnings=$(grep -c -E '(^|[^a-z])warning: ' "$log")
if [ "$warnings" -ne 0 ]; then
  echo "the build printed $warnings warning lines:"
  grep -E '(^|[^a-z])warning: ' "$log" | head -20
  failed=1
fi
skipped=$(grep -c '(Skipped)$' "$log")
if [ "$skipped" -ne 0 ]; then
  echo "$skipped tests were skipped:"
  grep '(Skipped)$' "$log"
  failed=1
fi
grep -E '^[0-9]+% tests passed|tests skipped$' "$log"
echo "fresh clone check: $( [ "$failed" -eq 0 ] && echo passed || echo failed ) in ${elapsed} s ($work)"
exit "$failed"
