#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a while.
#   sh scripts/run-fuzz.sh <build dir> <seconds per target>
# Each target <name> built from fuzz/<folder> starts from the seed corpus in
# fuzz/<folder>/corpus; what it finds is kept in <build dir>/fuzz-work.
# Exits non-zero when a target reports a crash or a sanitizer finding.
set -eu

build=${1:?usage: run-fuzz.sh <build dir> <seconds>}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
found=0

for target in "$build"/fuzz/*/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  folder=$(basename "$(dirname "$target")")
  name=$(basename "$target")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "run-fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$root/fuzz/$folder/corpus"; then
    echo "run-fuzz: $name found a failure; see $work/artifacts" >&2
    status=1
  fi
done

if [ "$found" -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $build/fuzz (build the fuzz_targets target first)" >&2
  exit 1
fi
exit $status
