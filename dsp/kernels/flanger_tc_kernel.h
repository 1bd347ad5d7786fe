#pragma once

// The "Flanger" per-sample loop: a square wave (its own LFO) smoothed twice
// sweeps the delay of a mono line read with third-order Lagrange
// interpolation; the input is shaped by a one-pole tone section, the line
// is fed back through a high-pass, and the right side can take a share of
// the shaped dry signal instead of the delayed one ("Spread"). Ramp lanes:
// 0 spread, 1 wet gain, 2 mix, 3 processing fade, 4 input gain, 5 feedback
// gain, 6 and 7 the input shaping gains.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct FlangerTCKernelState {
  static constexpr int32_t kCapacity = 9610;  // 0.05 s at 192 kHz, plus 10
  double phase = 0.0;                         // 0..0.5, half a cycle
  double increment = 0.0;                     // cycles per sample
  float square = 1.0f;                        // +1 rising, -1 falling
  float offset = 1.11f;
  float scale = 0.0f;       // the sweep width
  float smooth[2] = {};     // the two low-pass states of the sweep
  float smoothing = 0.0f;   // their coefficient
  float delayScale = 0.0f;  // base delay x sample rate
  float maxDelay = 1.0f;
  int32_t length = 1;
  int32_t write = 0;
  float previousInput = 0.0f;
  float tone = 0.0f;  // the tone section's state
  float toneGain = 0.0f;
  float tonePole = 0.0f;
  float highState = 0.0f;  // feedback high-pass
  float highCoefficient = 0.0f;
  float lowState = 0.0f;  // line-input low-pass
  float lowCoefficient = 0.0f;
  float writeGain = 1.0f;
  float line[kCapacity] = {};
};

// The clamped delay in samples of a sweep value s1.
inline float flangerTCDelay(const FlangerTCKernelState& s, float sweep) noexcept {
  const float d = (sweep + 1.0f) * s.delayScale;
  return d < 1.0f ? 1.0f : (d > s.maxDelay ? s.maxDelay : d);
}

inline void processFlangerTC(ParameterRamp<8>& ramp, FlangerTCKernelState& s, const float* inLeft, const float* inRight,
                             float* outLeft, float* outRight, int32_t frames) noexcept {
  const int32_t n = s.length;
  for (int32_t f = 0; f < frames; ++f) {
    ramp.addIncrements();
    const float* lane = ramp.current;
    s.phase += s.increment;
    if (s.phase > 0.5) {
      s.phase -= 0.5;
      s.square = -s.square;
    }
    s.smooth[0] += ((s.square + s.offset) * s.scale - s.smooth[0]) * s.smoothing;
    s.smooth[1] += (s.smooth[0] - s.smooth[1]) * s.smoothing;
    const float xl = inLeft[f];
    const float xr = inRight[f];
    const float g = (xl + xr) * lane[4] * lane[2] + 1e-20f;
    s.tone = s.toneGain * (g + s.previousInput) + s.tonePole * s.tone;
    s.previousInput = g;
    const float k = s.tone * lane[6];
    const float w = g - k * lane[7];
    const float d = flangerTCDelay(s, s.smooth[1]);
    int32_t i = int32_t(d - 0.5f + 0.5f);
    const float fr = d - float(i);
    int32_t at = s.write + i - 1;
    float x[4];
    for (float& v : x) {
      while (at >= n) at -= n;
      v = s.line[at];
      ++at;
    }
    const float interpolated = x[1] + fr * (x[2] - x[0] / 3.0f - x[1] / 2.0f - x[3] / 6.0f) +
                               fr * fr * (x[0] / 2.0f - x[1] + x[2] / 2.0f) +
                               fr * fr * fr * (-x[0] / 6.0f + x[1] / 2.0f - x[2] / 2.0f + x[3] / 6.0f);
    const float c = (interpolated + w) * lane[1];
    const float fed = c * lane[5];
    s.highState += (fed - s.highState) * s.highCoefficient;
    const float e = fed - s.highState;
    s.lowState += (e + k - s.lowState) * s.lowCoefficient;
    s.line[s.write] = (e + k - s.lowState) * s.writeGain;
    if (--s.write < 0) s.write += n;
    const float dry = (1.0f - lane[2] * lane[2]) * g;
    const float left = c * lane[2] + dry;
    const float right = (c + (w - c) * lane[0]) * lane[2] + dry;
    outLeft[f] = xl + (left - xl) * lane[3];
    outRight[f] = xr + (right - xr) * lane[3];
  }
}

}  // namespace VL::DSP
