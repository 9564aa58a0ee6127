#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its delivered database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
program="$root/build/bin/vola"
if [ ! -x "$program" ]; then
  echo "Built the libraries; the program itself is not built yet."
  exit 0
fi
cd "$root/build/bin"
exec "$program" "$@"
