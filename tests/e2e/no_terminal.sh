#!/bin/sh
# Vornak started without a terminal says so on standard error, writes
# nothing on standard output and ends with 1.
#   no_terminal.sh <vornak>
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$1" </dev/null >out 2>err
code=$?
fail=0
[ $code -eq 1 ] || { echo "exit code $code, not 1"; fail=1; }
[ -s out ] && { echo "standard output is not empty:"; cat out; fail=1; }
grep -q "Vornak needs a terminal to run in" err || { echo "no message on standard error:"; cat err; fail=1; }
[ -e VNK.INI ] && { echo "a VNK.INI was written"; fail=1; }
exit $fail
