#pragma once

// The talk wah's filter bank, one frame: a treble tilt
//   u = tiltGain (x - e); e = tiltSwitch x
// (tiltSwitch 0: u = tiltGain x; 1: a scaled first difference), then three
// state-variable formant sections k = 0, 1, 2 of fixed damping q_k
//   band_k += f_k (q_k (u - band_k) - low_k); low_k += f_k band_k
// whose band outputs are summed by their gains, plus the input times the
// dry gain. Inline.

namespace VL::DSP {

struct TalkWahBankState {
  static constexpr float kDamping[3] = {0.14f, 0.08f, 0.04f};
  float tilt = 0.0f;
  float band[3] = {0.0f, 0.0f, 0.0f};
  float low[3] = {0.0f, 0.0f, 0.0f};

  void reset() noexcept { *this = TalkWahBankState{}; }
  // c: (f0, f1, f2, tiltGain, g0, g1, g2, tiltSwitch, dry).
  float run(float x, const float* c) noexcept {
    const float u = c[3] * (x - tilt);
    tilt = c[7] * x;
    for (int k = 0; k < 3; ++k) {
      band[k] += c[k] * (kDamping[k] * (u - band[k]) - low[k]);
      low[k] += c[k] * band[k];
    }
    return c[4] * band[0] + (c[5] * band[1] + c[6] * band[2]) + c[8] * x;
  }
};

}  // namespace VL::DSP
