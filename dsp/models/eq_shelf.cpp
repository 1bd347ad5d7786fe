#include "dsp/models/eq_shelf.h"

#include "dsp/coefficients/eq_param_coefficients.h"
#include "dsp/models/eq_curve.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<EQ_Shelf>, "the EQ_Shelf is copied as an image");

bool EQ_Shelf::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  volume_ = 1.0f;
  lowGain_ = highGain_ = 1.0f;
  lowHz_ = shelfLowFrequency(0.0f);
  highHz_ = shelfHighFrequency(0.0f);
  updateShelves();
  onReset();
  return true;
}

void EQ_Shelf::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  updateShelves();
}

void EQ_Shelf::onReset() {
  channel_[0].reset();
  channel_[1].reset();
}

void EQ_Shelf::setOutputTargets() noexcept {
  const float g = design_.sectionGain * volume_;
  ramp_.setTarget(kOutputLane, g);
  ramp_.setTarget(kOutputLane + 1, g);
  if (state() == Off) ramp_.snapToTargets();
}

void EQ_Shelf::updateShelves() noexcept {
  design_ = shelfDesign(lowHz_, lowGain_, highHz_, highGain_, sampleRate());
  ramp_.setTarget(kSectionLane, design_.a1);
  ramp_.setTarget(kSectionLane + 1, design_.a2);
  ramp_.setTarget(kSectionLane + 2, design_.b1);
  ramp_.setTarget(kSectionLane + 3, design_.b2);
  setOutputTargets();
  responseChanged_.store(true);
}

void EQ_Shelf::setFreq_1(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  lowHz_ = shelfLowFrequency(x);
  updateShelves();
}

void EQ_Shelf::setFreq_2(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  highHz_ = shelfHighFrequency(x);
  updateShelves();
}

void EQ_Shelf::setGain_1(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  lowGain_ = eqLevelGain(x);
  updateShelves();
}

void EQ_Shelf::setGain_2(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  highGain_ = eqLevelGain(x);
  updateShelves();
}

void EQ_Shelf::setVolume(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  volume_ = eqLevelGain(x);
  setOutputTargets();
}

void EQ_Shelf::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }
void EQ_Shelf::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void EQ_Shelf::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* in[2] = {inputs[0], inputs[1]};
  float* out[2] = {outputs[0], outputs[1]};
  if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr) return;
  const float* lane = ramp_.current;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float l = in[0][i], r = in[1][i];
    out[0][i] = channel_[0].run(l, lane + kSectionLane, lane[kOutputLane], lane[kFadeLane]);
    out[1][i] = channel_[1].run(r, lane + kSectionLane, lane[kOutputLane + 1], lane[kFadeLane]);
  }
}

void EQ_Shelf::fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept {
  responseChanged_.store(false);
  CurveSection s;
  s.zeros = {design_.lowZero, design_.highZero};
  s.poles = {design_.lowPole, design_.highPole};
  fillLogCurve(&s, 1, double(highGain_), rows, columns, height);
}

}  // namespace VL::DSP
