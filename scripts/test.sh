#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
# Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/check-format.sh"

build="$root/build/test"
configure_and_build "$build" RelWithDebInfo -DAMPORA_TESTS=ON -DAMPORA_BENCH=ON

ctest_args=(--test-dir "$build" --output-on-failure -j "$jobs" "$@")

# Window tests need an X server; start a virtual one when none is set.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" ctest "${ctest_args[@]}"
else
  ctest "${ctest_args[@]}"
fi
