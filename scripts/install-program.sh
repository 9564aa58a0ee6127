#!/usr/bin/env bash
# Installs a built program folder into the user's program folder, outside
# the repository and its build trees, and moves a book left at the build's
# program folder there once.
#   install-program.sh <built program folder>
# The user's program folder is $ORVO_HOME, or else ${XDG_DATA_HOME:-
# $HOME/.local/share}/orvo. It holds the program, its packages and the
# delivered empty book, all copied from the build, and what is the user's:
# the book data/erpdb.mdb, BackUP/, Logs/ and the set-up marker
# initinfo.lock. Installing never writes these. The packages are registered
# for the new folder (the registry holds full paths).
#
# A book at the build's program folder (<built program folder>/data/
# erpdb.mdb, where earlier versions kept it) is moved into the user's
# program folder with its marker, backups and logs, unless that folder has a
# book already: then both stay where they are, and this says so. Everything
# is copied aside into the user's program folder first and then renamed into
# place without replacing anything, the book last, so an interrupted move
# leaves the book at the old place and the next run goes on with it.
#
# Prints the user's program folder on standard output; what it did on
# standard error.
set -euo pipefail
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <built program folder>" >&2
  exit 2
fi
built="$(cd "$1" && pwd -P)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
say() { echo "$*" >&2; }
die() { say "$*"; exit 1; }

# The desktop's per-user data folder; a relative XDG_DATA_HOME is ignored,
# as the convention asks.
data_home="${XDG_DATA_HOME:-}"
case "$data_home" in /*) ;; *) data_home="${HOME:?HOME is not set}/.local/share" ;; esac
home="$(realpath -m "${ORVO_HOME:-$data_home/orvo}")"
case "$home/" in
  "$root"/*) die "The program folder $home is inside the repository $root, where a clean or a build can delete the book. Choose a folder outside it (ORVO_HOME)." ;;
esac
case "$home/" in
  "$(dirname "$built")"/*) die "The program folder $home is inside the build tree $(dirname "$built"), which a clean build deletes. Choose a folder outside it (ORVO_HOME)." ;;
esac
case "$built/" in
  "$home"/*) die "The build's program folder $built is inside the program folder $home." ;;
esac
mkdir -p "$home"

# What is the user's and never comes from, or goes to, a build.
user_state=(data BackUP Logs initinfo.lock)
# Files of the running program: its instance lock and its registry, which is
# written below for this folder.
local_files=(vola.lock orvo.registry)

# ---------------------------------------------------------------- the program
excludes=()
for name in "${user_state[@]}" "${local_files[@]}"; do excludes+=("--exclude=./$name"); done
# tar replaces each file by a new one (the old one unlinked, not written
# over), so a program running from this folder keeps the files it has open.
tar -C "$built" "${excludes[@]}" -cf - . | tar -C "$home" -xf -

# Packages an earlier build installed and this one no longer has: forgotten
# by name (without loading them) and removed.
for package in "$home"/Plug_*.so; do
  [ -e "$package" ] || continue
  name="$(basename "$package")"
  if [ ! -e "$built/$name" ]; then
    "$home/orvo-install" --root "$home" --forget "$name" >/dev/null
    rm -f "$package"
  fi
done
packages=()
for package in "$built"/Plug_*.so; do
  [ -e "$package" ] && packages+=("$home/$(basename "$package")")
done
if [ ${#packages[@]} -gt 0 ]; then
  "$home/orvo-install" --root "$home" "${packages[@]}" >/dev/null ||
    die "The packages could not be registered in $home (orvo-install failed)."
fi

# ------------------------------------------------------- the book's old place
old="$built"
old_book="$old/data/erpdb.mdb"
if [ -f "$old_book" ]; then
  if [ -e "$home/data/erpdb.mdb" ]; then
    say "A book is still at the old place $old_book; the program folder $home has a book of its own,"
    say "so neither is touched and the program opens $home/data/erpdb.mdb. The old book goes when the"
    say "build folder is deleted: to keep it, back it up or move it elsewhere first."
  else
    for f in erpdb.mdb-wal erpdb.mdb-shm; do
      [ -e "$home/data/$f" ] && die "Found $home/data/$f without a book beside it; remove it, then run this again to move $old_book."
    done
    # Neither the program nor a page call may have the old book open: the
    # program's instance lock is held for the move; a process holding its
    # share of the book (an open-file-description lock on erpdb.mdb.lock)
    # shows in /proc/locks.
    exec 8>>"$old/vola.lock"
    flock -n 8 || die "The program in $old is running: close it, then run this again to move its book."
    if [ -e "$old/data/erpdb.mdb.lock" ]; then
      inode="$(stat -c %i "$old/data/erpdb.mdb.lock")"
      if awk -v inode="$inode" '{ n = split($(NF - 2), id, ":"); if (id[n] == inode) found = 1 } END { exit !found }' /proc/locks; then
        die "The book $old_book is open in another process: close it, then run this again to move it."
      fi
    fi

    # Left by a move that was killed.
    rm -rf "$home"/.moving-book.*
    stage="$(mktemp -d "$home/.moving-book.XXXXXX")"
    trap 'rm -rf "$stage"' EXIT
    for name in "${user_state[@]}"; do
      [ -e "$old/$name" ] && cp -a "$old/$name" "$stage/"
    done
    # Lock files belong to the folder they are in.
    rm -f "$stage/data/"*.lock
    cmp -s "$old_book" "$stage/data/erpdb.mdb" || die "The copy of $old_book differs from it; nothing was moved."
    # On disk before anything is removed from the old place.
    find "$stage" -exec sync -- {} +

    left=()
    # place <path>: renames the staged <path> into the program folder where
    # nothing of that name is, folders entry by entry, and removes what was
    # placed from the old place; what could not be placed is listed in left.
    place() {
      local rel="$1"
      if [ ! -e "$home/$rel" ] && mv -n -T "$stage/$rel" "$home/$rel" && [ ! -e "$stage/$rel" ]; then
        rm -rf "${old:?}/$rel"
      elif [ -d "$stage/$rel" ] && [ -d "$home/$rel" ]; then
        local entry
        for entry in "$stage/$rel"/* "$stage/$rel"/.[!.]*; do
          [ -e "$entry" ] && place "$rel/$(basename "$entry")"
        done
        rmdir "$old/$rel" 2>/dev/null || true
      else
        left+=("$old/$rel")
      fi
    }
    for name in BackUP Logs; do
      [ -e "$stage/$name" ] && place "$name"
    done
    # The book's journal before the book, the marker after it.
    mkdir -p "$home/data"
    for entry in "$stage/data"/* "$stage/data"/.[!.]*; do
      [ -e "$entry" ] && [ "$(basename "$entry")" != erpdb.mdb ] && place "data/$(basename "$entry")"
    done
    place data/erpdb.mdb
    [ -e "$stage/initinfo.lock" ] && place initinfo.lock
    sync -- "$home" "$home/data" "$old" "$old/data"
    exec 8>&-

    say "Moved the book $old_book to $home/data/erpdb.mdb, with its set-up marker, backups (BackUP/) and logs (Logs/)."
    if [ ${#left[@]} -gt 0 ]; then
      say "Left at the old place, as the program folder has files of the same names:"
      for f in "${left[@]}"; do say "  $f"; done
    fi
  fi
fi

echo "$home"
