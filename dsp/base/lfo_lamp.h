#pragma once

// The LFO lamp the modulation effects share: it shows which half of its
// cycle an LFO is in, bright (1) in the upper half and dark (0) in the
// lower one. Above 1 Hz the swing shrinks by the rate, so a fast LFO
// flickers around 0.65 instead of strobing. `value` is the LFO's signed
// position (phase, direction or a phase against a threshold), `rateHz` its
// rate. An LFO that does not run shows 0. NaN input counts as the lower half
// and a rate that is not finite as a slow one.

namespace VL::DSP {

inline float lfoLamp(bool running, double value, double rateHz) noexcept {
  if (!running) return 0.0f;
  double b = value > 0.0 ? 0.35 : -0.65;
  if (rateHz > 1.0 && rateHz < 1e30) b /= rateHz;
  return float(b + 0.65);
}

}  // namespace VL::DSP
