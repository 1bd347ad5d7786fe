#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted as
# .clang-format says. Run scripts/check-format.sh --fix to format them.
# A check that cannot run fails too (exit 2): clang-format missing, or
# failing on a file (a broken .clang-format, a file it cannot read).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (or not on PATH); the formatting cannot be checked" >&2
  exit 2
fi
# Tracked and new files that exist (a deleted file is still listed by git).
list() {
  git ls-files -co --exclude-standard -z '*.cpp' '*.h' | while IFS= read -r -d '' f; do
    if [ -f "$f" ]; then printf '%s\0' "$f"; fi
  done
}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
if [ "${1:-}" = "--fix" ]; then
  list | xargs -0 -r -n 32 -P "$(nproc)" clang-format -i >"$output" 2>&1 || status=$?
else
  list | xargs -0 -r -n 32 -P "$(nproc)" clang-format --dry-run >"$output" 2>&1 || status=$?
fi
if [ "$status" -ne 0 ]; then
  # Without -Werror a file that is merely not formatted does not fail.
  echo "check-format: clang-format failed (status $status):" >&2
  grep -v -- '-Wclang-format-violations' "$output" | head -n 20 | sed 's/^/  /' >&2 || true
  exit 2
fi
[ "${1:-}" = "--fix" ] && exit 0
report=$(grep -E ': warning: .*-Wclang-format-violations' "$output" | grep -oE '^[^:]+\.(cpp|h):[0-9]+' |
  cut -d: -f1 | sort -u || true)
if [ -n "$report" ]; then
  echo "check-format: not formatted (run scripts/check-format.sh --fix):" >&2
  echo "$report" | sed 's/^/  /' >&2
  exit 1
fi
