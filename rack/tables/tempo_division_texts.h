#pragma once

// The texts of tempo-synchronised steps of effect parameters: the loop
// length of the Dirazodeza, the pattern and style of the Beat Slicer, the
// synced time of the Decklane Delay and the synced rate of the Gater. A
// parameter's normalised value v picks an entry by stepTextIndex: v times
// the last index, rounded to the nearest integer (halves to even) and kept
// inside the list. Program-wide constants, read without locks.

#include <cstddef>
#include <cstdint>

namespace VL::ORA {

struct StepTexts {
  const char* const* entries;
  size_t count;

  // The entry of normalised value v (NaN and values below 0 give the first).
  const char* at(float v) const noexcept;
  // The index of normalised value v: rint(v x (count - 1)) within the list.
  int32_t indexOf(float v) const noexcept;
};

// "4/4", "3/4", "2/4", "3/8", "1/4", "3/16", "2/16", "1/16", "1/32".
const StepTexts& beatLengthTexts();
// "P1" to "P5".
const StepTexts& slicerPatternTexts();
// "S1" to "S5".
const StepTexts& slicerStyleTexts();
// "4/4", "3/8", "1/4", "3/16", "1/8", "1/16", "1/32".
const StepTexts& syncedDelayTimeTexts();
// "OFF", "1/4", "1/8", "1/16", "1/32".
const StepTexts& syncedGateRateTexts();

}  // namespace VL::ORA
