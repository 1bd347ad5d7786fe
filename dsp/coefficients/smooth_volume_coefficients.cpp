#include "dsp/coefficients/smooth_volume_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float smoothVolumeBentPosition(float pedal, float bend) noexcept {
  const float d = pedal - 0.5f;
  return std::clamp(pedal + bend * (1.0f - 4.0f * d * d), 0.0f, 1.0f);
}

float smoothVolumeLevelDb(float pedal, float bend, float minimumDb, float offsetDb) noexcept {
  return minimumDb * (1.0f - smoothVolumeBentPosition(pedal, bend)) + offsetDb;
}

float smoothVolumeGain(float pedal, float bend, float minimumDb, float offsetDb) noexcept {
  return exp2Lookup(decibelIndex(smoothVolumeLevelDb(pedal, bend, minimumDb, offsetDb)));
}

}  // namespace VL::DSP
