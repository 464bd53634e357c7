#!/bin/sh
# Runs every benchmark of an optimised build and prints their output; the
# figures are the BENCH lines at the end of each.  Usage: run-bench.sh <build dir>
set -eu
build=${1:-build/release}
status=0
for b in $(find "$build/bench" -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort); do
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
