#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its delivered
# database (a book that is not set up yet starts in the set-up wizard).
# Arguments are passed to the program (for example: update <file>).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${ORVO_BUILD_DIR:-$root/build}"
program="$build/bin/vola"
if [ ! -x "$program" ]; then
  echo "Built the libraries; the program itself is not built yet."
  exit 0
fi

# The program is a window: it needs a screen unless a Qt platform is chosen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<EOF
No display found: the program shows windows and needs a screen. Either
  - run this script in a desktop session, or over "ssh -X" from one;
  - or let the program serve its screen over VNC and connect a VNC viewer
    to port 5900 of this machine:
      QT_QPA_PLATFORM=vnc:size=1280x800 $0 $*
EOF
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "  - or start it on a virtual display (nothing is visible): xvfb-run -a $0 $*" >&2
  fi
  exit 1
fi

# The browser engine refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"
fi

cd "$build/bin"
exec "$program" "$@"
