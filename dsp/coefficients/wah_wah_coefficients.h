#pragma once

// The configurable wah's laws: how the knobs map onto pitch, resonance and
// level ranges, the pedal curve that bends each range, and the gains of
// the dry path and of the output blend. Pure functions; no state.

#include <algorithm>

#include "dsp/base/exp2_table.h"

namespace VL::DSP::wah {

// The bent pedal position x + m (1 - 4 (x - 0.5)^2): x at both ends of the
// travel, x + m in the middle.
inline float bend(float x, float m) noexcept {
  const float d = x - 0.5f;
  return x + m * (1.0f - 4.0f * d * d);
}

// lo + bend(x, m) (hi - lo).
inline float curve(float lo, float m, float hi, float x) noexcept { return lo + bend(x, m) * (hi - lo); }

// Knob laws (0..1 in): "Freq Min" MIDI notes 50..100, "Freq Max" 70..120,
// resonance 0.6..0.95, level 0..10 dB, the middle settings -0.5..0.5 and
// the output blend 0..2 (low-pass, band-pass, high-pass).
inline float pitchMinNote(float v) noexcept { return (v + 1.0f) * 50.0f; }
inline float pitchMaxNote(float v) noexcept { return 50.0f * v + 70.0f; }
inline float resonance(float v) noexcept { return 0.35f * v + 0.6f; }
inline float levelDb(float v) noexcept { return 10.0f * v; }
inline float middle(float v) noexcept { return v - 0.5f; }
inline float filterMode(float v) noexcept { return 2.0f * v; }

// The dry level before the kernel's factor of 2: -60 dB .. 0 dB on the
// exponential table, shifted so that 0 is silent and 1 is unity.
inline float dryLevel(float v) noexcept { return (exp2Lookup(597.947f * v + 602.053f) - 0.001f) * 1.001001f; }

// The frequency coefficient of MIDI note `note`, clamped to 0..bound.
inline float frequencyCoefficient(float note, float omegaScale, float bound) noexcept {
  const float c = exp2Lookup(note * 5.0f + 1381.8816f) * omegaScale;
  if (!(c > 0.0f)) return 0.0f;
  return std::min(c, bound);
}

// The linear gain of `db` decibels on the table.
inline float levelGain(float db) noexcept { return exp2Lookup(db * 9.965784f + 1200.0f); }

// The split of the output blend: the band share min(mode, 1), the high
// share max(mode - 1, 0).
inline float bandWeight(float mode) noexcept { return std::min(mode, 1.0f); }
inline float highWeight(float mode) noexcept { return mode > 1.0f ? mode - 1.0f : 0.0f; }

}  // namespace VL::DSP::wah
