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
# The scan of a large hub's outbound as well: a million files.
scan="$build/bench/scan/bench_scan"
if [ -x "$scan" ]; then
  echo "== bench_scan --files 1000000"
  "$scan" --files 1000000 || status=1
fi
exit $status
