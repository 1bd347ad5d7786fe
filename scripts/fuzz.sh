#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each one for a
# while (AMPORA_FUZZ_SECONDS, default 60) from its seed corpus.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed"; exit 1; }

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAMPORA_FUZZ=ON >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
cmake --build "$build" -j "$jobs" --target $targets
for t in $targets; do
  name=${t#fuzz_}
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $t"
  mkdir -p "$build/artifacts/$name"
  "$build/tests/fuzz/$t" -max_total_time="${AMPORA_FUZZ_SECONDS:-60}" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" \
    "$corpus" "$root/tests/fuzz/corpus/$name"
done
