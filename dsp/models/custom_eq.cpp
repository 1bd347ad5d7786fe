#include "dsp/models/custom_eq.h"

#include "dsp/coefficients/custom_eq_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<CustomEQ>, "the CustomEQ is copied as an image");

bool CustomEQ::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  tone_ = level_ = pitch_ = notch_ = 0.5f;
  updateToneLevel();
  updateNotch();
  onReset();
  return true;
}

void CustomEQ::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  omegaScale_ = pedal::omegaScale(sampleRate);
  updateNotch();
}

void CustomEQ::onReset() {
  channel_[0].reset();
  channel_[1].reset();
}

void CustomEQ::updateToneLevel() noexcept {
  if (state() != Active) return;
  const float c = customEqLevel(level_);
  ramp_.setTarget(kLowGainLane, (1.0f - tone_) * 2.0f * c);
  ramp_.setTarget(kHighGainLane, 2.0f * c * tone_);
}

void CustomEQ::updateNotch() noexcept {
  const CustomEqCorners c = customEqCorners(pitch_, notch_, omegaScale_);
  ramp_.setTarget(kLowCoefLane, c.low);
  ramp_.setTarget(kHighCoefLane, c.high);
  if (state() == Off) ramp_.snapToTargets();
}

void CustomEQ::setParamTone(float v) noexcept {
  if (pedal::knob(v, tone_)) updateToneLevel();
}
void CustomEQ::setParamLevel(float v) noexcept {
  if (pedal::knob(v, level_)) updateToneLevel();
}
void CustomEQ::setParamPitch(float v) noexcept {
  if (pedal::knob(v, pitch_)) updateNotch();
}
void CustomEQ::setParamNotch(float v) noexcept {
  if (pedal::knob(v, notch_)) updateNotch();
}

void CustomEQ::onActivate(bool fade) noexcept {
  ramp_.setTarget(kDirectLane, 0.0f);
  ramp_.setTarget(kDirectLane + 1, 0.0f);
  updateToneLevel();
  if (!fade) ramp_.snapToTargets();
}

void CustomEQ::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kDirectLane, 1.0f);
  ramp_.setTarget(kDirectLane + 1, 1.0f);
  ramp_.setTarget(kLowGainLane, 0.0f);
  ramp_.setTarget(kHighGainLane, 0.0f);
  if (!fade) ramp_.snapToTargets();
}

void CustomEQ::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* in[2] = {inputs[0], inputs[1]};
  float* out[2] = {outputs[0], outputs[1]};
  if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr) return;
  const float* lane = ramp_.current;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float l = in[0][i], r = in[1][i];
    out[0][i] = channel_[0].run(l, lane, lane[kDirectLane]);
    out[1][i] = channel_[1].run(r, lane, lane[kDirectLane + 1]);
  }
}

}  // namespace VL::DSP
