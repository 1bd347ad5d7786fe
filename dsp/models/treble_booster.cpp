#include "dsp/models/treble_booster.h"

#include "dsp/base/exp2_table.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraTrebleBooster>, "the OraTrebleBooster is copied as an image");

bool OraTrebleBooster::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  k_ = 0.0f;
  setParamBoost(0.0f);
  setParamBright(1.0f);
  onReset();
  return true;
}

void OraTrebleBooster::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  applyBoost();
  applyBright();
  if (state() == Active) ramp_.snapToTargets();
}

void OraTrebleBooster::onReset() {
  for (int l = 0; l < 4; ++l) s_[l] = x_[l] = 0.0f;
}

void OraTrebleBooster::setPair(int lane, float value) noexcept {
  ramp_.setTarget(lane, value);
  ramp_.setTarget(lane + 1, value);
}

void OraTrebleBooster::applyBoost() noexcept {
  if (state() != Active) return;
  setPair(kHighPassLane, pedal::coefficient(pedal::noteHz(20.0f + 80.0f * boost_), k_));
  setPair(kBoostLane, exp2Lookup(398.63135f * boost_ + 1200.0f));
}

void OraTrebleBooster::applyBright() noexcept {
  if (state() != Active) return;
  setPair(kLowPassLane, pedal::coefficient(pedal::noteHz(80.0f + 50.0f * bright_), k_));
}

void OraTrebleBooster::setParamBoost(float v) noexcept {
  if (!pedal::knob(v, boost_)) return;
  applyBoost();
}

void OraTrebleBooster::setParamBright(float v) noexcept {
  if (!pedal::knob(v, bright_)) return;
  applyBright();
}

void OraTrebleBooster::onActivate(bool fade) noexcept {
  setPair(kDryLane, 0.0f);
  applyBoost();
  applyBright();
  if (!fade) ramp_.snapToTargets();
}

void OraTrebleBooster::onDeactivate(bool fade) noexcept {
  // The identity set: the dry signal alone, the filters open.
  setPair(kDryLane, 1.0f);
  setPair(kBoostLane, 0.0f);
  setPair(kHighPassLane, 0.0f);
  setPair(kLowPassLane, 1.0f);
  if (!fade) ramp_.snapToTargets();
}

void OraTrebleBooster::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  for (int32_t i = 0; i < frames; ++i) {
    const float l = inL[i], r = inR[i];
    x_[0] = l;
    x_[1] = r;
    ramp_.addIncrements();
    const float* lane = ramp_.current;
    float f[4];
    for (int k = 0; k < 4; ++k) {
      f[k] = x_[k] - s_[k];
      s_[k] += lane[kHighPassLane + k] * f[k];
    }
    outL[i] = lane[kDryLane] * l + lane[kBoostLane] * s_[2];
    outR[i] = lane[kDryLane + 1] * r + lane[kBoostLane + 1] * s_[3];
    x_[2] = f[0];
    x_[3] = f[1];
  }
}

}  // namespace VL::DSP
