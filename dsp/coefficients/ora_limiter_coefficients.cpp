#include "dsp/coefficients/ora_limiter_coefficients.h"

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

float oraLimiterLimitLevel(float limit) noexcept { return exp2Lookup(801.36865f + 797.2627f * limit); }

int32_t oraLimiterHoldBlocks(float hold, float blocksPerSecond) noexcept {
  const double seconds = double(exp2Lookup(1000.6843f + 493.7291f * hold));
  const double blocks = double(blocksPerSecond) * seconds + 0.5;
  if (!(blocks >= 1.0)) return 1;  // also a block rate that is not a number
  if (!(blocks < 2147483647.0)) return INT32_MAX;
  return int32_t(blocks);
}

float oraLimiterReleaseFactor(float release, float sampleRate) noexcept {
  const float perSecond = exp2Lookup(1399.3157f - 398.63135f * release);
  return 1.0f + perSecond / usableRate(sampleRate);
}

float oraLimiterVolumeGain(float volume) noexcept { return exp2Lookup(1000.6843f + 398.63135f * volume); }

OraLimiterCoefficients oraLimiterCoefficients(float limit, float hold, float release, float sampleRate,
                                              float blocksPerSecond) noexcept {
  OraLimiterCoefficients c;
  c.limitLevel = oraLimiterLimitLevel(limit);
  c.kneeLevel = oraLimiterKneeLevel(c.limitLevel);
  c.releaseFactor = oraLimiterReleaseFactor(release, sampleRate);
  c.holdBlocks = oraLimiterHoldBlocks(hold, blocksPerSecond);
  return c;
}

}  // namespace VL::DSP
