#pragma once

// The tremolo's rise and fall speeds: a factor of the LFO rate from the Up
// or Down knob, 2^((300 - 475 x) / 60) from the shared exponential table
// (32 at 0, 0.1324 at 1), and the one-pole coefficient it gives, never above
// a 150 Hz corner.

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

inline float oraTremoloSpeedFactor(float x) noexcept { return exp2Lookup(1500.0f - 475.0f * x); }

// radiansPerSample is 6.283 / fs; the limit 150 x 6.283 / fs.
inline float oraTremoloCoefficient(double rateHz, float factor, float radiansPerSample, float limit) noexcept {
  const float c = float(rateHz) * factor * radiansPerSample;
  return c < limit ? c : limit;
}

}  // namespace VL::DSP
