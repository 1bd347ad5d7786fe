#pragma once

// The "Voduzi Vevove" phaser's per-sample loop. The LFO phase, offset by
// -+ lane 3 for left and right (Rotate), gives a rounded sweep
// 4 p (1 - |p|) in [-1, 1]; the corner is lane 0 (the geometric centre of
// the sweep range, Hz) times 2^(5 x lane 1 x sweep), so it runs between the
// range's two ends. Per channel the input passes the colour section, then
// the network's sections, each discretised at the corner (prewarped,
// M = tan(pi f / fs) from its series up to the fifth power) as the bilinear
// image of (1 - p)^2 / (c0 p^2 - c1 p + c2), p = s / corner, in
// state-variable form (dsp/coefficients/ora_phaser_bt_coefficients.h); the result,
// scaled by the network gain, is the wet signal. Lane 2 crossfades from the
// input to it, so lane 2 = 0 passes the input exactly. States are doubles.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"
#include "dsp/coefficients/ora_phaser_bt_coefficients.h"

namespace VL::DSP {

struct OraPhaserBtKernelState {
  PhaserBtNetwork net;
  float piOverRate = 0.0f;   // pi / fs
  float maxOmega = 1.4f;     // the corner stays below about 0.45 fs
  double colour[2][2] = {};  // colour section states per channel
  double section[2][PhaserBtNetwork::kMaxSections][2] = {};
};

// The warped corner: g (g^2 (g^2 2/15 + 1/3) + 1) of g = pi f / fs, never
// negative.
inline float phaserBtWarp(float g) noexcept {
  g = g < 0.0f ? -g : g;
  const float g2 = g * g;
  return g * (g2 * (g2 * (2.0f / 15.0f) + (1.0f / 3.0f)) + 1.0f);
}

inline void processOraPhaserBt(ParameterRamp<4>& ramp, LFOHelper& lfo, OraPhaserBtKernelState& s, const float* inLeft,
                               const float* inRight, float* outLeft, float* outRight, int32_t frames) noexcept {
  const PhaserBtNetwork& net = s.net;
  const int32_t n = net.sections < 1
                        ? 1
                        : (net.sections > PhaserBtNetwork::kMaxSections ? PhaserBtNetwork::kMaxSections : net.sections);
  for (int32_t i = 0; i < frames; ++i) {
    ramp.addIncrements();
    lfo.advance();
    const float* p = ramp.current;
    const double b = lfo.value();
    double phase[2] = {b - double(p[3]), b + double(p[3])};
    const float x[2] = {inLeft[i], inRight[i]};
    float y[2];
    for (int c = 0; c < 2; ++c) {
      double ph = phase[c];
      while (ph >= 1.0) ph -= 2.0;
      while (ph < -1.0) ph += 2.0;
      const float sweep = float(4.0 * ph * (1.0 - (ph < 0.0 ? -ph : ph)));
      float g = p[0] * std::exp2(5.0f * p[1] * sweep) * s.piOverRate;
      g = g < s.maxOmega ? g : s.maxOmega;
      const double m = double(phaserBtWarp(g));
      // Colour section.
      double v = net.colourB[0] * x[c] + s.colour[c][0];
      s.colour[c][0] = net.colourB[1] * x[c] + net.colourA[0] * v + s.colour[c][1];
      s.colour[c][1] = net.colourB[2] * x[c] + net.colourA[1] * v;
      // Network sections, each a state-variable filter at m x its ratio.
      for (int32_t j = 0; j < n; ++j) {
        const double r = net.ratio[j];
        const double g = m * r;
        const double a1 = 1.0 / (1.0 + g * (g + net.damping[j]));
        const double a2 = g * a1;
        const double a3 = g * a2;
        double* st = s.section[c][j];
        const double v3 = v - st[1];
        const double band = a1 * st[0] + a2 * v3;
        const double low = st[1] + a2 * st[0] + a3 * v3;
        st[0] = 2.0 * band - st[0] + 1e-18;
        st[1] = 2.0 * low - st[1];
        const double high = v - net.damping[j] * band - low;
        v = (low - 2.0 * r * band + r * r * high) * net.scale[j];
      }
      const float wet = float(v) * net.gain;
      y[c] = x[c] + (wet - x[c]) * p[2];
    }
    outLeft[i] = y[0];
    outRight[i] = y[1];
  }
}

}  // namespace VL::DSP
