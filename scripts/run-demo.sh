#!/bin/sh
# Writes the demo system into ./demo (an outbound of two zones, the files
# its attach lists name, a Version 7 nodelist and a ready VNK.INI) and
# starts Vornak there.  Usage: run-demo.sh <build dir>
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/release}" && pwd)
rm -rf "$top/demo"
"$build/tests/fixtures/vnk_make_fixture" "$top/demo" >/dev/null
cd "$top/demo"
export LANG="${LANG:-C.UTF-8}"
case "$LANG" in *UTF-8*|*utf8*) ;; *) export LANG=C.UTF-8 ;; esac
HELP="$top/src/resources${HELP:+:$HELP}" exec "$build/src/main/vornak"
