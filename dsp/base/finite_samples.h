#pragma once

// Finding samples that are not finite (NaN, +inf, -inf) in a block.
//
// The signal path guards itself at two places with these: the rack's input
// turns every such sample a host sends into 0, and after each model's block
// the process lists look at the model's buffers once (a model whose output
// went non-finite is reset before its next block and its block is
// silenced). Both are per-block checks outside the kernels.
//
// The test reads the exponent bits (all ones: NaN or infinity), an integer
// test that the compiler vectorises without reassociating float arithmetic
// and that denormals-are-zero cannot change. Inline and noexcept: nothing
// here allocates, locks or throws.

#include <cstdint>
#include <cstring>

namespace VL::DSP {

// True when every one of the `frames` samples is finite (also for no
// samples or a null block).
inline bool allSamplesFinite(const float* x, int32_t frames) noexcept {
  if (x == nullptr) return true;
  uint32_t nonFinite = 0;
  for (int32_t i = 0; i < frames; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, x + i, sizeof bits);
    nonFinite |= uint32_t((bits & 0x7f800000u) == 0x7f800000u);
  }
  return nonFinite == 0;
}

// Replaces every sample that is not finite by 0; the finite ones stay as
// they are. Returns whether any was replaced.
inline bool zeroNonFiniteSamples(float* x, int32_t frames) noexcept {
  if (allSamplesFinite(x, frames)) return false;
  for (int32_t i = 0; i < frames; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, x + i, sizeof bits);
    if ((bits & 0x7f800000u) == 0x7f800000u) x[i] = 0.0f;
  }
  return true;
}

}  // namespace VL::DSP
