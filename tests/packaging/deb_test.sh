#!/bin/sh
# The Debian package of this build: CPack makes it, dpkg installs it into a
# temporary root (its own package database there, so the system is not
# touched and no root is needed), the program runs from there and finds
# what it needs where it looks, and dpkg removes it again.
#   deb_test.sh <build dir> <install prefix> <help library dir> <source dir>
set -u
build=$1 prefix=$2 helpdir=$3 src=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
no() { echo "FAIL: $*"; fail=1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  exit 1
fi
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package made:"; cat "$tmp/cpack.log"; exit 1; }

[ "$(dpkg-deb --field "$deb" Package)" = vornak ] || no "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$("$build/src/main/vornak" --version | cut -d' ' -f2)" ] ||
  no "package version differs from the program's"
depends=$(dpkg-deb --field "$deb" Depends)
echo "$depends" | grep -q 'libfinal0' || no "no dependency on the terminal toolkit"
# Every package it depends on is one this system has installed.
for p in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g'); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    no "depends on $p, which is not installed here"
done
dpkg-deb --field "$deb" Description | grep -q 'FidoNet' || no "no description"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The libraries it depends on are the system's, not in this empty root.
dpkg="dpkg --root=$root --log=/dev/null --force-not-root --force-depends --force-bad-path"
if ! $dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1; then
  cat "$tmp/dpkg.log"
  exit 1
fi
$dpkg -s vornak 2>/dev/null | grep -q '^Status: install ok installed' || no "dpkg does not hold it installed"

bin=$root$prefix/bin/vornak
[ -x "$bin" ] || no "no program in $prefix/bin"
out=$("$bin" --version 2>&1)
[ "$out" = "$("$build/src/main/vornak" --version)" ] || no "vornak --version from the package: '$out'"
"$bin" --help 2>&1 | grep -q 'compile-nodelist' || no "vornak --help from the package"

# The help library where the program looks for it, as built.
cmp -s "$root$helpdir/VNK.HLP" "$src/src/resources/VNK.HLP" || no "no VNK.HLP in $helpdir"
grep -aqF "$helpdir" "$bin" || no "the program does not look in $helpdir"

man=$root$prefix/share/man/man1/vornak.1.gz
gzip -dc "$man" 2>/dev/null | cmp -s - "$src/vornak.1" || no "no manual page vornak(1)"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$man" 2>/dev/null | grep -q 'COMPILING THE NODELIST' || no "the manual page does not render"
fi
comp=$root$prefix/share/bash-completion/completions/vornak
cmp -s "$comp" "$src/packaging/vornak.bash-completion" || no "no bash completion in $prefix/share/bash-completion"
bash -c ". '$comp' && complete -p vornak" 2>/dev/null | grep -q '_vornak' || no "the bash completion does not load"
"$bin" list --help 2>&1 | grep -q '^usage: vornak list' || no "vornak list --help from the package"
doc=$root$prefix/share/doc/vornak
cmp -s "$doc/README.md" "$src/README.md" || no "no README in $prefix/share/doc/vornak"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  no "no copyright file in $prefix/share/doc/vornak"

$dpkg -r vornak >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; no "dpkg -r"; }
[ -e "$bin" ] && no "the program is still there after dpkg -r"
[ -e "$root$helpdir/VNK.HLP" ] && no "the help library is still there after dpkg -r"
[ -e "$comp" ] && no "the bash completion is still there after dpkg -r"
exit $fail
