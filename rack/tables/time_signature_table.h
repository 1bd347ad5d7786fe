#pragma once

// The metronome's time signatures: a program-wide constant table of 29
// rows, built before any component exists and never changed.

#include <array>
#include <cstdint>
#include <string>

namespace VL::ORA {

struct TimeSignature {
  // The text shown to the user, for example "7/8 (3+4)".
  std::string name;
  // Ticks per bar (the numerator).
  int32_t upper = 4;
  // Note value of one tick (the denominator): 4 or 8, 1 for "none".
  int32_t under = 4;
  // Ticks per beat of the tempo.
  float multiple = 1.0f;
  // Bit i set: tick i plays the first click, clear: the second.
  uint32_t clickMask = 1;
  // Bit i set: tick i sounds; all bits set lets every tick sound.
  uint32_t silenceMask = 0xFFFFFFFFu;

  // Equal in multiple, upper, under and both masks; the name takes no part.
  bool sameSignature(const TimeSignature& other) const {
    return multiple == other.multiple && upper == other.upper && under == other.under && clickMask == other.clickMask &&
           silenceMask == other.silenceMask;
  }
};

constexpr size_t kTimeSignatureCount = 29;

// The rows in index order.
const std::array<TimeSignature, kTimeSignatureCount>& timeSignatureTable();

// The signature every new metronome starts with ("4/4", equal to row 3).
const TimeSignature& defaultTimeSignature();

// Index of the first row equal to the record (sameSignature), or -1.
int32_t findTimeSignature(const TimeSignature& record);
// Index of the first row with this numerator and denominator, or -1.
int32_t findTimeSignature(int32_t upper, int32_t under);
// The panel's lookup: the first equal row, 0 when none matches (which is
// also the answer for row 0, "none").
int32_t findTimeSignatureRow(const TimeSignature& record);

}  // namespace VL::ORA
