#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted as
# .clang-format says. Run scripts/check-format.sh --fix to format them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
list() { git ls-files -co --exclude-standard -z '*.cpp' '*.h' | xargs -0 -r ls -1d 2>/dev/null | tr '\n' '\0'; }
if [ "${1:-}" = "--fix" ]; then
  list | xargs -0 -r -n 32 -P "$(nproc)" clang-format -i
  exit 0
fi
report=$(list | xargs -0 -r -n 32 -P "$(nproc)" clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h):[0-9]+' | cut -d: -f1 | sort -u || true)
if [ -n "$report" ]; then
  echo "check-format: not formatted (run scripts/check-format.sh --fix):" >&2
  echo "$report" | sed 's/^/  /' >&2
  exit 1
fi
