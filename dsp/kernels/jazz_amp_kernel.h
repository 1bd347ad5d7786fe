#pragma once

// The "Zidi Duz" tone network at the host rate: the mono sum is high-passed,
// split into a treble and a mid high-pass path, a low-passed bass path and a
// direct mid share; their sum, low-passed, comes back one frame later with
// a bright high-pass share, then runs through the speaker-load bank
// (dsp/kernels/speaker_load_kernel.h; without a load it passes the signal).
// Ramp lanes: 0 treble gain, 1 mid gain, 2 bass gain, 3 bright gain, 4 the
// processing fade; 5 to 7 unused. With the fade at 0 the output is the
// mono sum.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

struct JazzAmpKernelState {
  // One-pole coefficients: input high-pass, tone-sum low-pass, treble and
  // mid high-passes, bright high-pass; the bass low-pass from the tone
  // stack.
  float inputCoef = 1.0f, sumCoef = 1.0f, trebleCoef = 1.0f, midCoef = 1.0f, brightCoef = 1.0f;
  float bassCoef = 1.0f;
  float input = 0.0f, sumLow = 0.0f, treble = 0.0f, mid = 0.0f, bright = 0.0f, bass = 0.0f;
  float toneSum = 0.0f;           // A, held for the next frame
  float outputGain = 0.3548134f;  // -9 dB
  float loadFactor = 1.0f;        // the bank's output factor
  SpeakerLoadBank load;
};

// One frame of the network on the mono value x; returns the amplifier's
// output (before any vibrato/chorus).
inline float jazzAmpFrame(const float* lane, JazzAmpKernelState& s, float x) noexcept {
  const float h = x - s.input;
  s.input += h * s.inputCoef;
  s.sumLow += (s.toneSum - s.sumLow) * s.sumCoef;
  const float low = s.sumLow;
  const float p0 = h * lane[0] - s.treble;
  s.treble += p0 * s.trebleCoef;
  const float p1 = h * lane[1] - s.mid;
  s.mid += p1 * s.midCoef;
  const float p3 = low * lane[3] - s.bright;
  s.bright += p3 * s.brightCoef;
  s.bass += (h * lane[2] - s.bass) * s.bassCoef;
  s.toneSum = p0 + p1 + s.bass + 3.3113f * h * lane[1];
  const float u = low + p3;
  const float sum = s.load.step(u) * s.loadFactor;
  return x + (sum * s.outputGain - x) * lane[4];
}

// The block: the mean of the two inputs through the network into both
// outputs (in place is fine).
inline void processJazzAmp(ParameterRamp<8>& ramp, JazzAmpKernelState& s, const float* inLeft, const float* inRight,
                           float* outLeft, float* outRight, int32_t frames) noexcept {
  for (int32_t f = 0; f < frames; ++f) {
    ramp.addIncrements();
    const float m = jazzAmpFrame(ramp.current, s, 0.5f * (inLeft[f] + inRight[f]));
    outLeft[f] = m;
    outRight[f] = m;
  }
}

}  // namespace VL::DSP
