#pragma once

// The tone equaliser per channel: a one-pole low-pass of the input scaled
// by the low gain, plus the high-pass of the input scaled by the high gain
// (the scaled input less a one-pole low-pass state, taken before the state
// moves), plus the direct path:
//   ga = gl x - a; a += cl ga;  gb = gh x - b; b += ch gb;
//   out = gb + a + direct x.
// Inline.

namespace VL::DSP {

struct ToneSplitState {
  float a = 0.0f, b = 0.0f;

  void reset() noexcept { a = b = 0.0f; }
  // r: (low gain, high gain, low coefficient, high coefficient).
  float run(float x, const float* r, float direct) noexcept {
    a += r[2] * (r[0] * x - a);
    const float gb = r[1] * x - b;
    b += r[3] * gb;
    return gb + a + direct * x;
  }
};

}  // namespace VL::DSP
