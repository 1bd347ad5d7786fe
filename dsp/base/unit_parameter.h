#pragma once

// The normalised parameter values (0..1) that the models' setters take from
// the host, the rack's automation and presets. Outside input: a value that is
// not a number is refused and the setter keeps what it had; anything else is
// kept within 0..1 (so +-infinity becomes 1 or 0).

#include <algorithm>
#include <cmath>

namespace VL::DSP {

// `value` within 0..1, or `previous` when `value` is not a number.
inline float unitParameter(float value, float previous) noexcept {
  if (std::isnan(value)) return previous;
  return std::clamp(value, 0.0f, 1.0f);
}

// The setters' form: `value` kept within 0..1 in place; false (and `value`
// not changed) when it is not a number, so the setter keeps what it had.
inline bool clampUnit(float& value) noexcept {
  if (std::isnan(value)) return false;
  value = std::clamp(value, 0.0f, 1.0f);
  return true;
}

// A sample rate or block rate usable as a divisor: positive and finite, else
// `fallback`.
inline float usableRate(float rate, float fallback = 1.0f) noexcept {
  return (rate > 0.0f && std::isfinite(rate)) ? rate : fallback;
}

}  // namespace VL::DSP
