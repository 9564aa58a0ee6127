#!/usr/bin/env bash
# Configures and builds the tree in $ORVO_BUILD_DIR (default ./build/run; the
# program folder is its bin/). Further arguments go to cmake's configure.
# Each script builds a tree of its own (run.sh ./build/run, test.sh
# ./build/test), so using one never rebuilds the other's; no build step
# writes a program folder's book, bin/data/erpdb.mdb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVO_BUILD_DIR:-$root/build/run}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
