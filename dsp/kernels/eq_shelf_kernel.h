#pragma once

// The shelving equaliser's section per channel:
//   y = x + s1, s1 = a1 y + b1 x + s2, s2 = a2 y + b2 x,
//   out = (y gain - x) fade + x,
// the section (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2). Inline.

namespace VL::DSP {

struct ShelfSectionState {
  float s1 = 0.0f, s2 = 0.0f;

  void reset() noexcept { s1 = s2 = 0.0f; }
  // c: (a1, a2, b1, b2).
  float run(float x, const float* c, float gain, float fade) noexcept {
    const float y = x + s1;
    s1 = c[0] * y + c[2] * x + s2;
    s2 = c[1] * y + c[3] * x;
    return (y * gain - x) * fade + x;
  }
};

}  // namespace VL::DSP
