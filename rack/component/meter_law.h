#pragma once

// The law by which component panels show a level meter: every channel's
// level, as the component's DSP holds it, is shown as its square root
// limited to 1. Pure; callable from any thread.

#include <algorithm>
#include <cmath>

namespace VL::ORA::COMP {

// min(sqrt(level), 1): 0.25 shows as 0.5, 1 and more as 1. A level that is
// not a number, or below 0 (no level the DSP produces), shows as 0 rather
// than a NaN the meter would draw as garbage.
inline float meterDisplayValue(float level) noexcept {
  if (!(level > 0.0f)) return 0.0f;
  return std::min(std::sqrt(level), 1.0f);
}

}  // namespace VL::ORA::COMP
