#pragma once

// The configurable wah's state-variable section, one frame:
//   h = (x - band) k - low; band += f h; low += f band + 1e-12;
//   m1 = band + wHigh (h - band); m2 = low + wBand (m1 - low);
//   y = wet m2 + dry x.
// So a blend weight of 0 gives the low-pass alone; the tiny constant keeps
// the low state off denormals on silence. Inline.

namespace VL::DSP {

struct WahSectionState {
  float band = 0.0f, low = 0.0f;

  void reset() noexcept { band = low = 0.0f; }
  // c: (f, k, wHigh, wBand, dry, wet).
  float run(float x, const float* c) noexcept {
    const float h = (x - band) * c[1] - low;
    band += c[0] * h;
    low += c[0] * band + 1e-12f;
    const float m1 = band + c[2] * (h - band);
    const float m2 = low + c[3] * (m1 - low);
    return c[5] * m2 + c[4] * x;
  }
};

}  // namespace VL::DSP
