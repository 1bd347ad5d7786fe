#!/usr/bin/env bash
# Installs the dependencies, builds the standalone program in Release and
# runs it: the product as its own audio host on the device it used last (it
# waits for that one when it is not there), else the running JACK server,
# else the first ALSA sound card, with the editor in a window of its own.
# Arguments go to the program, for example
#   scripts/standalone.sh --driver JACK --device studio
#   scripts/standalone.sh --driver ALSA --device "USB Audio CODEC"
#   scripts/standalone.sh --headless
#   scripts/standalone.sh --list-devices
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMPORA_TESTS=OFF -DAMPORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target ampora-standalone

exec "$build/standalone/ampora-standalone" "$@"
