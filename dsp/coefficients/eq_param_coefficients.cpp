#include "dsp/coefficients/eq_param_coefficients.h"

#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float flooredBandFrequency(float hz, float sampleRate) noexcept {
  if (sampleRate > 192000.0f) return hz > 50.0f ? hz : 50.0f;
  if (sampleRate > 96000.0f) return hz > 25.0f ? hz : 25.0f;
  return hz;
}

PeakBandTargets peakBandTargets(float hz, float gain, float ratio, float sampleRate) noexcept {
  PeakBandTargets t;
  const float f = flooredBandFrequency(hz, sampleRate);
  t.k = sampleRate > 0.0f ? float((double(f) * 6.2831855) * (1.0 / (2.0 * double(sampleRate)))) : 0.0f;
  const double spread = double(ratio) - 1.0 / double(ratio);
  t.d = float(spread / double(std::sqrt(gain)));
  t.g = gain;
  return t;
}

namespace {

// The roots of s^2 + 2 l s + w2: -l +/- sqrt(l^2 - w2), stored as the
// complex square root r of w2 - l^2 gives them.
RootPair quadraticRoots(float l, float w2) noexcept {
  const float a = w2 - l * l;
  const std::complex<float> r =
      a >= 0.0f ? std::complex<float>(std::sqrt(a), 0.0f) : std::complex<float>(0.0f, std::sqrt(l * l - w2));
  return {{-l - r.imag(), r.real()}, {-l + r.imag(), -r.real()}};
}

}  // namespace

PeakBandRoots peakBandRoots(float hz, float gain, float ratio) noexcept {
  const float w = 6.2831855f * hz;
  const float up = w * ratio, down = w / ratio;
  const float l = (up - down) * 0.5f / std::sqrt(gain);
  const float w2 = up * down;
  return {quadraticRoots(l, w2), quadraticRoots(gain * l, w2)};
}

float eqLevelGain(float x) noexcept { return exp2Lookup(398.63135f * x + 1000.6843f); }
float parametricBandFrequency(float x) noexcept { return exp2Lookup(597.947f * x + 1459.3156f); }
float parametricBandRatio(float x) noexcept { return exp2Lookup(58.798126f * x + 1200.9966f); }

}  // namespace VL::DSP
