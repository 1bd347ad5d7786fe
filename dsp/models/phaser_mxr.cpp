#include "dsp/models/phaser_mxr.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

namespace {

constexpr double kPi = 3.14159265358979323846;

float curve(float value, int32_t direction, float hint) {
  (void)hint;
  return float(direction == 0 ? PhaserMXR::freeRateHz(double(value)) : PhaserMXR::freePosition(double(value)));
}

// The bilinear one-pole low-pass at w rad/s (prewarped): gain and pole.
void onePole(double w, double sampleRate, float& gain, float& pole) noexcept {
  const double k = w / std::tan(w / (2.0 * sampleRate));
  gain = float(w / (k + w));
  pole = float((k - w) / (k + w));
}

}  // namespace

double PhaserMXR::freeRateHz(double x) noexcept {
  if (std::isnan(x)) x = 0.0;
  x = std::clamp(x, 0.0, 1.0);
  double period = 0.0;
  if (x < 0.1)
    period = 30.0 - 230.0 * x;
  else if (x < 0.4)
    period = 8.966666 - 19.666666 * x;
  else
    period = 1.765 - 1.6625 * x;
  return 1.0 / period;
}

double PhaserMXR::freePosition(double hz) noexcept {
  if (!(hz > 0.0) || !std::isfinite(hz)) return 0.0;
  const double p = 1.0 / hz;
  double x = 0.0;
  if (p >= 7.0)
    x = (30.0 - p) / 230.0;
  else if (p >= 1.1)
    x = (8.966666 - p) / 19.666666;
  else
    x = (1.765 - p) / 1.6625;
  return std::clamp(x, 0.0, 1.0);
}

void PhaserMXR::configureLfo(LFOHelper& lfo) noexcept {
  lfo.setRange(kMinRateHz, kMaxRateHz);
  lfo.setNoteRange(NoteValue::k1_32, NoteValue::k8_1);
  lfo.setCurve(SyncCurve::Callback, 2.0);
  lfo.setCurveCallback(&curve);
}

void PhaserMXR::setParamDepth(float x) noexcept {
  if (!clampUnit(x)) return;
  depth_ = x * 0.1692f;
  updateDepth();
}

void PhaserMXR::setParamFrequency(float x) noexcept {
  if (!clampUnit(x)) return;
  centre_ = (x - 0.5f) * 0.3f + 3.145f;
  updateDepth();
}

void PhaserMXR::setParamDryWet(float x) noexcept {
  if (!clampUnit(x)) return;
  dryWet_ = x;
  updateMix();
}

void PhaserMXR::setParamInvert(bool on) noexcept {
  invert_ = on;
  updateMix();
}

void PhaserMXR::setParamColor(float x) noexcept {
  if (!clampUnit(x)) return;
  colourFeedback_ = -0.95f * x;
  ramp_.setTarget(kFeedbackLane, odd() ? -colourFeedback_ : colourFeedback_, !isProcessing());
}

void PhaserMXR::setParamRotate(float x) noexcept {
  if (!clampUnit(x)) return;
  kernel_.rightOffset = x < 0.5f ? 2.0f * x + 1.0f : 2.0f * x - 1.0f;
}

void PhaserMXR::updateDepth() noexcept {
  const bool snap = !isProcessing();
  ramp_.setTarget(kSweepLane, 2.0f * depth_, snap);
  ramp_.setTarget(kSweepLane + 1, 2.0f * depth_, snap);
  kernel_.sweepBase[0] = kernel_.sweepBase[1] = centre_ - depth_;
}

void PhaserMXR::updateMix() noexcept {
  if (state() != Active) return;
  ramp_.setTarget(kDryLane, 1.0f - dryWet_);
  // A pending notch change holds the wet path at 0 until it has switched.
  const float wet = invert_ != odd() ? -dryWet_ : dryWet_;
  ramp_.setTarget(kWetLane, notchPending_ ? 0.0f : wet);
}

void PhaserMXR::requestNotches(int32_t count) noexcept {
  count = std::clamp(count, kMinNotches, kMaxNotches);
  if (count == requested_) return;
  requested_ = count;
  notchPending_ = true;
  if (state() == Off) {
    applyNotches();
    return;
  }
  if (state() == Active) ramp_.setTarget(kWetLane, 0.0f);
}

void PhaserMXR::applyNotches() noexcept {
  notchPending_ = false;
  kernel_.stages = requested_ - 2;
  ramp_.setTarget(kFeedbackLane, odd() ? -colourFeedback_ : colourFeedback_, !isProcessing());
  updateMix();
}

bool PhaserMXR::onInitialize() {
  ramp_ = ParameterRamp<8>();
  kernel_ = PhaserMxrKernelState();
  depth_ = 0.0846f;
  centre_ = 3.145f;
  dryWet_ = 0.5f;
  colourFeedback_ = -0.4216965f;
  invert_ = notchPending_ = false;
  requested_ = 4;
  kernel_.stages = 2;
  configureLfo(rate_.lfo());
  ramp_.setTarget(kInputLane, kInputGain, true);
  ramp_.setTarget(kInputLane + 1, kInputGain, true);
  ramp_.setTarget(kFeedbackLane, colourFeedback_, true);
  ramp_.setTarget(kEffectLane, 1.0f, true);
  updateDepth();
  lamp_.store(0.0f);
  onReset();
  return true;
}

void PhaserMXR::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  rate_.prepare(sampleRate);
  const double fs = double(sampleRate);
  onePole(22.91038, fs, kernel_.sweepGain, kernel_.sweepPole);
  onePole(std::min(103328.5, 0.9 * kPi * fs), fs, kernel_.inGain, kernel_.inPole);
  kernel_.pivotOmega = float(kPi * double(PhaserMxrKernelState::kPivotHz) / fs);
}

void PhaserMXR::onReset() {
  // A change held back for a fade has nothing left to fade: it applies now.
  if (notchPending_) applyNotches();
  for (int c = 0; c < 2; ++c) {
    kernel_.inState[c] = kernel_.first[c] = kernel_.coupling[c] = kernel_.feedback[c] = 0.0f;
    kernel_.sweep[c] = centre_;
    // The smoother starts settled on the centre.
    kernel_.sweepState[c] = centre_ * (1.0f - kernel_.sweepGain);
    std::fill(std::begin(kernel_.stage[c]), std::end(kernel_.stage[c]), 0.0f);
  }
  ramp_.snapToTargets();
}

void PhaserMXR::onActivate(bool fade) noexcept {
  ramp_.setTarget(kInputLane, kInputGain);
  ramp_.setTarget(kInputLane + 1, kInputGain);
  updateMix();
  ramp_.applyBypassGain(kEffectLane, 1.0f, fade);
}

void PhaserMXR::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kInputLane, 1.0f);
  ramp_.setTarget(kInputLane + 1, 1.0f);
  ramp_.setTarget(kDryLane, 1.0f);
  ramp_.applyBypassGain(kEffectLane, 0.0f, fade);
}

void PhaserMXR::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processPhaserMxr(ramp_, rate_.lfo(), kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void PhaserMXR::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  // The count switches once the wet path has faded out (or the model has
  // stopped); the wet lane lands exactly on its target 0.
  if (notchPending_ && ramp_.rampState == ParameterRamp<8>::kFinished &&
      (state() != Active || ramp_.current[kWetLane] == 0.0f))
    applyNotches();
  lamp_.store(rate_.lamp(isProcessing()));
}

}  // namespace VL::DSP
