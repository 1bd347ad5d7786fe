#pragma once

// The "Vere Zov" circuit wah's laws: the pedal's centre frequency,
// quality, peak term and treble-shelf corner, and the fixed terms of its
// sections at a sample rate. Pure functions; no state.

#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP::wahMcCoy {

// The bilinear constant that maps angular frequency w exactly at `rate`:
// w / tan(w / (2 rate)); 0 when w does not fit below the Nyquist limit.
inline float prewarp(double w, float rate) noexcept {
  const double h = w * 0.5 / double(rate);
  if (!(h > 0.0) || h >= 1.5707963) return 0.0f;
  return float(w / std::tan(h));
}

// The peak term's warp point (830.6 Hz) and the treble shelf's (9956 Hz).
constexpr double kPeakWarp = 5218.8726;
constexpr double kShelfWarp = 62555.793;
constexpr float kShelfScale = 1.598573e-5f;  // 1 / kShelfWarp
// The input shelf: pole 207.65 Hz, zero 402.57 Hz (+5.75 dB in the bass).
constexpr double kShelfPole = 1304.7181;
constexpr double kShelfZero = 2529.3953;

// Centre angular frequency: 434 Hz at x = 0 rising to 2263 Hz at x = 1.
inline float centreOmega(float x) noexcept { return 6.2831855f * exp2Lookup(142.95f * x * x + 1725.6816f); }
// Quality, a quartic in x.
inline float quality(float x) noexcept { return (((16.553f * x - 26.426f) * x + 7.0731f) * x - 2.3922f) * x + 9.3394f; }
// Peak gain times the peak warp's bilinear constant t.
inline float peakTerm(float x, float t) noexcept {
  if (x > 0.83f) return t * (14.813285f * x - 3.3976517f);
  return t * ((5.1714f * x + 0.19084f) * x + 5.1764f);
}
// Treble-shelf corner: the table's top, 2^20, below about x = 0.25 (the
// index passes the table's end), 17218 Hz at x = 1 (rad/s).
inline float shelfOmega(float x) noexcept { return 6.2831855f * exp2Lookup(1136.6698f - 474.25275f * x + 1381.8816f); }

}  // namespace VL::DSP::wahMcCoy
