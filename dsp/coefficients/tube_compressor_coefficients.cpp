#include "dsp/coefficients/tube_compressor_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

float tubeCompressorInputGain(float x) noexcept { return exp2Lookup(x * 956.7153f + 721.64233f); }
float tubeCompressorDrive(float x) noexcept { return exp2Lookup(x * 1195.894f + 602.053f); }
float tubeCompressorDynamic(float x) noexcept { return exp2Lookup(1200.0f - 59.794704f * x); }

float tubeCompressorAttack(float x, float k) noexcept {
  const float a = exp2Lookup((60.0f - 120.0f * x) * 5.0f + 1381.8816f) * k;
  if (std::isnan(a)) return 0.0f;
  return std::min(a, 0.99f);
}

float tubeCompressorRelease(float x, float sampleRate) noexcept {
  const float m = exp2Lookup(1797.947f - 1195.894f * x) / usableRate(sampleRate);
  return m > 1.0f ? 0.0f : 1.0f - m;
}

float tubeCompressorGainLevel(float reductionDb) noexcept { return exp2Lookup(reductionDb * 9.965784f + 1200.0f); }

}  // namespace VL::DSP
