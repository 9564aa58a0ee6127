#!/usr/bin/env bash
# scripts/install-program.sh on a stand-in build: where the program folder
# is, what installing copies and registers, and the one move of a book left
# at the build's program folder, which never replaces a book.
#   install_program_test.sh <source folder>
set -euo pipefail
install="$1/scripts/install-program.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_same() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
digest() { sha256sum <"$1" | cut -d' ' -f1; }

# A built program folder: the program, a tool that records how it was asked
# to register packages, two packages, a library, the delivered book, pages.
make_build() {
  local bin="$1"
  rm -rf "$bin"
  mkdir -p "$bin/delivered" "$bin/html/views"
  printf '#!/bin/sh\n' >"$bin/vola"
  printf '#!/bin/sh\necho "$*" >>"$(dirname "$0")/installer.calls"\n' >"$bin/orvo-install"
  chmod +x "$bin/vola" "$bin/orvo-install"
  echo a >"$bin/Plug_A.so"
  echo b >"$bin/Plug_B.so"
  echo lib >"$bin/libORVO_Base.so"
  echo delivered >"$bin/delivered/erpdb.mdb"
  echo page >"$bin/html/views/p00.html"
  echo 'registry of the build' >"$bin/orvo.registry"
}

# A book in use at the build's program folder, as earlier versions kept it.
make_old_book() {
  local bin="$1"
  mkdir -p "$bin/data" "$bin/BackUP" "$bin/Logs"
  echo "old book $2" >"$bin/data/erpdb.mdb"
  echo "its journal" >"$bin/data/erpdb.mdb-wal"
  : >"$bin/data/erpdb.mdb.lock"
  echo backup >"$bin/BackUP/ORVODB_20250101.bak"
  echo log >"$bin/Logs/2025-01-01.txt"
  : >"$bin/initinfo.lock"
}

# Case <n>: its own home, program folder and build, with a book at the old
# place.
start_case() {
  export HOME="$work/home$1" ORVO_HOME="$work/home$1/orvo"
  make_build "$work/b$1/bin"
  make_old_book "$work/b$1/bin" "$1"
}

# What the script says goes to $work/said, and is shown when it fails.
run_install() {  # <build bin> ; the environment chooses the program folder
  local status=0
  "$install" "$1" 2>"$work/said" || status=$?
  [ "$status" -eq 0 ] || sed 's/^/  (install-program.sh said) /' "$work/said" >&2
  return "$status"
}

echo "== installing into the default folder and moving the old book"
(
  start_case 1
  unset ORVO_HOME XDG_DATA_HOME
  book_digest="$(digest "$work/b1/bin/data/erpdb.mdb")"
  home="$(run_install "$work/b1/bin")"
  expect_same "program folder" "$home" "$HOME/.local/share/orvo"
  for f in vola orvo-install Plug_A.so Plug_B.so libORVO_Base.so delivered/erpdb.mdb html/views/p00.html; do
    cmp -s "$work/b1/bin/$f" "$home/$f" || fail "$f not installed"
  done
  [ -x "$home/vola" ] || fail "the program is not executable"
  [ -e "$home/orvo.registry" ] && fail "the build's registry was copied"
  expect_same "registration" "$(cat "$home/installer.calls")" "--root $home $home/Plug_A.so $home/Plug_B.so"
  expect_same "moved book" "$(digest "$home/data/erpdb.mdb")" "$book_digest"
  for f in data/erpdb.mdb-wal BackUP/ORVODB_20250101.bak Logs/2025-01-01.txt initinfo.lock; do
    [ -e "$home/$f" ] || fail "$f was not moved"
    [ -e "$work/b1/bin/$f" ] && fail "$f is still at the old place"
  done
  [ -e "$work/b1/bin/data/erpdb.mdb" ] && fail "the old book is still there"
  [ -e "$home/data/erpdb.mdb.lock" ] && fail "a lock file was moved"
  ls -A "$home" | grep -q '^\.moving' && fail "a staging folder was left"
  grep -q "Moved the book $work/b1/bin/data/erpdb.mdb to $home/data/erpdb.mdb" "$work/said" || fail "the move was not said: $(cat "$work/said")"

  echo "== installing again: the book stays, a package gone from the build is dropped"
  echo "used since" >>"$home/data/erpdb.mdb"
  book_digest="$(digest "$home/data/erpdb.mdb")"
  rm "$work/b1/bin/Plug_B.so"
  : >"$home/installer.calls"
  run_install "$work/b1/bin" >/dev/null
  expect_same "book after a second install" "$(digest "$home/data/erpdb.mdb")" "$book_digest"
  [ -e "$home/Plug_B.so" ] && fail "a package gone from the build stays installed"
  expect_same "registration" "$(cat "$home/installer.calls")" "--root $home --forget Plug_B.so
--root $home $home/Plug_A.so"
  grep -q "Moved" "$work/said" && fail "a second move was said"

  echo "== a new book at the old place next to the program folder's book: neither is touched"
  make_old_book "$work/b1/bin" 2
  old_digest="$(digest "$work/b1/bin/data/erpdb.mdb")"
  run_install "$work/b1/bin" >/dev/null
  expect_same "program folder's book" "$(digest "$home/data/erpdb.mdb")" "$book_digest"
  expect_same "old book" "$(digest "$work/b1/bin/data/erpdb.mdb")" "$old_digest"
  grep -q "A book is still at the old place $work/b1/bin/data/erpdb.mdb" "$work/said" || fail "the old book was not named: $(cat "$work/said")"
  exit "$failures"
) || failures=$((failures + $?))

echo "== ORVO_HOME and XDG_DATA_HOME choose the folder; none inside the repository or a build tree"
(
  export HOME="$work/home2"
  make_build "$work/b2/bin"
  expect_same "XDG_DATA_HOME" "$(XDG_DATA_HOME="$work/xdg" run_install "$work/b2/bin")" "$work/xdg/orvo"
  expect_same "relative XDG_DATA_HOME" "$(cd "$work" && XDG_DATA_HOME=rel run_install "$work/b2/bin")" "$HOME/.local/share/orvo"
  expect_same "ORVO_HOME" "$(ORVO_HOME="$work/chosen" XDG_DATA_HOME="$work/xdg" run_install "$work/b2/bin")" "$work/chosen"
  inside="$(cd "$(dirname "$install")/.." && pwd -P)/build/install-test-home-$$"
  if ORVO_HOME="$inside" run_install "$work/b2/bin" >/dev/null; then fail "a folder inside the repository was accepted"; fi
  grep -q "inside the repository" "$work/said" || fail "the refusal was not said"
  [ -e "$inside" ] && fail "a folder was made inside the repository"
  if ORVO_HOME="$work/b2/home" run_install "$work/b2/bin" >/dev/null; then fail "a folder inside the build tree was accepted"; fi
  grep -q "inside the build tree" "$work/said" || fail "the refusal was not said"
  exit "$failures"
) || failures=$((failures + $?))

echo "== the old program running, or the book open: nothing moves"
(
  start_case 3
  old_digest="$(digest "$work/b3/bin/data/erpdb.mdb")"
  exec 7>>"$work/b3/bin/vola.lock"
  flock 7
  if run_install "$work/b3/bin" >/dev/null; then fail "moved while the program runs"; fi
  grep -q "is running" "$work/said" || fail "the running program was not said: $(cat "$work/said")"
  exec 7>&-
  # A page call's share of the book: an open-file-description lock.
  python3 - "$work/b3/bin/data/erpdb.mdb.lock" "$work/held" <<'PY' &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.fcntl(fd, 37, struct.pack("hhqqii", fcntl.F_RDLCK, 0, 0, 0, 0, 0))  # F_OFD_SETLK
open(sys.argv[2], "w").close()
time.sleep(60)
PY
  holder=$!
  for _ in $(seq 300); do [ -e "$work/held" ] && break; sleep 0.1; done
  [ -e "$work/held" ] || fail "the stand-in page call did not take its share of the book"
  if run_install "$work/b3/bin" >/dev/null; then fail "moved while the book is open"; fi
  grep -q "is open in another process" "$work/said" || fail "the open book was not said: $(cat "$work/said")"
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  [ -e "$ORVO_HOME/data/erpdb.mdb" ] && fail "a book was placed"
  expect_same "old book" "$(digest "$work/b3/bin/data/erpdb.mdb")" "$old_digest"
  run_install "$work/b3/bin" >/dev/null
  expect_same "moved once free" "$(digest "$ORVO_HOME/data/erpdb.mdb")" "$old_digest"
  exit "$failures"
) || failures=$((failures + $?))

echo "== files of the same names already in the program folder stay; the old ones stay behind"
(
  start_case 4
  echo "another log of the day" >>"$work/b4/bin/Logs/2025-01-02.txt"
  mkdir -p "$ORVO_HOME/Logs"
  echo "the program folder's log" >"$ORVO_HOME/Logs/2025-01-01.txt"
  run_install "$work/b4/bin" >/dev/null
  expect_same "log of the program folder" "$(cat "$ORVO_HOME/Logs/2025-01-01.txt")" "the program folder's log"
  expect_same "old log kept" "$(cat "$work/b4/bin/Logs/2025-01-01.txt")" "log"
  [ -e "$ORVO_HOME/Logs/2025-01-02.txt" ] || fail "the other log was not moved"
  [ -e "$ORVO_HOME/data/erpdb.mdb" ] || fail "the book was not moved"
  grep -q "$work/b4/bin/Logs/2025-01-01.txt" "$work/said" || fail "what stayed behind was not said: $(cat "$work/said")"
  echo "== a journal without its book in the program folder: the book is not moved beside it"
  make_old_book "$work/b4/bin" 5
  rm -rf "$ORVO_HOME/data"
  mkdir -p "$ORVO_HOME/data"
  echo "a stray journal" >"$ORVO_HOME/data/erpdb.mdb-wal"
  if run_install "$work/b4/bin" >/dev/null; then fail "moved beside a stray journal"; fi
  [ -e "$ORVO_HOME/data/erpdb.mdb" ] && fail "the book was placed beside a stray journal"
  [ -e "$work/b4/bin/data/erpdb.mdb" ] || fail "the old book was lost"
  exit "$failures"
) || failures=$((failures + $?))

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installing and moving the book behave"
