#pragma once

#include <algorithm>
#include <cmath>

namespace velorine_control_suite {

// Real-valued properties of the control library change, and signal, only
// when old a and new b satisfy |a - b| x 10^12 > min(|a|, |b|): equal within
// a relative 10^-12. A value compared with 0 is therefore equal only when it
// is exactly 0. A NaN never differs from anything, so writing NaN changes
// nothing and a stored value never becomes NaN.
inline bool realsDiffer(double a, double b) { return std::abs(a - b) * 1e12 > std::min(std::abs(a), std::abs(b)); }

// Magnitudes at or below this count as zero (step sizes, extents, deltas).
constexpr double kNegligible = 1e-12;

}  // namespace velorine_control_suite
