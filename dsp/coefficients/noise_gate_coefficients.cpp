#include "dsp/coefficients/noise_gate_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/ora_limiter_coefficients.h"

namespace VL::DSP {

namespace {
// Seconds times a rate, rounded, within 0 .. the 32-bit range.
int32_t roundedSamples(double seconds, float sampleRate) noexcept {
  const double samples = seconds * double(usableRate(sampleRate)) + 0.5;
  if (!(samples >= 0.0)) return 0;
  if (!(samples < 2147483647.0)) return INT32_MAX;
  return int32_t(samples);
}
}  // namespace

float noiseGateThresholdLevel(float value) noexcept { return exp2Lookup(4.1059113f + 1195.894f * value); }

float noiseGateThresholdValue(float level) noexcept {
  if (!(level > 0.0f)) return 0.0f;
  const float v = (60.0f * (std::log2(level) + 20.0f) - 4.1059113f) / 1195.894f;
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

int32_t noiseGateAttackSamples(float attack, float sampleRate) noexcept {
  return roundedSamples(double(exp2Lookup(402.73727f + 797.2627f * attack)), sampleRate);
}

int32_t noiseGateFadeSamples(float sampleRate) noexcept { return roundedSamples(0.02, sampleRate); }

float noiseGateAttackStep(int32_t samples) noexcept { return samples > 0 ? 1.0f / float(samples) : 1.0f; }

int32_t noiseGateHoldBlocks(float hold, float blocksPerSecond) noexcept {
  return oraLimiterHoldBlocks(hold, blocksPerSecond);
}

float noiseGateReleaseFactor(float release, float sampleRate) noexcept {
  const float perSecond = exp2Lookup(1797.947f - 797.2627f * release);
  return std::max(0.0f, 1.0f - perSecond / usableRate(sampleRate));
}

}  // namespace VL::DSP
