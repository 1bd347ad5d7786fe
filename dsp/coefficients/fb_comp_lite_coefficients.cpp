#include "dsp/coefficients/fb_comp_lite_coefficients.h"

#include <cmath>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

float fbCompLiteInputGain(float v) noexcept { return float(std::pow(10.0, 2.0 * double(v))); }

float fbCompLiteOutputGain(float v) noexcept {
  const double d = double(v) - 0.5;
  return float(std::pow(10.0, d >= 0.0 ? d * 0.6 : d * 2.4));
}

FBCompLiteCoefficients fbCompLiteCoefficients(float sampleRate) noexcept {
  const double fs = double(usableRate(sampleRate));
  FBCompLiteCoefficients c;
  c.sampleRate = float(fs);
  c.releaseOne = 1.0 - std::exp(-0.5 / (0.0759 * fs));
  c.releaseTwo = 1.0 - std::exp(-0.5 / (0.484 * fs));
  const double r = 251327.4 * 10000.0 / fs;
  c.smoothB = float(r / (r + 20000.0));
  c.smoothA = float((r - 20000.0) / (r + 20000.0));
  const double u = std::tan(31.415926 / fs);
  c.highB0 = float(1.0 / (1.0 + u));
  c.highB1 = -c.highB0;
  c.highA1 = float((u - 1.0) / (u + 1.0));
  return c;
}

float fbCompLiteGainMeter(float gain) noexcept {
  if (!(gain > 0.0f)) return 1.0f;
  const float l = 20.0f * std::log10(gain);
  if (l > -1.0f) return 0.0f;
  if (l > -6.0f) return -0.1f * (l + 1.0f);
  if (l > -30.0f) return 0.5f - 0.01736111f * (l + 6.0f);
  if (l > -40.0f) return 0.5f - 0.008333334f * (l + 30.0f) + 0.41666666f;
  return 1.0f;
}

}  // namespace VL::DSP
