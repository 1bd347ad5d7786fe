#include "dsp/models/ora_tremolo.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"

#include "dsp/coefficients/ora_tremolo_coefficients.h"

namespace VL::DSP {

namespace {

constexpr float kTwoPi = 6.283f;

}  // namespace

void OraTremolo::configureLfo(LFOHelper& lfo) noexcept {
  lfo.setRange(kMinRateHz, kMaxRateHz);
  lfo.setNoteRange(NoteValue::k1_32, 31);
  lfo.setCurve(SyncCurve::PitchLinear, 2.0);
}

void OraTremolo::tempoChanged(double bpm) noexcept {
  rate_.tempoChanged(bpm);
  updateCoefficients();
}

void OraTremolo::setParamRate(float x) noexcept {
  rate_.setPosition(x);
  updateCoefficients();
}

void OraTremolo::setRateHz(double hz) noexcept {
  rate_.setRateHz(hz);
  updateCoefficients();
}

void OraTremolo::setParamTempoSync(bool on) noexcept {
  rate_.setSynced(on);
  updateCoefficients();
}

void OraTremolo::setParamUp(float x) noexcept {
  if (!clampUnit(x)) return;
  up_ = x;
  riseFactor_ = oraTremoloSpeedFactor(x);
  updateCoefficients();
}

void OraTremolo::setParamDown(float x) noexcept {
  if (!clampUnit(x)) return;
  down_ = x;
  fallFactor_ = oraTremoloSpeedFactor(x);
  updateCoefficients();
}

void OraTremolo::setParamIntens(float x) noexcept {
  if (!clampUnit(x)) return;
  floor_ = 1.0f - x;
  ramp_.setTarget(kFloorLane, floor_, state() == Off);
}

void OraTremolo::setParamWidth(float x) noexcept {
  if (!clampUnit(x)) return;
  kernel_.width = 1.6f * x - 0.8f;
}

void OraTremolo::setParamStereo(bool on) noexcept { kernel_.stereo = on ? 1.0f : 0.0f; }

void OraTremolo::updateCoefficients() noexcept {
  kernel_.rise = oraTremoloCoefficient(rate_.rateHz(), riseFactor_, radiansPerSample_, limit_);
  kernel_.fall = oraTremoloCoefficient(rate_.rateHz(), fallFactor_, radiansPerSample_, limit_);
}

bool OraTremolo::onInitialize() {
  ramp_ = ParameterRamp<4>();
  ramp_.setTarget(kDryLane, 1.0f, true);
  ramp_.setTarget(kWetLane, 0.0f, true);
  ramp_.setTarget(kFloorLane, 0.0f, true);
  floor_ = 0.0f;
  kernel_ = OraTremoloKernelState();
  riseFactor_ = oraTremoloSpeedFactor(up_);
  fallFactor_ = oraTremoloSpeedFactor(down_);
  configureLfo(rate_.lfo());
  lamp_.store(0.0f);
  onReset();
  return true;
}

void OraTremolo::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  rate_.prepare(sampleRate);
  radiansPerSample_ = kTwoPi / sampleRate;
  limit_ = 150.0f * radiansPerSample_;
  updateCoefficients();
}

void OraTremolo::onActivate(bool fade) noexcept {
  ramp_.setTarget(kDryLane, 0.0f);
  ramp_.applyBypassGain(kWetLane, 1.0f, fade);
}

void OraTremolo::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kDryLane, 1.0f);
  ramp_.applyBypassGain(kWetLane, 0.0f, fade);
}

void OraTremolo::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processOraTremolo(ramp_, rate_.lfo(), kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraTremolo::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  lamp_.store(lfoLamp(isProcessing(), rate_.lfo().value() - double(kernel_.width), rate_.rateHz()));
}

}  // namespace VL::DSP
