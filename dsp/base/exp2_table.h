#pragma once

// The program-wide exponential table: 2401 entries k = 0..2400, each a pair
// (value, slope) of floats, value(k) = 2^(k/60 - 20) and slope(k) =
// value(k + 1) - value(k) (0 for the last). exp2Lookup interpolates it:
// 60 index steps per octave, from 2^-20 at index 0 to 2^20 at index 2400.
//
// Index forms (single precision):
//   frequency of MIDI note n in Hz:  1381.8816 + 5 n     (note 69: 440 Hz)
//   linear gain of d decibels:       1200 + 9.965784 d   (0 dB: 1)
//
// The table is filled once, before its first use (at the latest while the
// module loads), and is read-only afterwards; lookups never allocate, lock
// or throw, so they serve setters on the audio thread.

#include <cstdint>

namespace VL::DSP {

struct Exp2Table {
  static constexpr int32_t kLastIndex = 2400;

  struct Entry {
    float value;
    float slope;
  };
  Entry entries[kLastIndex + 1];
};

// The filled table.
const Exp2Table& exp2Table() noexcept;

// 2^(x/60 - 20) by linear interpolation at the integer part of x: 0 below
// index 0 (x <= -1, and for a NaN), value(2400) = 2^20 at and above 2400; an
// x between -1 and 0 extrapolates from entry 0.
inline float exp2Lookup(float x) noexcept {
  const Exp2Table& table = exp2Table();
  if (x >= float(Exp2Table::kLastIndex)) return table.entries[Exp2Table::kLastIndex].value;
  if (!(x > -1.0f)) return 0.0f;
  const int32_t i = int32_t(x);
  const Exp2Table::Entry& e = table.entries[i];
  return e.value + (x - float(i)) * e.slope;
}

// Index of the linear gain of `db` decibels.
inline float decibelIndex(float db) noexcept { return 1200.0f + 9.965784f * db; }
// Index of the frequency of MIDI note `note`.
inline float noteIndex(float note) noexcept { return 1381.8816f + 5.0f * note; }

}  // namespace VL::DSP
