#pragma once

// The per-sample loop of the stereo peak limiter (OraLimiter): a ramped input
// gain per channel, one gain for both channels that drops at once to keep the
// peak at the limit level, is held while the signal stays above the knee and
// then recovers multiplicatively, and a dry/limited mix.
//
// State and coefficients only, with inline noexcept loops: nothing here
// allocates, locks or throws. The hold counter is counted down once per block
// by the model (OraLimiter::advanceBypassFade); the loop only restarts it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

// What the setters derive (dsp/coefficients/ora_limiter_coefficients.h).
struct OraLimiterCoefficients {
  float limitLevel = 0.5f;     // the output peak never passes it (linear)
  float kneeLevel = 0.35f;     // 0.7 x limitLevel: above it the gain is held
  float releaseFactor = 1.0f;  // per-sample recovery factor, 1 + r / fs
  int32_t holdBlocks = -1;     // blocks the gain is held after the last peak
};

struct OraLimiterKernel {
  // Ramp lanes: the input gain of each channel and the dry/limited mix (1
  // limited, 0 dry).
  static constexpr int kGainLeftLane = 0;
  static constexpr int kGainRightLane = 1;
  static constexpr int kMixLane = 2;
  // The gain never falls below this (-120 dB).
  static constexpr float kMinimumGain = 1e-6f;

  float gain = 1.0f;        // 1e-6 .. 1
  float recovery = 1.0f;    // 1 while held, the release factor while recovering
  int32_t holdCounter = 0;  // blocks until the recovery starts; negative: recovering

  void reset() noexcept {
    gain = 1.0f;
    recovery = 1.0f;
    holdCounter = 0;
  }

  // One block; in place allowed. Per frame: the ramp steps; y = x x input
  // gain x gain; when the larger |y| passes the knee the hold restarts (and
  // when it passes the limit level the gain drops so that it meets the limit
  // exactly, never below 1e-6, and y is formed again with it); otherwise the
  // gain recovers by the recovery factor up to 1. Output x + (y - x) x mix.
  void processBlock(const OraLimiterCoefficients& c, ParameterRamp<4>& ramp, const float* inLeft, const float* inRight,
                    float* outLeft, float* outRight, int32_t frames) noexcept {
    float g = gain;
    float r = recovery;
    bool held = false;
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      const float xl = inLeft[i];
      const float xr = inRight[i];
      const float ul = xl * ramp.current[kGainLeftLane];
      const float ur = xr * ramp.current[kGainRightLane];
      float yl = ul * g;
      float yr = ur * g;
      const float peak = std::max(std::fabs(yl), std::fabs(yr));
      if (peak > c.kneeLevel) {
        if (peak > c.limitLevel) {
          g = std::max(c.limitLevel / peak * g, kMinimumGain);
          yl = ul * g;
          yr = ur * g;
        }
        held = true;
        r = 1.0f;
      } else {
        g = std::min(g * r, 1.0f);
      }
      const float mix = ramp.current[kMixLane];
      outLeft[i] = xl + (yl - xl) * mix;
      outRight[i] = xr + (yr - xr) * mix;
    }
    gain = g;
    recovery = r;
    if (held) holdCounter = c.holdBlocks;
  }

  // The per-block step: when the hold has run out the gain starts to
  // recover. The counter rests at -1 (it would wrap after months of blocks).
  void advanceHold(const OraLimiterCoefficients& c) noexcept {
    if (holdCounter == 0) recovery = c.releaseFactor;
    if (holdCounter >= 0) --holdCounter;
  }
};

}  // namespace VL::DSP
