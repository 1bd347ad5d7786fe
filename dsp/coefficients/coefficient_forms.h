#pragma once

// Forms every model's coefficient functions share: the knob input check,
// the sample-rate fields of a model's internal rate and the one-pole
// coefficient. Pure inline functions; nothing here allocates, locks or
// throws, so setters may use them on the audio thread.

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

// A knob value as a setter takes it (unitParameter): 0..1, so an
// out-of-range value is clamped (the infinities to the nearest end). Not a
// number: false, and the setter keeps what it had and returns early.
inline bool knobInput(float value, float& knob) noexcept {
  if (std::isnan(value)) return false;
  knob = unitParameter(value, knob);
  return true;
}

// The same for a setter that skips a value equal to the stored one (a
// circuit filter it would mark stale): false for a NaN or an unchanged
// value, else the stored value takes the knob value.
inline bool changedKnob(float value, float& stored) noexcept {
  float knob = stored;
  if (!knobInput(value, knob)) return false;
  if (!(knob < stored) && !(knob > stored)) return false;
  stored = knob;
  return true;
}

// The lowest host rate a model runs at: below it (no audio rate) the
// models' per-sample steps leave their ranges (a supply charging more than
// its gap in one sample, an oscillator phase moving more than its span), so
// such a rate counts as none.
inline constexpr float kMinimumHostRate = 1000.0f;

// The sample-rate fields of a model running `factor` times oversampled at a
// host rate: the kernel's rate, its period and the one-pole scale
// 6.283 x period (the float 6.283, not 2 pi). All 0 for a host rate below
// kMinimumHostRate or not finite, so every coefficient formed from them is 0
// rather than infinite or unstable (the model then rests).
struct InternalRate {
  float rate = 0.0f;
  float period = 0.0f;
  float omegaScale = 0.0f;
};

// The one-pole scale's constant: the float 6.283 of most models, or 2 pi
// (6.283185307179586 x period in double precision, rounded to float) of the
// high-gain heads whose corners were tuned with it.
enum class OmegaForm { kFloat6283, kTwoPi };

inline InternalRate internalRate(float hostRate, int factor, OmegaForm form = OmegaForm::kFloat6283) noexcept {
  InternalRate r;
  const float rate = hostRate * float(factor);
  if (!(hostRate >= kMinimumHostRate) || !(rate > 0.0f) || !std::isfinite(rate)) return r;
  r.rate = rate;
  r.period = 1.0f / rate;
  r.omegaScale = form == OmegaForm::kTwoPi ? float(6.283185307179586 * double(r.period)) : 6.283f * r.period;
  return r;
}

// Coefficient of the one-pole low-pass y += c (x - y) for a corner of `hz`:
// min(1, hz x omegaScale), so corners near and above the kernel's Nyquist
// frequency give a plain copy.
inline float onePole(float hz, float omegaScale) noexcept { return std::min(1.0f, hz * omegaScale); }

}  // namespace VL::DSP
