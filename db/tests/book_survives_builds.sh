#!/usr/bin/env bash
# The user's book in a program folder, bin/data/erpdb.mdb, survives what
# happens to the build tree: a configure with another build type, and a
# rebuild after a layout file of db/ changed (the delivered book is made
# again, the user's book is not touched). Works on a copy of the sources in
# a temporary folder and builds only the delivered book.
#   book_survives_builds.sh <source folder>
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/src"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
options=(-DORVO_BUILD_TESTS=OFF -DORVO_BUILD_GUI=OFF -DORVO_BUILD_BENCHMARKS=OFF)
# A build step's output is shown only when it fails.
quiet() {
  if ! "$@" >"$work/step.log" 2>&1; then
    cat "$work/step.log"
    exit 1
  fi
}

quiet cmake -S "$work/src" -B "$work/b" -DCMAKE_BUILD_TYPE=Release "${options[@]}"
quiet cmake --build "$work/b" --target delivered_db
delivered="$work/b/bin/delivered/erpdb.mdb"
test -s "$delivered" || { echo "the delivered book was not built"; exit 1; }

book="$work/b/bin/data/erpdb.mdb"
mkdir -p "$(dirname "$book")"
printf 'a marker standing for the user book\n' >"$book"
before="$(sha256sum <"$book")"
check() {
  if [ ! -f "$book" ] || [ "$(sha256sum <"$book")" != "$before" ]; then
    echo "the user's book was changed or removed: $1"
    exit 1
  fi
}

quiet cmake -S "$work/src" -B "$work/b" -DCMAKE_BUILD_TYPE=Debug "${options[@]}"
quiet cmake --build "$work/b" --target delivered_db
check "after a configure with another build type"

touch "$work/before-change"
printf '\n-- a later version changed this file\n' >>"$work/src/db/rows/t01_settings.sql"
quiet cmake --build "$work/b" --target delivered_db
check "after a rebuild with a changed layout file"
[ "$delivered" -nt "$work/before-change" ] || { echo "the delivered book was not made again"; exit 1; }

# Nothing in the generated build rules names the program folder's data/.
if grep -rl "bin/data" "$work/b" --include='*.make' --include='*.cmake' --include='Makefile' >/dev/null; then
  echo "a build rule names bin/data:"
  grep -rl "bin/data" "$work/b" --include='*.make' --include='*.cmake' --include='Makefile'
  exit 1
fi
echo "the book survived"
