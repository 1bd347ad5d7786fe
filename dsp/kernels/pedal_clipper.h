#pragma once

// The oversampled clipper the stage-table drive pedals share: once per
// host-rate frame the pedal's drive value (already in table positions)
// enters a four-sample history; four sub-samples at phases 1/4 .. 4/4 are
// interpolated from it (Catmull-Rom, amp_frame.h), each is offset by the
// table's zero-input fraction and looked up in the stage table (clamped to
// pick the segment, the unclamped fraction beyond either end, so the curve
// continues along its end slopes), and the sixteen newest looked-up values
// are decimated to one clipped sample. Latency: the interpolation's one
// frame plus the decimation's seven sub-samples.
//
// Plain data (trivially copyable) with inline noexcept steps: nothing here
// allocates, locks or throws. The table it points to is process-wide and
// read-only.

#include <xmmintrin.h>

#include <cstdint>

#include "dsp/kernels/amp_frame.h"

namespace VL::DSP {

struct alignas(16) PedalClipper {
  alignas(16) float interpolation[kOversamplingTaps] = {};
  alignas(16) float decimation[kOversamplingTaps] = {};
  const float* table = nullptr;  // value, slope pairs
  float fraction = 0.0f;         // zero-input fraction
  float lower = 0.0f;            // -(zero-input index)
  float upper = 0.0f;            // points - 1 - (zero-input index)
  amp_frame::Upsampler history{};
  amp_frame::Decimator outputs{};

  // The weights; the table's copy is set by the model.
  void buildWeights() noexcept { buildFrameWeights(interpolation, decimation); }
  void clear() noexcept {
    history.history = _mm_setzero_ps();
    outputs.recent0 = outputs.recent1 = outputs.recent2 = outputs.recent3 = _mm_setzero_ps();
  }

  // One frame: the drive value in, the clipped sample out. Without a table
  // (a model not initialised) the result is 0.
  float clip(float drive) noexcept {
    if (table == nullptr) return 0.0f;
    const __m128 sub = _mm_add_ps(history.push(drive, interpolation), _mm_set1_ps(fraction));
    const float* const tables[4] = {table, table, table, table};
    const __m128 looked = amp_frame::lookup4(sub, _mm_set1_ps(lower), _mm_set1_ps(upper), tables);
    // Newest sub-sample first for the decimation.
    alignas(16) float produced[4];
    amp_frame::store4(produced, _mm_shuffle_ps(looked, looked, _MM_SHUFFLE(0, 1, 2, 3)));
    return outputs.push(produced, decimation);
  }
};

}  // namespace VL::DSP
