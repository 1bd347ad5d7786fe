#!/usr/bin/env bash
# Installs the dependencies, builds in Release and runs the main job.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
configure_and_build "$build" Release -DAMPORA_TESTS=OFF -DAMPORA_BENCH=OFF
"$build/tools/platform-demo/platform-demo" "$@"
