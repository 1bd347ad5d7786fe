#include "dsp/coefficients/compressor_pedal_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float compressorPedalSustain(float v) noexcept { return 79.56f * v * v + 4.488f; }
float compressorPedalVolume(float v) noexcept { return 0.813f * v; }
float compressorPedalThresholdGain(float v) noexcept {
  return exp2Lookup(199.31567f - 398.63135f * v + 1200.0f) * 17.18162f;
}
float compressorPedalAttackHz(float v) noexcept { return exp2Lookup(221.87799f - 363.534f * v + 1381.8816f); }
float compressorPedalReleaseHz(float v) noexcept { return exp2Lookup(1240.2256f - 458.631f * v); }
float compressorPedalCoefficient(float k, float hz) noexcept {
  const float c = k * hz;
  if (std::isnan(c)) return 0.0f;
  return std::min(1.0f, c);
}

}  // namespace VL::DSP
