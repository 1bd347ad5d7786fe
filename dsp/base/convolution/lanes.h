#pragma once

// Four-lane float vectors for the convolution engine's butterflies and
// spectrum products (GCC/Clang vector extension: SSE on x86-64, NEON on
// ARM). Loads and stores go through memcpy, so they never break aliasing
// rules; with the engine's 16-byte aligned groups they compile to single
// vector moves. The build forbids contraction, so a × b + c is always two
// rounded operations, the same on every machine.

#include <cstring>

namespace VL::DSP::Lanes {

typedef float V4 __attribute__((vector_size(16)));

inline V4 load(const float* p) noexcept {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(float* p, V4 v) noexcept { std::memcpy(p, &v, sizeof v); }

inline V4 splat(float x) noexcept { return V4{x, x, x, x}; }

}  // namespace VL::DSP::Lanes
