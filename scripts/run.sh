#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in module and our VST 2 test host
# in Release, and runs the host on the module: it opens an instance, sends a
# generated test tone through it in blocks, closes it, and prints what the
# plug-in answered and which host calls it made. Extra arguments go to the
# test host (for example --block 128 or --get-chunk state.bin).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMPORA_TESTS=OFF -DAMPORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target ampora vst-host

host="$build/tools/vst-host/vst-host"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$host" --generate "$work/tone.wav" --seconds 0.5 --frequency 220 --amplitude 0.5 --rate 48000 --channels 2 --format pcm24
"$host" "$build/plugin/ampora.so" --in "$work/tone.wav" --out "$work/processed.wav" --block 256 "$@"
