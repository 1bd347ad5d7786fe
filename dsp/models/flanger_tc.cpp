#include "dsp/models/flanger_tc.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

#include "dsp/base/lfo_lamp.h"
#include "dsp/base/octave_grid.h"

namespace VL::DSP {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

double FlangerTC::freeRateHz(float x) noexcept { return 0.1 * std::pow(100.0, double(std::clamp(x, 0.0f, 1.0f))); }

double FlangerTC::lfoRateHz() const noexcept { return std::min(effectiveRate_, rateLimitHz(mode_)); }

void FlangerTC::tempoChanged(double bpm) noexcept {
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return;
  beatsPerSecond_ = bpm / 60.0;
  if (sync_) updateRate();
}

void FlangerTC::positionChanged(double quarterNotes, bool playing) noexcept {
  if (!sync_ || !playing || !std::isfinite(quarterNotes)) return;
  const double x = gridRateHalf_ * quarterNotes + 100.0;
  double phase = x - std::round(x - 0.5);
  kernel_.square = 1.0f;
  if (phase > 0.5) {
    kernel_.square = -1.0f;
    phase -= 0.5;
  }
  kernel_.phase = phase;
}

void FlangerTC::setLFORate(float x) noexcept {
  if (!clampUnit(x)) return;
  ratePosition_ = x;
  rateHz_ = freeRateHz(x);
  gridRateHalf_ = octaveGridCyclesPerBeat(rateHz_);
  updateRate();
}

void FlangerTC::setSync(int32_t on) noexcept {
  sync_ = on != 0;
  updateRate();
}

void FlangerTC::updateRate() noexcept {
  effectiveRate_ = sync_ ? gridRateHalf_ * beatsPerSecond_ : rateHz_;
  const double fs = double(sampleRate());
  const double hz = lfoRateHz();
  kernel_.increment = hz / fs;
  // The square is smoothed twice at twice the LFO rate: a rounded sweep.
  kernel_.smoothing = float(1.0 - std::exp(-kTwoPi * 2.0 * hz / fs));
}

void FlangerTC::setMode(int32_t mode) noexcept {
  mode = std::clamp(mode, 0, 2);
  if (mode == requestedMode_) return;
  requestedMode_ = mode;
  if (snap()) {
    modePending_ = false;
    applyMode();
    return;
  }
  modePending_ = true;
  ramp_.setTarget(kMixLane, 0.0f);
}

void FlangerTC::setStereo(int32_t on) noexcept {
  spread_ = on != 0;
  ramp_.setTarget(kSpreadLane, spread_ ? 1.0f : 0.0f, snap());
}

void FlangerTC::setWidth(float x) noexcept {
  if (!clampUnit(x)) return;
  width_ = x;
  updateWidth();
}

void FlangerTC::setIntensity(float x) noexcept {
  if (!clampUnit(x)) return;
  intensity_ = x;
  updateIntensity();
}

void FlangerTC::updateWidth() noexcept {
  const float k = mode_ == 0 ? 1.2f : (mode_ == 1 ? 2.8f : 4.5f);
  sweepWidth_ = k * width_ * width_;
  kernel_.scale = sweepWidth_;
}

void FlangerTC::updateIntensity() noexcept {
  float base = 0.04f, mid = 1.0f, high = 1.0f;
  if (mode_ == 0) mid = 0.9f * intensity_;
  if (mode_ == 1) high = 1.85f * intensity_;
  if (mode_ == 2) base = 0.64f * intensity_;
  const bool s = snap();
  ramp_.setTarget(kFeedbackLane, base, s);
  ramp_.setTarget(kWetLane, 1.0f / (base * high + 1.0f), s);
  ramp_.setTarget(kShapeLane, mid, s);
  ramp_.setTarget(kShapeHighLane, high, s);
}

void FlangerTC::applyMode() noexcept {
  mode_ = requestedMode_;
  // Chorus sits on the longer base delay; pitch modulation and flanger on
  // the short one.
  baseDelay_ = mode_ == 0 ? 0.0044f : 0.00139f;
  wetLevel_ = mode_ == 2 ? 0.425f : 0.5f;
  kernel_.delayScale = baseDelay_ * sampleRate();
  if (state() == Active || snap()) ramp_.setTarget(kMixLane, state() == Active ? wetLevel_ : 0.0f, snap());
  updateIntensity();
  updateRate();
  updateWidth();
}

bool FlangerTC::onInitialize() {
  ramp_ = ParameterRamp<8>();
  requestedMode_ = mode_ = 2;
  modePending_ = false;
  sync_ = spread_ = false;
  rateHz_ = effectiveRate_ = 1.0;
  gridRateHalf_ = octaveGridCyclesPerBeat(1.0);
  beatsPerSecond_ = 2.0;
  intensity_ = 0.5f;
  width_ = 0.5f;
  kernel_.square = 1.0f;
  kernel_.offset = 1.11f;
  lamp_.store(0.0f);
  applyMode();
  onReset();
  return true;
}

void FlangerTC::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  const double fs = double(sampleRate);
  kernel_.length = std::clamp(int32_t(std::lround(0.05 * fs)) + 10, 16, FlangerTCKernelState::kCapacity);
  kernel_.maxDelay = float(kernel_.length - 10);
  const double g = 25132.742 / fs;
  kernel_.tonePole = float((1.0 - g) / (1.0 + g));
  kernel_.toneGain = float(0.54 * g / (1.0 + g));
  kernel_.lowCoefficient = float(std::min(1.0, kTwoPi * 472.0 / fs));
  kernel_.highCoefficient = float(std::min(1.0, kTwoPi * 141.0 / fs));
  kernel_.delayScale = baseDelay_ * sampleRate;
  updateRate();
  onReset();
}

void FlangerTC::onReset() {
  kernel_.phase = 0.0;
  kernel_.write = 0;
  kernel_.previousInput = kernel_.tone = kernel_.highState = kernel_.lowState = 0.0f;
  kernel_.smooth[0] = kernel_.smooth[1] = (kernel_.square + kernel_.offset) * kernel_.scale;
  std::fill(std::begin(kernel_.line), std::end(kernel_.line), 0.0f);
}

void FlangerTC::onActivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 1.0f);
  ramp_.setTarget(kMixLane, modePending_ ? 0.0f : wetLevel_);
  ramp_.applyBypassGain(kInputLane, 1.0f, fade);
}

void FlangerTC::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kFadeLane, 0.0f);
  ramp_.applyBypassGain(kInputLane, 0.0f, fade);
}

void FlangerTC::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processFlangerTC(ramp_, kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void FlangerTC::advanceBlock() noexcept {
  ramp_.advance();
  if (ramp_.rampState == ParameterRamp<8>::kFinished) {
    if (modePending_) {
      modePending_ = false;
      applyMode();
      ramp_.setTarget(kMixLane, state() == Active ? wetLevel_ : 0.0f);
    }
    finishFadeOut();
  }
  lamp_.store(lfoLamp(state() == Active, double(kernel_.square), lfoRateHz()));
}

}  // namespace VL::DSP
