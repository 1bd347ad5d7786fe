#pragma once

// The per-block arithmetic of the cabinet convolution models
// (ConvolutionCabBase::processBlock): four-lane gain ramps, the crossfades
// between two signals, the mono sum, the output peak and the volume-learning
// rule. State-only structs and inline loops; nothing here allocates, locks
// or throws, so all of it runs on the audio thread.
//
// The gain ramps are the shared four-lane ramps of dsp/kernels/gain_lanes.h.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/kernels/gain_lanes.h"

namespace VL::DSP {

// out[i] = from[i] + (to[i] - from[i]) x the lanes' value of sample i, for
// one channel; the caller advances the lanes once for all channels
// (advanceLanes). `out` may be `from` or `to`.
inline void crossfadeChannel(const GainLanes& g, const float* from, const float* to, float* out,
                             int32_t frames) noexcept {
  GainLanes c = g;
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    for (int l = 0; l < 4; ++l) out[i + l] = from[i + l] + (to[i + l] - from[i + l]) * c.lanes[l];
    c.step();
  }
  for (int l = 0; i + l < frames; ++l) out[i + l] = from[i + l] + (to[i + l] - from[i + l]) * c.lanes[l];
}

// The mono engine input: (left + right) / 2.
inline void monoSum(const float* left, const float* right, float* out, int32_t frames) noexcept {
  for (int32_t i = 0; i < frames; ++i) out[i] = (left[i] + right[i]) * 0.5f;
}

// The largest absolute sample of a channel (0 for no frames).
inline float channelPeak(const float* x, int32_t frames) noexcept {
  float peak = 0.0f;
  for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

// Volume learning, one block: `blockPeak` is the largest |gain x sample| of
// the block's output over both channels. Above -6 dBFS (0.5011872) the gain
// is scaled so that the peak would have been exactly -6 dBFS; a gain that
// falls below `minimumGain` (the gain of the volume range's bottom) becomes
// 0.1. A peak at or below -6 dBFS, or not a number, leaves the gain as it is.
inline float learnedGain(float gain, float blockPeak, float minimumGain) noexcept {
  constexpr float kLearnPeak = 0.5011872f;
  if (!(blockPeak > kLearnPeak)) return gain;
  float next = gain * (kLearnPeak / blockPeak);
  if (next < minimumGain) next = 0.1f;
  return next;
}

// The volume control's position of a linear gain in a range of decibels:
// clamp((20 log10(gain) - min) / (max - min), 0, 1); 0 for a gain that is
// not positive or a range that is empty.
inline float volumePosition(float gain, float minDb, float maxDb) noexcept {
  if (!(gain > 0.0f) || !(maxDb > minDb)) return 0.0f;
  const float position = (20.0f * std::log10(gain) - minDb) / (maxDb - minDb);
  return std::clamp(position, 0.0f, 1.0f);
}

}  // namespace VL::DSP
