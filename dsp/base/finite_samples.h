#pragma once

// Finding samples that are not finite (NaN, +inf, -inf) in a block.
//
// The signal path guards itself at two places with these: the rack's input
// turns every such sample a host sends into 0, and after each model's block
// the process lists look at the model's buffers once (a model whose output
// went non-finite is reset before its next block and its block is
// silenced). Both are per-block checks outside the kernels.
//
// The test reads the exponent bits (all ones: NaN or infinity), four
// samples at a time as integers: no float arithmetic, so nothing to
// reassociate, and denormals-are-zero cannot change it. Inline and
// noexcept: nothing here allocates, locks or throws.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace VL::DSP {

// True when every one of the `frames` samples is finite (also for no
// samples or a null block).
inline bool allSamplesFinite(const float* x, int32_t frames) noexcept {
  if (x == nullptr) return true;
  const __m128i exponent = _mm_set1_epi32(0x7f800000);
  const auto test = [&exponent](const float* p) noexcept {
    const __m128i bits = _mm_castps_si128(_mm_loadu_ps(p));
    return _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent);
  };
  __m128i nonFinite = _mm_setzero_si128();
  int32_t i = 0;
  // Sixteen samples a step in two independent chains, then four at a time.
  for (; i + 16 <= frames; i += 16)
    nonFinite = _mm_or_si128(nonFinite, _mm_or_si128(_mm_or_si128(test(x + i), test(x + i + 4)),
                                                     _mm_or_si128(test(x + i + 8), test(x + i + 12))));
  for (; i + 4 <= frames; i += 4) nonFinite = _mm_or_si128(nonFinite, test(x + i));
  uint32_t rest = 0;
  for (; i < frames; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, x + i, sizeof bits);
    rest |= uint32_t((bits & 0x7f800000u) == 0x7f800000u);
  }
  return _mm_movemask_epi8(nonFinite) == 0 && rest == 0;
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
