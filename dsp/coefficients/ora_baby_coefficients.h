#pragma once

// The "Zid Iva" circuit wah's pedal laws: what one pedal position x
// (0..1, d = x^2) gives each ramp lane, and the bilinear constant of its
// fixed pole. Pure functions; no state.

#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP::oraBaby {

// The fixed broad band and high-pass corner: 21536.875 rad/s (3427.7 Hz).
constexpr float kFixedPole = 21536.875f;

// K = w / tan(w / (2 rate)); 0 for a rate at which the pole does not fit.
inline float bilinearConstant(float rate) noexcept {
  const double h = double(kFixedPole) * 0.5 / double(rate);
  if (!(h > 0.0) || h >= 1.5707963) return 0.0f;
  return float(double(kFixedPole) * std::cos(h) / std::sin(h));
}

// The swept resonance: 461.6 Hz at x = 0 to 2217.5 Hz at x = 1 (rad/s).
inline float pedalOmega(float x) noexcept { return 6.2831855f * exp2Lookup(135.84999f * x + 1731.0316f); }
// Its quality, 1 / (0.21074 x + 0.10227).
inline float resonanceQ(float x) noexcept { return 1.0f / (0.21074f * x + 0.10227f); }
// The high-pass share that feeds the fixed band.
inline float highPassBlend(float x) noexcept { return 9.2921f * x * x - 0.2921f; }
// The direct level, 0.23182878 - 0.09782371 (x - 1)^4.
inline float directLevel(float x) noexcept {
  const float e = (x - 1.0f) * (x - 1.0f);
  return 0.23182878f - 2.0f * 0.048911855f * e * e;
}
// The fixed band's share: the gain of -16.92 - 15.41 x^2 dB, minus 1.
inline float bandBlend(float x) noexcept { return exp2Lookup(1031.393f - 153.6096f * x * x) - 1.0f; }
// The resonance's level, 5.970372 + 5.883 x^4.
inline float resonanceLevel(float x) noexcept {
  const float d = x * x;
  return 2.0f * 2.9415f * d * d + 5.970372f;
}
// The fixed band's quality: 0.7545 x the gain of -6.28 - 15.41 x^2 dB.
inline float fixedBandQ(float x) noexcept { return 0.7545f * exp2Lookup(1137.4288f - 153.6096f * x * x); }

}  // namespace VL::DSP::oraBaby
