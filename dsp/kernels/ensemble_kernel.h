#pragma once

// The "Ensemble" per-sample loop: two identical channels, each a one-frame
// pipeline of held values: an input high-pass, a filtered dry path with a
// low-passed bass boost, a gain into a delay line read at a triangle-swept
// delay with linear interpolation, and a wet low-pass. Ramp lanes: 0 the
// offset added to the triangle, 1 the delay scale in samples, 2 the line
// input gain, 3 the bass boost (bass gain - 1), 4 and 6 the filtered dry
// gains, 5 and 7 the wet gains (left, right), 8 the processing fade; 9 to
// 11 unused. With the fade at 0 the output is the input.
//
// The lines are fixed arrays of kCapacity floats per channel (12 ms at
// 176.4 kHz rounded up to a power of two); `mask` selects the length used.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

struct OraEnsembleChannel {
  float held[4] = {};    // q0..q3: input, delay target, line input, bass path
  float smooth[4] = {};  // s0..s3
  float filter[3] = {};  // r0..r2: filtered dry, wet low-pass, line feed
};

struct OraEnsembleKernelState {
  static constexpr int32_t kCapacity = 4096;
  double phase[2] = {};       // the two LFOs, -1..1
  double increment[2] = {};   // per sample (2 x cycles per second / rate)
  float stereoOffset = 0.0f;  // added to the second LFO for the right side
  float smoothing[4] = {};    // c0..c3
  float filtering[3] = {};    // k0..k2
  int32_t mask = 1023;
  int32_t write = 0;
  OraEnsembleChannel channel[2];
  float line[2][kCapacity] = {};
};

namespace ensemble_detail {

// The tap at delay d samples behind the newest value: i the nearest integer
// to d - 0.5 (ties to even, so d = 0 reads the value just stored), linear
// between i and i + 1. d is kept inside the line.
inline float tap(const float* line, int32_t write, int32_t mask, float d) noexcept {
  const float top = float(mask - 1);
  d = d > 0.0f ? (d < top ? d : top) : 0.0f;
  const int32_t i = int32_t(std::nearbyint(d - 0.5f));
  const float f = d - float(i);
  const float a = line[(write + i) & mask];
  const float b = line[(write + i + 1) & mask];
  return a + (b - a) * f;
}

inline float triangle(double phase) noexcept { return float(phase < 0.0 ? -phase : phase); }

inline float channelStep(OraEnsembleKernelState& s, int c, float x, float t, const float* lane) noexcept {
  OraEnsembleChannel& ch = s.channel[c];
  float* line = s.line[c];
  line[s.write] = ch.smooth[2];
  const float wet = tap(line, s.write, s.mask, ch.smooth[1]);
  const float h = ch.held[0] - ch.smooth[0];
  const float oldDry = ch.filter[0];
  ch.smooth[0] += h * s.smoothing[0];
  ch.smooth[1] += (ch.held[1] - ch.smooth[1]) * s.smoothing[1];
  ch.smooth[2] += (ch.held[2] - ch.smooth[2]) * s.smoothing[2];
  ch.smooth[3] += (ch.held[3] - ch.smooth[3]) * s.smoothing[3];
  ch.filter[0] += (h - ch.filter[0]) * s.filtering[0];
  ch.filter[1] += (wet - ch.filter[1]) * s.filtering[1];
  ch.filter[2] += ((ch.smooth[3] + oldDry) - ch.filter[2]) * s.filtering[2];
  ch.held[0] = x;
  ch.held[1] = (lane[0] + t) * lane[1];
  ch.held[2] = ch.filter[2] * lane[2];
  ch.held[3] = ch.filter[0] * lane[3];
  const int dry = 4 + 2 * c;
  return x + (lane[dry] * ch.filter[0] + lane[dry + 1] * ch.filter[1] - x) * lane[8];
}

}  // namespace ensemble_detail

inline void processOraEnsemble(ParameterRamp<12>& ramp, OraEnsembleKernelState& s, const float* inLeft,
                               const float* inRight, float* outLeft, float* outRight, int32_t frames) noexcept {
  for (int32_t f = 0; f < frames; ++f) {
    ramp.addIncrements();
    const float* lane = ramp.current;
    for (int k = 0; k < 2; ++k) {
      s.phase[k] += s.increment[k];
      if (s.phase[k] > 1.0) s.phase[k] -= 2.0;
    }
    double right = s.phase[1] + double(s.stereoOffset);
    if (right > 1.0) right -= 2.0;
    s.write = (s.write - 1) & s.mask;
    const float xl = inLeft[f];
    const float xr = inRight[f];
    outLeft[f] = ensemble_detail::channelStep(s, 0, xl, ensemble_detail::triangle(s.phase[0]), lane);
    outRight[f] = ensemble_detail::channelStep(s, 1, xr, ensemble_detail::triangle(right), lane);
  }
}

}  // namespace VL::DSP
