#pragma once

// The per-sample loop of the volume pedal (SmoothVolume): two ramped gains,
// lane 0 on the left channel and lane 1 on the right.
//
// Inline and noexcept: nothing here allocates, locks or throws.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct SmoothVolumeKernel {
  static constexpr int kLeftLane = 0;
  static constexpr int kRightLane = 1;

  // One block; in place allowed. Every frame the ramp steps first.
  static void processBlock(ParameterRamp<4>& ramp, const float* inLeft, const float* inRight, float* outLeft,
                           float* outRight, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      ramp.addIncrements();
      outLeft[i] = inLeft[i] * ramp.current[kLeftLane];
      outRight[i] = inRight[i] * ramp.current[kRightLane];
    }
  }
};

}  // namespace VL::DSP
