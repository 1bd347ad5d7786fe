#include "dsp/models/ora_phaser_bt.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

namespace {

constexpr double kPi = 3.14159265358979323846;

// 5^(2 x - 1): 0.2 at 0, 1 at 0.5, 5 at 1.
float rangeFactor(float x) noexcept { return std::pow(5.0f, 2.0f * x - 1.0f); }

}  // namespace

void OraPhaserBT::configureLfo(LFOHelper& lfo) noexcept {
  lfo.setRange(kMinRateHz, kMaxRateHz);
  lfo.setNoteRange(NoteValue::k1_32, NoteValue::k8_1);
  lfo.setCurve(SyncCurve::PitchLinear, 2.0);
  lfo.setSmoothCorrection(true);
}

void OraPhaserBT::setParamDryWet(float x) noexcept {
  if (!clampUnit(x)) return;
  dryWet_ = x;
  updateWet();
}

void OraPhaserBT::setParamFreq1(float x) noexcept {
  if (!clampUnit(x)) return;
  freq1Factor_ = rangeFactor(x);
  updateSweepRange();
}

void OraPhaserBT::setParamFreq2(float x) noexcept {
  if (!clampUnit(x)) return;
  freq2Factor_ = rangeFactor(x);
  updateSweepRange();
}

void OraPhaserBT::setParamColor(bool on) noexcept {
  colour_ = on ? 1.0f : 0.0f;
  cornerLow_ = on ? 93.0f : 307.0f;
  cornerHigh_ = on ? 2960.0f : 8500.0f;
  requestFeedback();
  updateSweepRange();
}

void OraPhaserBT::setParamInvert(bool on) noexcept {
  invertSign_ = on ? -1.0f : 1.0f;
  requestFeedback();
}

void OraPhaserBT::setColourStrengthIndex(int32_t index) noexcept {
  strength_ = kColourStrengths[std::clamp(index, 0, 3)];
  requestFeedback();
}

void OraPhaserBT::setSpread(float v) noexcept {
  if (std::isnan(v)) return;
  ramp_.setTarget(kSpreadLane, 0.5f * std::clamp(v, -1.0f, 1.0f), !isProcessing());
}

void OraPhaserBT::requestSections(int32_t count) noexcept {
  count = std::clamp(count, kMinSections, kMaxSections);
  if (count == pendingSections_) return;
  pendingSections_ = count;
  requestRedesign();
}

void OraPhaserBT::requestFeedback() noexcept {
  const float f = std::clamp(colour_ * invertSign_ * strength_, -kMaxFeedback, kMaxFeedback);
  if (f == pendingFeedback_) return;
  pendingFeedback_ = f;
  requestRedesign();
}

void OraPhaserBT::requestRedesign() noexcept {
  redesignPending_ = true;
  if (state() == Off) {
    applyRedesign();
    return;
  }
  if (state() == Active) ramp_.setTarget(kWetLane, 0.0f);
}

void OraPhaserBT::applyRedesign() noexcept {
  redesignPending_ = false;
  feedback_ = pendingFeedback_;
  mixCentre_ = std::clamp((std::fabs(feedback_) + 1.0f) * 0.5f, 0.0f, 1.0f);
  kernel_.net = phaserBtNetwork(double(feedback_), pendingSections_, double(sampleRate()));
  updateWet();
  for (int c = 0; c < 2; ++c) {
    kernel_.colour[c][0] = kernel_.colour[c][1] = 0.0;
    for (auto& st : kernel_.section[c]) st[0] = st[1] = 0.0;
  }
}

void OraPhaserBT::updateSweepRange() noexcept {
  const float a = cornerLow_ * freq1Factor_;
  const float b = cornerHigh_ * freq2Factor_;
  const float centre = std::sqrt(a * b);
  const float span = std::fabs(a - b) / centre > 0.001f ? 0.28853902f * std::log(std::sqrt(b / a)) : 0.0f;
  const bool snap = !isProcessing();
  ramp_.setTarget(kCentreLane, centre, snap);
  ramp_.setTarget(kSpanLane, span, snap);
}

void OraPhaserBT::updateWet() noexcept {
  const float a = dryWet_;
  const float c = mixCentre_;
  wetValue_ = a < 0.5f ? 2.0f * a * c : (2.0f * a - 1.0f) * (1.0f - c) + c;
  // A pending redesign holds the wet path at 0 until it has switched.
  if (state() == Active && !redesignPending_) ramp_.setTarget(kWetLane, wetValue_);
}

bool OraPhaserBT::onInitialize() {
  ramp_ = ParameterRamp<4>();
  kernel_ = OraPhaserBtKernelState();
  cornerLow_ = 93.0f;
  cornerHigh_ = 2960.0f;
  freq1Factor_ = freq2Factor_ = 1.0f;
  strength_ = 0.74f;
  invertSign_ = 1.0f;
  colour_ = 0.0f;
  feedback_ = pendingFeedback_ = 0.0f;
  pendingSections_ = 2;
  redesignPending_ = false;
  mixCentre_ = 0.5f;
  dryWet_ = wetValue_ = 0.5f;
  configureLfo(rate_.lfo());
  updateSweepRange();
  ramp_.setTarget(kWetLane, 0.0f, true);
  ramp_.setTarget(kSpreadLane, 0.0f, true);
  lamp_.store(0.0f);
  onReset();
  return true;
}

void OraPhaserBT::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize, 0.01);
  rate_.prepare(sampleRate);
  kernel_.piOverRate = float(kPi / double(sampleRate));
  kernel_.net = phaserBtNetwork(double(feedback_), kernel_.net.sections, double(sampleRate));
}

void OraPhaserBT::onReset() {
  // A change held back for a fade has nothing left to fade: it applies now.
  if (redesignPending_) applyRedesign();
  for (int c = 0; c < 2; ++c) {
    kernel_.colour[c][0] = kernel_.colour[c][1] = 0.0;
    for (auto& st : kernel_.section[c]) st[0] = st[1] = 0.0;
  }
}

void OraPhaserBT::onActivate(bool fade) noexcept {
  ramp_.applyBypassGain(kWetLane, redesignPending_ ? 0.0f : wetValue_, fade);
}

void OraPhaserBT::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kWetLane, 0.0f, fade); }

void OraPhaserBT::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processOraPhaserBt(ramp_, rate_.lfo(), kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraPhaserBT::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  if (redesignPending_ && (state() == Off || (ramp_.rampState == ParameterRamp<4>::kFinished &&
                                              (state() != Active || ramp_.current[kWetLane] == 0.0f))))
    applyRedesign();
  lamp_.store(rate_.lamp(isProcessing()));
}

}  // namespace VL::DSP
