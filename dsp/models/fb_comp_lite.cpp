#include "dsp/models/fb_comp_lite.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/fb_comp_lite_coefficients.h"

namespace VL::DSP {

static_assert(isImageCopyable<FBCompLite>, "the feedback compressor is copied as an image");

namespace {
using K = FBCompLiteKernel;
}  // namespace

void FBCompLite::setLane(int lane, float value) noexcept {
  ramp_.setTarget(lane, value);
  if (!isProcessing()) ramp_.snapToTargets();
}

void FBCompLite::setParamInGain(float value) noexcept {
  inGainValue_ = unitParameter(value, inGainValue_);
  inGain_ = fbCompLiteInputGain(inGainValue_);
  setLane(K::kInputGain, inGain_);
}

void FBCompLite::setParamOutGain(float value) noexcept {
  outGainValue_ = unitParameter(value, outGainValue_);
  outGain_ = fbCompLiteOutputGain(outGainValue_);
  setLane(K::kOutputGain, outGain_);
}

void FBCompLite::setParamAttack(float value) noexcept {
  attackValue_ = unitParameter(value, attackValue_);
  setLane(K::kAttackSeconds, fbCompLiteAttackSeconds(attackValue_));
  if (isProcessing())
    kernel_.attackMoving = true;
  else
    updateAttack();
}

void FBCompLite::updateAttack() noexcept {
  kernel_.attack = K::attackCoefficient(ramp_.current[K::kAttackSeconds], coefs_.sampleRate);
}

void FBCompLite::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (!isProcessing()) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  kernel_.processBlock(coefs_, ramp_, sideChain_, inputs[0], inputs[1], inputs[2], inputs[3], outputs[0], outputs[1],
                       frames);
  shownGain_.store(kernel_.shownGain);
}

void FBCompLite::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  if (kernel_.attackMoving && ramp_.rampState == ParameterRamp<4>::kFinished) {
    updateAttack();
    kernel_.attackMoving = false;
  }
}

float FBCompLite::getGainMeter() const noexcept {
  return isProcessing() ? fbCompLiteGainMeter(shownGain_.load()) : 0.0f;
}

bool FBCompLite::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  coefs_ = fbCompLiteCoefficients(1.0f);
  inGain_ = fbCompLiteInputGain(inGainValue_);
  outGain_ = fbCompLiteOutputGain(outGainValue_);
  ramp_.setTarget(K::kInputGain, inGain_);
  ramp_.setTarget(K::kOutputGain, outGain_);
  ramp_.setTarget(K::kAttackSeconds, fbCompLiteAttackSeconds(attackValue_));
  ramp_.snapToTargets();
  kernel_.reset();
  kernel_.attackMoving = false;
  updateAttack();
  shownGain_.store(1.0f);
  return true;
}

void FBCompLite::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  coefs_ = fbCompLiteCoefficients(sampleRate);
  updateAttack();
}

void FBCompLite::onReset() noexcept {
  const float attack = kernel_.attack;
  const bool moving = kernel_.attackMoving;
  kernel_.reset();
  kernel_.attack = attack;
  kernel_.attackMoving = moving;
  shownGain_.store(1.0f);
}

void FBCompLite::onActivate(bool fade) noexcept {
  ramp_.applyBypassGain(K::kMix, 1.0f, fade);
  updateAttack();
}

void FBCompLite::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(K::kMix, 0.0f, fade); }

}  // namespace VL::DSP
