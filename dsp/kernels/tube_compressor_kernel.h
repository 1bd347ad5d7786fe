#pragma once

// The per-sample loop of the tube compressor (TubeCompressor): a saturating
// input stage, a peak detector on the saturated sum (or on the side chain),
// a soft-knee gain computer in decibels whose smoothed overshoot sets the
// reduction, and an output saturation stage whose headroom follows the
// detected level.
//
// sat(e): 2 for e >= 4, (1 - e/8) e for 0 < e < 4, (1 + e/8) e for
// -4 < e <= 0, -2 for e <= -4.
//
// Per frame (L, R the main pair; S1, S2 the side chain; lanes of the ramp):
//   f = sat(L x drive), g = sat(R x drive)
//   b = side chain ? S1 + S2 : in x g + in x f
//   e = (e + 1e-12) x r, raised to |b|; lv = 8.68589 ln e (-300 for e = 0)
//   v = clamp(lv - threshold + 2 k, 0, 144) / k; over = (v - sat(v)) k
//   y += (over - y) x attack + 1e-12; Gred = y x (-ratio)
//   E = gain of (Gred + output dB); C = gain of (y + threshold) x D
//   out = sat(in x f / C) x C x E (and g for the right), mixed with the
//   input by the fade lane
//
// Inline and noexcept: nothing here allocates, locks or throws.

#include <cmath>
#include <cstdint>

#include "dsp/base/exp2_table.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct TubeCompressorKernel {
  static constexpr int kInputGain = 0;
  static constexpr int kOutputDb = 1;
  static constexpr int kDrive = 2;
  static constexpr int kThresholdDb = 3;
  static constexpr int kNegatedRatio = 4;
  static constexpr int kAttack = 5;
  static constexpr int kFade = 6;

  static float saturate(float e) noexcept {
    if (e >= 4.0f) return 2.0f;
    if (e <= -4.0f) return -2.0f;
    return e > 0.0f ? (1.0f - e * 0.125f) * e : (1.0f + e * 0.125f) * e;
  }

  float peak = 0.0f;
  float overshoot = 0.0f;   // smoothed, dB
  float difference = 0.0f;  // the last raw difference (diagnostic)
  float reduction = 0.0f;   // Gred, dB (0 or below)

  void reset() noexcept { peak = overshoot = difference = reduction = 0.0f; }

  // One block; the outputs may be the main inputs. `release` is the peak's
  // per-sample factor, `knee` the knee width in dB (at least 0.5), `dynamic`
  // the headroom factor D. Side-chain inputs are read only with
  // `sideChain` (null reads as silence).
  void processBlock(ParameterRamp<8>& ramp, float release, float knee, float dynamic, bool sideChain,
                    const float* inLeft, const float* inRight, const float* sideLeft, const float* sideRight,
                    float* outLeft, float* outRight, int32_t frames) noexcept {
    float e = peak;
    float y = overshoot;
    float gred = reduction;
    float d = difference;
    const float inverseKnee = 1.0f / knee;
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float* lane = ramp.current;
      const float l = inLeft[i];
      const float r = inRight[i];
      const float f = saturate(l * lane[kDrive]);
      const float g = saturate(r * lane[kDrive]);
      const float in = lane[kInputGain];
      const float b = sideChain
                          ? (sideRight != nullptr ? sideRight[i] : 0.0f) + (sideLeft != nullptr ? sideLeft[i] : 0.0f)
                          : in * g + in * f;
      e = (e + 1e-12f) * release;
      if (std::fabs(b) > e) e = std::fabs(b);
      const float lv = e > 0.0f ? 8.68589f * std::log(e) : -300.0f;
      float v = lv - lane[kThresholdDb] + 2.0f * knee;
      v = v > 0.0f ? (v < 144.0f ? v : 144.0f) : 0.0f;
      v *= inverseKnee;
      const float over = (v - saturate(v)) * knee;
      d = over - y;
      y = y + d * lane[kAttack] + 1e-12f;
      gred = y * lane[kNegatedRatio];
      const float gain = exp2Lookup((gred + lane[kOutputDb]) * 9.965784f + 1200.0f);
      const float headroom = exp2Lookup((y + lane[kThresholdDb]) * 9.965784f + 1200.0f) * dynamic;
      const float scale = 1.0f / headroom;
      const float ol = saturate(in * f * scale) * headroom * gain;
      const float orr = saturate(in * g * scale) * headroom * gain;
      const float p = lane[kFade];
      outLeft[i] = l + (ol - l) * p;
      outRight[i] = r + (orr - r) * p;
    }
    peak = e;
    overshoot = y;
    reduction = gred;
    difference = d;
  }
};

}  // namespace VL::DSP
