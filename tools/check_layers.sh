#!/usr/bin/env bash
# Fails when a Qt header is included outside the GUI and the Qt platform files, and (for files
# changed in the working tree) when clang-format would change them.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rlE '#include\s*<Q[A-Za-z]+' src tools/opt tools/tree 2>/dev/null \
      | grep -vE '^src/(gui|platform/qt|cli/qt_)' || true)
if [ -n "$bad" ]; then
  echo "Qt headers outside src/gui and src/platform/qt:"; echo "$bad"; exit 1
fi
if command -v clang-format >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  changed=$(git diff --name-only HEAD -- '*.cpp' '*.h' 2>/dev/null || true)
  for f in $changed; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
      echo "clang-format would change $f (run: clang-format -i $f)"; exit 1
    fi
  done
fi
