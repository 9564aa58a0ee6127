#!/usr/bin/env bash
# Installs what is missing, builds into ./build/run, installs the program into
# the user's program folder and starts it there. That folder is $ORVO_HOME,
# or else ${XDG_DATA_HOME:-$HOME/.local/share}/orvo (scripts/install-program.sh):
# outside the repository, so no build, clean or deleted build folder touches
# the user's book, data/erpdb.mdb there. The program makes the book from the
# delivered empty book when there is none (a book not set up yet starts in
# the set-up wizard); a book left at the build's program folder by an earlier
# version is moved there once.
# Arguments are passed to the program (for example: update <file>).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVO_BUILD_DIR:-$root/build/run}"

# The program is a window: it needs a screen unless a Qt platform is chosen.
# Said before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display found: the program shows windows and needs a screen. Either
  - run this script in a desktop session, or over "ssh -X" from one;
  - or let the program serve its screen over VNC on port 5900 and connect a
    VNC viewer to it:
      QT_QPA_PLATFORM=vnc:size=1280x800 $0 $*
    The VNC screen has no password and listens on every network interface:
    on a machine others can reach, block port 5900 from outside and connect
    through an SSH tunnel (ssh -L 5900:localhost:5900 <this machine>, then a
    viewer on localhost:5900).
MSG
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "  - or start it on a virtual display (nothing is visible): xvfb-run -a $0 $*" >&2
  fi
  exit 1
fi

"$root/scripts/install-deps.sh"
# The program alone: the tests and benchmarks are built by their own commands.
ORVO_BUILD_DIR="$build" "$root/scripts/build.sh" -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCHMARKS=OFF
if [ ! -x "$build/bin/vola" ]; then
  echo "Built the libraries; the program itself is not built yet."
  exit 0
fi
home="$("$root/scripts/install-program.sh" "$build/bin")"
echo "Program folder: $home (the book is $home/data/erpdb.mdb)" >&2

# The browser engine refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"
fi

cd "$home"
exec "$home/vola" "$@"
