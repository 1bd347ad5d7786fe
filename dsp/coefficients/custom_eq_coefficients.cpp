#include "dsp/coefficients/custom_eq_coefficients.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {
float onePole(float hz, float omegaScale) noexcept {
  const float c = hz * omegaScale;
  return c >= 0.0f ? std::min(1.0f, c) : 0.0f;
}
}  // namespace

CustomEqCorners customEqCorners(float pitch, float notch, float omegaScale) noexcept {
  return {onePole(exp2Lookup(350.0f * pitch + 200.0f - 250.0f * notch + 1381.8816f), omegaScale),
          onePole(exp2Lookup(350.0f * pitch + 1581.8816f + 250.0f * notch), omegaScale)};
}

float customEqLevel(float level) noexcept { return exp2Lookup(398.63135f * level + 1000.6843f); }

}  // namespace VL::DSP
