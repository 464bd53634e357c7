#!/bin/sh
# The include check on a small tree of its own: each broken rule is one
# line naming the rule as src/layers.txt states it, the exit code is 1; a
# tree that keeps the rules passes.
#
#   layer_rules_test.sh <layer_check> <src/layers.txt>
set -u
check=$1
layers=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/core" "$tree/src/operations" "$tree/src/outbound" "$tree/src/ui" \
         "$tree/src/platform/terminal"
cp "$layers" "$tree/src/layers.txt"
printf '#include "core/address.h"\n' > "$tree/src/core/address.h"
printf '#include "core/address.h"\n#include "platform/file_system.h"\n' > "$tree/src/operations/erase.cpp"
printf '#include "platform/ui.h"\n' > "$tree/src/ui/erase.cpp"
"$check" --src-only "$tree" > "$tree/out" || { echo "a sound tree failed:"; cat "$tree/out"; exit 1; }

printf '#include "ui/erase.h"\n' > "$tree/src/core/zone.cpp"
printf '#include "platform/ui.h"\n' > "$tree/src/operations/poll.cpp"
printf '#include "platform/terminal/terminal_ui.h"\n' > "$tree/src/ui/poll.cpp"
if "$check" --src-only "$tree" > "$tree/out"; then
  echo "broken rules passed"; cat "$tree/out"; exit 1
fi
status=0
expect() {
  grep -qxF "$1" "$tree/out" || { echo "missing: $1"; status=1; }
}
expect 'src/core/zone.cpp:1: includes "ui/erase.h": layer ui is not below layer core, which may include platform and resources (src/layers.txt: "core: resources")'
expect 'src/operations/poll.cpp:1: includes "platform/ui.h": platform/ui.h is the user interface'"'"'s, and layer operations shows nothing (src/layers.txt: "quiet = core outbound nodelist operations cli")'
expect 'src/ui/poll.cpp:1: includes "platform/terminal/terminal_ui.h": the terminal backend is included from src/main only'
[ $status -eq 0 ] || cat "$tree/out"
exit $status
