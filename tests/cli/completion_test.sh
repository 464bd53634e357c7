#!/bin/bash
# The bash completion against the program it completes: the commands it
# offers are those `vornak --help` names, the options it offers for each
# are exactly those the command's --help lists, and values and entries
# complete as they should (the entries from `vornak list` on the demo
# system).
#   completion_test.sh <vornak> <vnk_make_fixture> <completion script>
set -u
export LC_ALL=C
vornak=$1 fixture=$2 script=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$fixture" "$dir" >/dev/null || exit 1
cd "$dir" || exit 1
# shellcheck source=/dev/null
. "$script"
fail=0
no() { echo "FAIL: $*"; fail=1; }

# What the completion offers for a command line whose last word is being typed.
offered() {
    COMP_WORDS=("$vornak" "$@")
    COMP_CWORD=$(($# ))
    COMPREPLY=()
    _vornak
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
words() { tr ' ' '\n' | grep -v '^$' | sort -u; }

commands=$("$vornak" --help | grep -o '^ *vornak [a-z-]*' | awk '{print $2}' | sort -u)
[ -n "$commands" ] || no "vornak --help names no commands"
got=$(offered "" | grep -v '^-')
[ "$got" = "$commands" ] || no "commands: offered '$(echo $got)', --help names '$(echo $commands)'"

for c in $commands; do
    listed=$("$vornak" "$c" --help | grep -o -- '--[a-z][a-z-]*' | words)
    got=$(offered "$c" -- | words)
    [ "$got" = "$listed" ] || no "$c: offered '$(echo $got)', --help lists '$(echo $listed)'"
done

[ "$(offered flavor --to cr)" = crash ] || no "flavor --to cr"
[ "$(offered poll 2:250/8 --flavor im)" = immediate ] || no "poll --flavor im"
[ "$(offered list --filter packet,att)" = "packet,attach-list
packet,attached-file" ] || no "list --filter packet,att: '$(offered list --filter packet,att)'"
[ "$(offered clean e)" = empty-lists ] || no "clean e"
[ "$(offered nodelist s)" = sysop ] || no "nodelist s"
[ "$(offered erase outbound/00FA000C.)" = "outbound/00FA000C.REQ
outbound/00FA000C.\\\$\\\$3
outbound/00FA000C.hut" ] || no "erase outbound/00FA000C.: '$(offered erase outbound/00FA000C.)'"
[ "$(offered send 250/8 --file files/NEWS)" = files/NEWS.ZIP ] || no "send --file files/NEWS"
exit $fail
