#include "dsp/coefficients/preset_volume_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {
constexpr float kMixLaw = 1.23f;
}  // namespace

float presetVolumeGain(float value) noexcept { return exp2Lookup(398.63135f * value + 1000.6843f); }

float faderGain(float value) noexcept {
  const float gain = (exp2Lookup(380.391f * value + 819.609f) - 0.012345679f) * 1.0125f;
  return std::max(gain, 0.0f);
}

float presetVolumeDryMix(float mix) noexcept { return std::min(1.0f, kMixLaw * (1.0f - mix)); }

float presetVolumeWetMix(float mix) noexcept { return std::min(1.0f, kMixLaw * mix); }

float presetVolumeWetGain(float wetMix, float preMixFactor, float wetFader) noexcept {
  return (1.0f - (1.0f - wetMix) * preMixFactor) * wetFader;
}

float presetVolumeTapeDeckGain(float wetMix, float preMixFactor) noexcept {
  return 1.0f - (1.0f - preMixFactor) * (1.0f - wetMix);
}

float presetVolumeLearntValue(float learnedGain) noexcept {
  const float value = (std::log10(learnedGain) + 1.0f) * 0.5f;
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace VL::DSP
