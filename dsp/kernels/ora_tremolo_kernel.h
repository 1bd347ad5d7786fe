#pragma once

// The tremolo's per-sample loop: the LFO phase (double, so it does not
// drift) compared with the width threshold selects the light gain's target
// (1 or the floor) and its one-pole speed (rise or fall); the smoothed gain
// g multiplies the wet path. In pan mode the left side takes the mirrored
// gain floor + 1 - g. Ramp lanes: 0 dry gain, 1 wet gain, 2 floor.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

struct OraTremoloKernelState {
  float width = 0.0f;   // threshold -0.8..0.8
  float stereo = 0.0f;  // 1 in pan mode
  float rise = 0.0f;    // one-pole coefficient towards 1
  float fall = 0.0f;    // one-pole coefficient towards the floor
  float gain = 0.0f;    // the smoothed light gain g
};

inline void processOraTremolo(ParameterRamp<4>& ramp, LFOHelper& lfo, OraTremoloKernelState& s, const float* inLeft,
                              const float* inRight, float* outLeft, float* outRight, int32_t frames) noexcept {
  float g = s.gain;
  for (int32_t i = 0; i < frames; ++i) {
    ramp.addIncrements();
    lfo.advance();
    const float l = inLeft[i];
    const float r = inRight[i];
    const float q = float(lfo.value());
    const bool low = q - s.width < 0.0f;
    const float target = low ? ramp.current[2] : 1.0f;
    const float coefficient = low ? s.fall : s.rise;
    g = g + (target - g) * coefficient + 1e-12f;
    const float gLeft = s.stereo == 0.0f ? g : ramp.current[2] + 1.0f - g;
    outLeft[i] = (ramp.current[0] + ramp.current[1] * gLeft) * l;
    outRight[i] = (ramp.current[0] + ramp.current[1] * g) * r;
  }
  s.gain = g;
}

}  // namespace VL::DSP
