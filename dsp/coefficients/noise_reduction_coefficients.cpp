#include "dsp/coefficients/noise_reduction_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

namespace {
float onePole(float numerator, float sampleRate) noexcept { return std::min(numerator / sampleRate, 1.0f); }
}  // namespace

float noiseReductionLearntThreshold(float peak) noexcept {
  const float t = 0.09650988f * std::log(peak) + 0.8888889f;
  if (std::isnan(t)) return 0.0f;
  return std::clamp(t, 0.0f, 1.0f);
}

float noiseReductionReleaseSeconds(float release) noexcept { return exp2Lookup(1080.4106f + 239.17882f * release); }

void noiseReductionSetLevels(NoiseReductionCoefficients& c, float threshold, float hiss) noexcept {
  c.sensitivity = exp2Lookup(1997.2627f - 896.9206f * threshold);
  c.learnLevel = 1.0f / c.sensitivity;
  c.hissThreshold = (90.0f * threshold + 40.0f * hiss - 80.0f) * 0.05f;
  c.hissAmount = hiss;
}

void noiseReductionSetRelease(NoiseReductionCoefficients& c, float release, float sampleRate) noexcept {
  const float seconds = noiseReductionReleaseSeconds(release);
  c.releaseFactor = exp2Lookup(1200.0f - 934.29224f / (seconds * usableRate(sampleRate)));
  c.releaseLog2 = noiseReductionFastLog2(c.releaseFactor);
}

void noiseReductionSetRate(NoiseReductionCoefficients& c, float sampleRate) noexcept {
  const float fs = usableRate(sampleRate);
  c.detectorCoef = onePole(1960.35f, fs);
  c.hissBandCoef = onePole(12566.4f, fs);
  c.cornerFactor = 6.28319f / fs;
  c.hissHoldDecay = noiseReductionFastExp2(-3.2059968f / fs);
}

NoiseReductionCoefficients noiseReductionCoefficients(float threshold, float hiss, float release,
                                                      float sampleRate) noexcept {
  NoiseReductionCoefficients c;
  noiseReductionSetRate(c, sampleRate);
  noiseReductionSetLevels(c, threshold, hiss);
  noiseReductionSetRelease(c, release, sampleRate);
  return c;
}

}  // namespace VL::DSP
