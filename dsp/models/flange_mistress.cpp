#include "dsp/models/flange_mistress.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

namespace {

constexpr float kTwoPi = 6.283f;
constexpr float kPlus2dB = 1.2589254f;

}  // namespace

void FlangeMistress::configureLfo(LFOHelper& lfo) noexcept {
  lfo.setRange(kMinRateHz, kMaxRateHz);
  lfo.setNoteRange(NoteValue::k1_32, NoteValue::k8_1);
  lfo.setCurve(SyncCurve::ReciprocalPower, 4.0);
}

void FlangeMistress::setParamDepth(float x) noexcept {
  if (!clampUnit(x)) return;
  depth_ = x;
  updateDelays();
}

void FlangeMistress::setParamStatic(bool on) noexcept {
  static_ = on;
  updateDelays();
}

void FlangeMistress::setParamRotate(float x) noexcept {
  if (!clampUnit(x)) return;
  kernel_.rightOffset = x < 0.5f ? 2.0f * x + 1.0f : 2.0f * x - 1.0f;
}

void FlangeMistress::setParamDryWet(float x) noexcept {
  if (!clampUnit(x)) return;
  dryWet_ = x;
  updateMix(true);
}

void FlangeMistress::setParamInvert(bool on) noexcept {
  invert_ = on;
  updateMix(true);
}

void FlangeMistress::setParamColor(float x) noexcept {
  if (!clampUnit(x)) return;
  colour_ = x;
  updateMix(true);
}

void FlangeMistress::updateMix(bool fade) noexcept {
  const bool snap = !fade || state() == Off;
  if (state() == Active) {
    ramp_.setTarget(kFeedbackLane, 0.3f * colour_, snap);
    ramp_.setTarget(kDryLane, (1.0f - dryWet_) * kPlus2dB, snap);
    ramp_.setTarget(kWetLane, (invert_ ? -dryWet_ : dryWet_) * kPlus2dB, snap);
    ramp_.setTarget(kLevelLane, colour_ <= 0.5f ? 1.0f : std::pow(10.0f, (15.0f - 30.0f * colour_) / 20.0f), snap);
  }
}

void FlangeMistress::updateDelays() noexcept {
  const float fs = sampleRate();
  float base = 0.0f;
  if (static_) {
    base = (depth_ * 0.0072755124f + 0.00046438116f) * fs;
    kernel_.span = 0.0f;
  } else {
    base = (depth_ * 0.0030554412f + 0.0017934295f) * fs;
    kernel_.span = 2.0f * (base - 0.00021775354f * fs);
  }
  kernel_.base[0] = kernel_.base[1] = base;
}

bool FlangeMistress::onInitialize() {
  ramp_ = ParameterRamp<4>();
  static_ = invert_ = false;
  depth_ = dryWet_ = colour_ = 0.0f;
  kernel_.rightOffset = 0.0f;
  kernel_.span = 0.0f;
  kernel_.mask = 0;
  kernel_.feedbackOffset[0] = kernel_.feedbackOffset[1] = 1e-18f;
  configureLfo(rate_.lfo());
  ramp_.setTarget(kDryLane, 1.0f, true);
  ramp_.setTarget(kLevelLane, 1.0f, true);
  lamp_.store(0.0f);
  onReset();
  return true;
}

void FlangeMistress::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  rate_.prepare(sampleRate);
  // The power of two above 7.74 ms, within the fixed line.
  int32_t length = 2;
  const double frames = double(sampleRate) * 0.007739893;
  if (frames >= 1.0) length = 2 << int32_t(std::log2(std::min(frames, 1e6)));
  length = std::clamp(length, 2, FlangeMistressKernelState::kCapacity);
  kernel_.mask = length - 1;
  kernel_.delayCoefficient = std::min(1.0f, kTwoPi / sampleRate * 2.3f);
  kernel_.highCoefficient = std::min(1.0f, kTwoPi / sampleRate * 146.83238f);
  updateDelays();
  onReset();
}

void FlangeMistress::onReset() {
  for (int c = 0; c < 2; ++c) {
    kernel_.highState[c] = kernel_.last[c] = 0.0f;
    kernel_.delayState[c] = kernel_.base[c];
  }
  kernel_.write = 0;
  std::fill(std::begin(kernel_.line), std::end(kernel_.line), 0.0);
}

void FlangeMistress::onActivate(bool fade) noexcept {
  ramp_.setTarget(kFeedbackLane, 0.3f * colour_);
  ramp_.setTarget(kDryLane, (1.0f - dryWet_) * kPlus2dB);
  ramp_.setTarget(kWetLane, (invert_ ? -dryWet_ : dryWet_) * kPlus2dB);
  ramp_.applyBypassGain(kLevelLane, colour_ <= 0.5f ? 1.0f : std::pow(10.0f, (15.0f - 30.0f * colour_) / 20.0f), fade);
}

void FlangeMistress::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kFeedbackLane, 0.0f);
  ramp_.setTarget(kDryLane, 1.0f);
  ramp_.setTarget(kWetLane, 0.0f);
  ramp_.applyBypassGain(kLevelLane, 1.0f, fade);
}

void FlangeMistress::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr || kernel_.mask < 1) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processFlangeMistress(ramp_, rate_.lfo(), kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void FlangeMistress::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  lamp_.store(rate_.lamp(isProcessing() && !static_));
}

}  // namespace VL::DSP
