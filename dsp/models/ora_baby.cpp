#include "dsp/models/ora_baby.h"

#include "dsp/coefficients/ora_baby_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraBaby>, "the wah is copied as an image");

bool OraBaby::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  sections_ = OraBabySections{};
  coefficientsDue_ = 0;
  k_ = 0.0f;
  pedal_ = 0.0f;
  ramp_.setTarget(kFadeLane, 1.0f);
  ramp_.snapToTargets();
  updatePedal();
  return true;
}

// The fixed sections at the new rate, then the coefficients of the stored
// pedal (a played wah keeps its position across a rate or block change),
// landed at once.
void OraBaby::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = oraBaby::bilinearConstant(sampleRate);
  const float w = oraBaby::kFixedPole;
  sections_.hpC0 = k_ / (k_ + w);
  sections_.hpC1 = (k_ - w) / (k_ + w);
  updatePedal();
  ramp_.snapToTargets();
  formCoefficients();
}

void OraBaby::onReset() { sections_.reset(); }

void OraBaby::updatePedal() noexcept {
  const float x = pedal_;
  const bool snap = !isProcessing();
  ramp_.setTarget(0, oraBaby::highPassBlend(x), snap);
  ramp_.setTarget(1, oraBaby::directLevel(x), snap);
  ramp_.setTarget(2, oraBaby::bandBlend(x), snap);
  ramp_.setTarget(3, oraBaby::resonanceLevel(x), snap);
  ramp_.setTarget(kOmegaLane, oraBaby::pedalOmega(x), snap);
  ramp_.setTarget(kQLane, oraBaby::resonanceQ(x), snap);
  ramp_.setTarget(kFixedQLane, oraBaby::fixedBandQ(x), snap);
  if (snap) coefficientsDue_ = 1;
}

void OraBaby::setParamPedal(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  pedal_ = x;
  updatePedal();
}

void OraBaby::formCoefficients() noexcept {
  const float* c = ramp_.current;
  OraBabySections::design(sections_.fixed, k_, oraBaby::kFixedPole, c[kFixedQLane]);
  OraBabySections::design(sections_.swept, k_, c[kOmegaLane], c[kQLane]);
}

void OraBaby::onActivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 1.0f);
  updatePedal();
  if (!fade) ramp_.snapToTargets();
  coefficientsDue_ = 1;
}

void OraBaby::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 0.0f);
  if (!fade) ramp_.snapToTargets();
  coefficientsDue_ = 1;
}

void OraBaby::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  if (ramp_.rampState == ParameterRamp<8>::kStarted || ramp_.rampState == ParameterRamp<8>::kFinished)
    coefficientsDue_ = 1;
}

void OraBaby::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  for (int32_t i = 0; i < frames; ++i) {
    if (coefficientsDue_ != 0) {
      ramp_.addIncrements();
      formCoefficients();
      coefficientsDue_ = ramp_.ramping ? 1 : 0;
    }
    const float x = 0.5f * (inL[i] + inR[i]);
    const float o = sections_.run(x, ramp_.current);
    const float y = x + (o - x) * ramp_.current[kFadeLane];
    outL[i] = y;
    outR[i] = y;
  }
}

}  // namespace VL::DSP
