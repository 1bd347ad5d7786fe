#pragma once

// The "Dadeza Dedi" phaser's per-sample loop. Per channel: the input gain
// (ramp lanes 4-5), a 16.4 kHz one-pole input section, then the wet chain:
// a first allpass stage, a coupling stage (an allpass-like section that
// lifts the highs a little), `stages` further first-order allpass stages
// and a one-sample feedback from the chain's end (lane 2) into the stage
// after the coupling. The sweep is the LFO's triangle |phase| (the right
// side offset by Rotate) scaled by lanes 6-7 around the sweep base, smoothed
// by a 3.6 Hz one-pole; it is a control voltage whose distance from the
// pivot sets the stages' corner exponentially (octaves per unit below).
// Lanes 0 and 1 mix the input section's output and the chain's output; lane
// 3 crossfades from the (gained) input to that mix, so lane 3 = 0 with
// lanes 4-5 = 1 passes the input exactly.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

struct PhaserMxrKernelState {
  static constexpr int32_t kMaxStages = 6;  // stages after the coupling (8 notches)
  static constexpr float kPivot = 3.1929f;  // sweep voltage of the pivot corner
  static constexpr float kPivotHz = 800.0f;
  static constexpr float kOctavesPerUnit = 16.0f;
  static constexpr float kCouplingA = 1.2030238f;
  static constexpr float kCouplingB = 0.20302376f;

  int32_t stages = 2;
  float rightOffset = 0.0f;  // Rotate: the right side's phase offset
  float sweepBase[2] = {};   // centre - depth
  float pivotOmega = 0.0f;   // pi x kPivotHz / fs
  float inGain = 0.0f;       // 16.4 kHz input section
  float inPole = 0.0f;
  float sweepGain = 0.0f;  // 3.6 Hz sweep smoothing
  float sweepPole = 0.0f;
  float inState[2] = {};
  float sweepState[2] = {};
  float sweep[2] = {};     // the smoothed sweep voltage
  float first[2] = {};     // first stage state
  float coupling[2] = {};  // coupling state
  float stage[2][kMaxStages] = {};
  float feedback[2] = {};
};

// The stage coefficient of a sweep voltage: the bilinear first-order
// allpass (t - 1) / (t + 1), t = tan(pi f / fs), f the pivot corner moved
// by kOctavesPerUnit octaves per unit of voltage; f is kept below about
// 0.45 fs.
inline float phaserMxrCoefficient(float voltage, float pivotOmega) noexcept {
  float w = pivotOmega * std::exp2(PhaserMxrKernelState::kOctavesPerUnit * (voltage - PhaserMxrKernelState::kPivot));
  w = w < 1.4f ? w : 1.4f;
  const float t = std::tan(w);
  return (t - 1.0f) / (t + 1.0f);
}

inline void processPhaserMxr(ParameterRamp<8>& ramp, LFOHelper& lfo, PhaserMxrKernelState& s, const float* inLeft,
                             const float* inRight, float* outLeft, float* outRight, int32_t frames) noexcept {
  const int32_t n =
      s.stages < 0 ? 0 : (s.stages > PhaserMxrKernelState::kMaxStages ? PhaserMxrKernelState::kMaxStages : s.stages);
  for (int32_t i = 0; i < frames; ++i) {
    ramp.addIncrements();
    lfo.advance();
    const float* p = ramp.current;
    double phase[2] = {lfo.value(), 0.0};
    phase[1] = phase[0] + double(s.rightOffset);
    while (phase[1] >= 1.0) phase[1] -= 2.0;
    const float x[2] = {inLeft[i], inRight[i]};
    float y[2];
    for (int c = 0; c < 2; ++c) {
      const float u = p[4 + c] * x[c];
      const float sweepIn = p[6 + c] * float(phase[c] < 0.0 ? -phase[c] : phase[c]) + s.sweepBase[c];
      const float v = s.inGain * u + s.inState[c];
      s.inState[c] = s.inGain * u + s.inPole * v;
      const float vs = s.sweepGain * sweepIn + s.sweepState[c];
      s.sweepState[c] = s.sweepGain * sweepIn + s.sweepPole * vs;
      s.sweep[c] = vs;
      const float k = phaserMxrCoefficient(vs, s.pivotOmega);
      const float y0 = k * v + s.first[c];
      s.first[c] = v - k * y0;
      const float d1 = PhaserMxrKernelState::kCouplingA * k - PhaserMxrKernelState::kCouplingB;
      const float d2 = -PhaserMxrKernelState::kCouplingB * k + PhaserMxrKernelState::kCouplingA;
      const float t = s.coupling[c] + d1 * y0;
      s.coupling[c] = d2 * y0 - k * t;
      float chain = t + s.feedback[c];
      for (int32_t j = 0; j < n; ++j) {
        const float yk = k * chain + s.stage[c][j];
        s.stage[c][j] = chain - k * yk;
        chain = yk;
      }
      // 1e-18 keeps the loop off denormals in silence.
      s.feedback[c] = p[2] * chain + 1e-18f;
      const float out = p[0] * v + p[1] * chain;
      y[c] = u + (out - u) * p[3];
    }
    outLeft[i] = y[0];
    outRight[i] = y[1];
  }
}

}  // namespace VL::DSP
