#pragma once

// The per-sample loop of the stomp-box compressor (CompressorPedal): the
// input times ramped detector and output gains times (1 - E), with E an
// envelope that follows how far the detector signal passes 3.926.
//
// Per frame (L, R the main pair; sL, sR the side chain):
//   lanes advance
//   l = (L, R) x detector gains x (1 - E), o = (L, R) x output gains x (1 - E)
//   m = side chain ? (sL, sR) x detector gains : l
//   t = clamp(max(|mL|, |mR|) - 3.926, 0, 1)^2
//   E += (t - E) x (t > E ? attack (lane 5) : release) + 1e-12
//   out = in + (o - in) x fade (lane 4)
// A detector level up to 3.926 leaves E at rest: no reduction.
//
// Inline and noexcept: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct CompressorPedalKernel {
  // Ramp lanes.
  static constexpr int kDetectorLeft = 0;
  static constexpr int kDetectorRight = 1;
  static constexpr int kOutputLeft = 2;
  static constexpr int kOutputRight = 3;
  static constexpr int kFade = 4;
  static constexpr int kAttack = 5;
  // The detector level the envelope starts to follow above.
  static constexpr float kKnee = 3.926f;

  float envelope = 0.0f;

  // One block; the outputs may be the main inputs. `sideLeft` and
  // `sideRight` are read only with `sideChain` (null reads as silence).
  void processBlock(ParameterRamp<8>& ramp, float release, bool sideChain, const float* inLeft, const float* inRight,
                    const float* sideLeft, const float* sideRight, float* outLeft, float* outRight,
                    int32_t frames) noexcept {
    float e = envelope;
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float* lane = ramp.current;
      const float x = inLeft[i];
      const float y = inRight[i];
      const float open = 1.0f - e;
      float ml = x * lane[kDetectorLeft] * open;
      float mr = y * lane[kDetectorRight] * open;
      const float ol = x * lane[kOutputLeft] * open;
      const float orr = y * lane[kOutputRight] * open;
      if (sideChain) {
        ml = (sideLeft != nullptr ? sideLeft[i] : 0.0f) * lane[kDetectorLeft];
        mr = (sideRight != nullptr ? sideRight[i] : 0.0f) * lane[kDetectorRight];
      }
      // Within 0..1 (a NaN detector gives 0).
      float t = std::max(0.0f, std::min(std::max(std::fabs(ml), std::fabs(mr)) - kKnee, 1.0f));
      t *= t;
      e += (t - e) * (t > e ? lane[kAttack] : release) + 1e-12f;
      const float fade = lane[kFade];
      outLeft[i] = x + (ol - x) * fade;
      outRight[i] = y + (orr - y) * fade;
    }
    envelope = e;
  }
};

}  // namespace VL::DSP
