#!/bin/sh
# Installs what Vornak needs to build, test and run on Debian 12, from Debian's
# own packages.  Safe to run again: packages already present are left alone.
set -eu
# binkd: a real mailer, for the end-to-end test that runs two of its daemons
# on the loopback interface against the queue Vornak writes (tests/e2e).
# SQLite and LMDB: the anchors the index engine is measured against
# (bench/btree, bench/btree_lmdb); benchmarks only.

PACKAGES="
  build-essential
  make
  cmake
  pkg-config
  g++
  clang
  libclang-rt-14-dev
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsqlite3-dev
  liblmdb-dev
  libarchive-dev
  libfinal-dev
  libgpm-dev
  tmux
  binkd
  groff-base
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages:$missing (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
