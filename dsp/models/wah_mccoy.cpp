#include "dsp/models/wah_mccoy.h"

#include "dsp/coefficients/wah_mccoy_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<WahMcCoy>, "the wah is copied as an image");

bool WahMcCoy::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  sections_ = WahMcCoySections{};
  coefficientsDue_ = 0;
  pedal_ = 0.0f;
  t_ = u_ = 0.0f;
  k0_ = k1_ = 1.0f;
  updatePedal();
  return true;
}

// The fixed bass shelf and the warp constants at the new rate, then the
// coefficients of the stored pedal (a played wah keeps its position across
// a rate or block change), landed at once.
void WahMcCoy::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  using namespace wahMcCoy;
  ramp_.setRampLength(double(sampleRate), blockSize);
  t_ = prewarp(kPeakWarp, sampleRate);
  u_ = prewarp(kShelfWarp, sampleRate);
  k0_ = 1.0f + u_ * kShelfScale;
  k1_ = 1.0f - u_ * kShelfScale;
  const float e = prewarp(kShelfPole, sampleRate);
  const float p = float(kShelfPole), z = float(kShelfZero);
  WahMcCoySections::Section& s = sections_.shelf;
  s.b0 = (e + z) / (e + p);
  s.b1 = (z - e) / (e + p);
  s.a1 = (e - p) / (e + p);
  s.b2 = s.a2 = 0.0f;
  updatePedal();
  ramp_.snapToTargets();
  formCoefficients();
}

void WahMcCoy::onReset() { sections_.reset(); }

void WahMcCoy::updatePedal() noexcept {
  using namespace wahMcCoy;
  const float x = pedal_;
  const bool snap = !isProcessing();
  ramp_.setTarget(kOmegaLane, centreOmega(x), snap);
  ramp_.setTarget(kQLane, quality(x), snap);
  ramp_.setTarget(kPeakLane, peakTerm(x, t_), snap);
  ramp_.setTarget(kShelfLane, shelfOmega(x), snap);
  if (snap) coefficientsDue_ = 1;
}

void WahMcCoy::setParamPedal(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  pedal_ = x;
  updatePedal();
}

void WahMcCoy::formCoefficients() noexcept {
  const float w = ramp_.current[kOmegaLane], g = ramp_.current[kQLane];
  const float h = ramp_.current[kPeakLane], p = ramp_.current[kShelfLane];
  const float tt = t_ * t_, ww = w * w;
  const float d = g * (tt + ww) + w * t_;
  WahMcCoySections::Section& b = sections_.band;
  if (d != 0.0f) {
    b.b0 = w * h / d;
    b.b2 = -b.b0;
    b.a1 = 2.0f * g * (tt - ww) / d;
    b.a2 = (w * t_ - g * (tt + ww)) / d;
  } else {
    b.b0 = b.b2 = b.a1 = b.a2 = 0.0f;
  }
  WahMcCoySections::Section& s = sections_.treble;
  const float n = u_ + p;
  if (n != 0.0f) {
    s.b0 = p * k0_ / n;
    s.b1 = p * k1_ / n;
    s.a1 = (u_ - p) / n;
  } else {
    s.b0 = s.b1 = s.a1 = 0.0f;
  }
}

void WahMcCoy::onActivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 1.0f);
  updatePedal();
  if (!fade) ramp_.snapToTargets();
  coefficientsDue_ = 1;
}

void WahMcCoy::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 0.0f);
  if (!fade) ramp_.snapToTargets();
  coefficientsDue_ = 1;
}

void WahMcCoy::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  if (ramp_.rampState == ParameterRamp<8>::kStarted || ramp_.rampState == ParameterRamp<8>::kFinished)
    coefficientsDue_ = 1;
}

void WahMcCoy::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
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
    const float y = x + (sections_.run(x) - x) * ramp_.current[kFadeLane];
    outL[i] = y;
    outR[i] = y;
  }
}

}  // namespace VL::DSP
