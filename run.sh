#!/usr/bin/env bash
# Builds and starts the desktop program; without a display it runs a short command-line demo.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -x build/bin/vornak-cli ] || [ -n "${VORNAK_REBUILD:-1}" ]; then
  VORNAK_BUILD_ONLY=1 ./test.sh --build-only
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ -x build/bin/vornak ]; then
    exec build/bin/vornak "$@"
  fi
  echo "The desktop program was not built (is Qt 6 Widgets installed?): running the command-line demo instead."
else
  echo "No display found: running the command-line demo instead."
fi
exec build/bin/vornak-cli new vault --print
