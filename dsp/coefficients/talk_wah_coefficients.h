#pragma once

// The talk wah's laws: the four vowels' formant notes and the Mouth morph
// through them, the Size shift, the formant levels and the coefficient of
// a formant section. Pure functions; no state.

#include <algorithm>

#include "dsp/base/exp2_table.h"

namespace VL::DSP::talk {

// Four vowels of three formants, MIDI notes (about 170/821/2045 Hz,
// 652/1161/2296 Hz, 719/1750/2404 Hz and 170/2205/3209 Hz).
inline constexpr float kVowels[4][3] = {
    {52.5f, 79.8f, 95.6f}, {75.8f, 85.8f, 97.6f}, {77.5f, 92.9f, 98.4f}, {52.5f, 96.9f, 103.4f}};

// The formant notes at Mouth `v` (0..1): linear in semitones between the
// vowels at 0, 1/3, 2/3 and 1, so 1/3 and 2/3 give vowels 1 and 2 exactly.
inline void vowelNotes(float v, float (&notes)[3]) noexcept {
  int from = 0;
  if (v >= 0.666666f)
    from = 2;
  else if (v >= 0.333333f)
    from = 1;
  const float t = std::clamp(3.0f * v - float(from), 0.0f, 1.0f);
  for (int k = 0; k < 3; ++k) {
    const float a = kVowels[from][k];
    notes[k] = a + t * (kVowels[from + 1][k] - a);
  }
}

// The Size shift in semitones: -10 .. +10, none at 0.5.
inline float sizeShift(float v) noexcept { return 20.0f * v - 10.0f; }

// The section coefficient of MIDI note `note`: 0 or above, and at most 1
// so that a formant above the rate's reach cannot make the section grow.
inline float formantCoefficient(float note, float omegaScale) noexcept {
  const float c = exp2Lookup(note * 5.0f + 1381.8816f) * omegaScale;
  if (!(c > 0.0f)) return 0.0f;
  return std::min(c, 1.0f);
}

// The linear gain of `db` decibels on the table.
inline float gain(float db) noexcept { return exp2Lookup(db * 9.965784f + 1200.0f); }

// The treble tilt's scale: -15 dB on the table.
inline float trebleScale() noexcept { return exp2Lookup(1050.5131836f); }

}  // namespace VL::DSP::talk
