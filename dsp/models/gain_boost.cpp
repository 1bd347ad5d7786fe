#include "dsp/models/gain_boost.h"

#include <algorithm>

#include "dsp/base/exp2_table.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<GainBoost>, "the GainBoost is copied as an image");

bool GainBoost::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  gain_ = 0.0f;
  setParamGain(0.0f);
  return true;
}

void GainBoost::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
}

float GainBoost::gainOf(float v) noexcept { return exp2Lookup(298.9735f * v + 1200.0f); }

void GainBoost::setParamGain(float v) noexcept {
  if (!pedal::knob(v, gain_)) return;
  if (state() != Active) return;
  const float g = gainOf(gain_);
  ramp_.setTarget(kBoostLeft, g);
  ramp_.setTarget(kBoostRight, g);
}

void GainBoost::onActivate(bool fade) noexcept {
  const float g = gainOf(gain_);
  ramp_.setTarget(kBoostLeft, g);
  ramp_.setTarget(kBoostRight, g);
  ramp_.setTarget(kDryLeft, 0.0f);
  ramp_.setTarget(kDryRight, 0.0f);
  if (!fade) ramp_.snapToTargets();
}

void GainBoost::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kBoostLeft, 0.0f);
  ramp_.setTarget(kBoostRight, 0.0f);
  ramp_.setTarget(kDryLeft, 1.0f);
  ramp_.setTarget(kDryRight, 1.0f);
  if (!fade) ramp_.snapToTargets();
}

void GainBoost::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float* lane = ramp_.current;
    const float l = inL[i], r = inR[i];
    outL[i] = std::clamp(lane[kBoostLeft] * l, -kLimit, kLimit) + lane[kDryLeft] * l;
    outR[i] = std::clamp(lane[kBoostRight] * r, -kLimit, kLimit) + lane[kDryRight] * r;
  }
}

}  // namespace VL::DSP
