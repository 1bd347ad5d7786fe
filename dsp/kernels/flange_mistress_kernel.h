#pragma once

// The "Vodarazu Zeve" flanger's per-sample loop: a triangle sweep from the
// LFO phase (the right side offset by Rotate) moves a low-passed delay time
// around the base delay; the feedback path lifts its highs through a
// high-pass; the line holds interleaved left/right pairs of doubles and is
// read with linear interpolation. Ramp lanes: 0 feedback gain, 1 dry gain,
// 2 wet gain, 3 output level.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

struct FlangeMistressKernelState {
  static constexpr int32_t kCapacity = 2048;  // stereo frames, enough for 192 kHz
  float rightOffset = 0.0f;                   // Rotate: the right side's phase offset
  float span = 0.0f;                          // sweep span in samples
  float base[2] = {};                         // base delay in samples
  float feedbackOffset[2] = {};               // keeps the feedback path off denormals
  float delayState[2] = {};                   // low-passed delay time
  float delayCoefficient = 0.0f;              // 2.3 Hz corner
  float highState[2] = {};                    // feedback high-pass state
  float highCoefficient = 0.0f;               // 146.8 Hz corner
  float last[2] = {};                         // last outputs
  int32_t mask = 0;
  int32_t write = 0;
  double line[size_t(kCapacity) * 2] = {};
};

inline void processFlangeMistress(ParameterRamp<4>& ramp, LFOHelper& lfo, FlangeMistressKernelState& s,
                                  const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  int32_t frames) noexcept {
  const int32_t mask = s.mask;
  const float maxDelay = float(mask - 1);
  for (int32_t n = 0; n < frames; ++n) {
    ramp.addIncrements();
    lfo.advance();
    const double pL = lfo.value();
    double pR = pL + double(s.rightOffset);
    if (pR > 1.0) pR -= 2.0;
    const float sweep[2] = {(float(pL < 0.0 ? -pL : pL) - 0.5f) * s.span, (float(pR < 0.0 ? -pR : pR) - 0.5f) * s.span};
    const float x[2] = {inLeft[n], inRight[n]};
    float written[2];
    float delay[2];
    for (int c = 0; c < 2; ++c) {
      s.delayState[c] += (s.base[c] + sweep[c] - s.delayState[c]) * s.delayCoefficient;
      float d = s.delayState[c];
      d = d < 0.0f ? 0.0f : (d > maxDelay ? maxDelay : d);
      delay[c] = d;
      const float fb = s.last[c] + s.feedbackOffset[c];
      s.highState[c] += (fb - s.highState[c]) * s.highCoefficient;
      const float h = fb - s.highState[c];
      written[c] = x[c] + ramp.current[0] * (fb + 1.5118865f * h);
    }
    const int32_t w = s.write;
    s.line[size_t(w) * 2] = double(written[0]);
    s.line[size_t(w) * 2 + 1] = double(written[1]);
    float out[2];
    for (int c = 0; c < 2; ++c) {
      const int32_t i = int32_t(delay[c]);
      const float f = delay[c] - float(i);
      const double a = s.line[size_t((w + i) & mask) * 2 + size_t(c)];
      const double b = s.line[size_t((w + i + 1) & mask) * 2 + size_t(c)];
      const float wet = float(a * double(1.0f - f) + b * double(f));
      s.last[c] = ramp.current[1] * written[c] + ramp.current[2] * wet;
      out[c] = s.last[c] * ramp.current[3];
    }
    s.write = (w - 1) & mask;
    outLeft[n] = out[0];
    outRight[n] = out[1];
  }
}

}  // namespace VL::DSP
