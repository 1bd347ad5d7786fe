#pragma once

// The "Zid Iva" circuit wah's sections, one frame. A first-order high-pass
// at the fixed pole, a fixed broad band-pass there and the pedal-swept
// band-pass; each band-pass is the bilinear image of w s / (q s^2 + w s +
// q w^2) (peak gain 1). The signal reaches the fixed band one frame and
// the swept band two frames after it enters. Inline.

namespace VL::DSP {

struct OraBabySections {
  // Per band-pass: numerator c0, normaliser r, feedback c1 and c2, inputs
  // u, u', u'' and outputs y', y''.
  struct Band {
    float c0 = 0.0f, r = 0.0f, c1 = 0.0f, c2 = 0.0f;
    float u = 0.0f, u1 = 0.0f, u2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    float run() noexcept {
      const float y = ((u - u2) * c0 + y1 * c1 + y2 * c2) * r;
      u2 = u1;
      u1 = u;
      y2 = y1;
      y1 = y;
      return y;
    }
    void clear() noexcept { u = u1 = u2 = y1 = y2 = 0.0f; }
  };
  float hpC0 = 0.0f, hpC1 = 0.0f, hpX1 = 0.0f, hpY1 = 0.0f;
  Band fixed, swept;

  void reset() noexcept {
    hpX1 = hpY1 = 0.0f;
    fixed.clear();
    swept.clear();
  }
  // The band-pass at w with quality q under bilinear constant k.
  static void design(Band& b, float k, float w, float q) noexcept {
    const float kk = k * k, ww = w * w;
    b.c0 = w * k;
    b.c1 = 2.0f * q * (kk - ww);
    b.c2 = w * k - q * (kk + ww);
    const float a0 = w * k + q * (kk + ww);
    b.r = a0 != 0.0f ? 1.0f / a0 : 0.0f;
  }
  // c: (high-pass blend, direct level, band blend, resonance level, ...).
  float run(float x, const float* c) noexcept {
    const float y0 = (x - hpX1) * hpC0 + hpY1 * hpC1;
    hpX1 = x;
    hpY1 = y0;
    const float y2 = fixed.run();
    const float y3 = swept.run();
    const float o = c[1] * swept.u1 + c[3] * y3;
    swept.u = fixed.u1 + c[2] * y2;
    fixed.u = x + c[0] * y0;
    return o;
  }
};

}  // namespace VL::DSP
