#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in module, our VST 2 test host and
# the DI guitar generator in Release, generates the content (the impulse
# responses and the M1 rack's chunk, build/release/content/), and runs the
# host on the module: it opens an instance, loads the M1 rack (amplifier and
# cabinet), sends a generated DI guitar take through it in blocks, closes it, and prints what the plug-in answered and which host calls it
# made. The take and the processed audio stay in build/release/run/. Extra
# arguments go to the test host (for example --block 128 or --get-chunk
# state.bin).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMPORA_TESTS=OFF -DAMPORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target ampora vst-host di-guitar m1_rack_chunk impulse_response_content

host="$build/tools/vst-host/vst-host"
work="$build/run"
mkdir -p "$work"

"$build/tools/diguitar/di-guitar" --out "$work/di-guitar.wav" --rate 48000 --seconds 8 --seed 1
"$host" "$build/plugin/ampora.so" --set-chunk "$build/content/m1-rack.chunk" --in "$work/di-guitar.wav" \
  --out "$work/processed.wav" --block 256 "$@"
