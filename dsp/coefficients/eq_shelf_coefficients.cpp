#include "dsp/coefficients/eq_shelf_coefficients.h"

#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

float shelfLowFrequency(float x) noexcept { return exp2Lookup(338.63153f * x + 1519.3156f); }
float shelfHighFrequency(float x) noexcept { return exp2Lookup(338.63153f * x + 1658.6316f); }

ShelfDesign shelfDesign(float lowHz, float lowGain, float highHz, float highGain, float sampleRate) noexcept {
  ShelfDesign s;
  const float g = sampleRate * 0.31830987f;
  const float rl = std::sqrt(lowGain), rh = std::sqrt(highGain);
  const float pL = lowHz / rl, pH = highHz * rh, zL = lowHz * rl, zH = highHz / rh;
  s.lowPole = {-6.2831855f * pL, 0.0f};
  s.highPole = {-6.2831855f * pH, 0.0f};
  s.lowZero = {-6.2831855f * zL, 0.0f};
  s.highZero = {-6.2831855f * zH, 0.0f};
  s.sectionGain = highGain * (g + zH) * (g + zL) / ((g + pL) * (g + pH));
  const float p1 = (g - pL) / (g + pL), p2 = (g - pH) / (g + pH);
  const float z1 = (g - zL) / (g + zL), z2 = (g - zH) / (g + zH);
  s.a1 = p1 + p2;
  s.a2 = -p1 * p2;
  s.b1 = -(z1 + z2);
  s.b2 = z1 * z2;
  return s;
}

}  // namespace VL::DSP
