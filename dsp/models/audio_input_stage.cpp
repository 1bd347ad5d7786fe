#include "dsp/models/audio_input_stage.h"

#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/audio_input_stage_coefficients.h"

namespace VL::DSP {

void AudioInputStage::setAmp(float amp) noexcept {
  amp_.store(unitParameter(amp, amp_.load()));
  gain_ = inputStageGain(amp_.load());
  updateMatrix();
}

void AudioInputStage::setGate(bool on) noexcept {
  gateOn_.store(on);
  fade_.setTarget(on ? 1.0f : 0.0f);
}

void AudioInputStage::setLeftChannelOn(bool on) noexcept {
  leftOn_.store(on);
  if (on && linked()) {
    routing_.b = false;
    routing_.a = false;
  }
  updateMatrix();
}

void AudioInputStage::setRightChannelOn(bool on) noexcept {
  rightOn_.store(on);
  if (on && linked()) {
    routing_.b = true;
    routing_.a = false;
  }
  updateMatrix();
}

bool AudioInputStage::isLeftChannelOn() const noexcept {
  if (linked()) return !routing_.a && !routing_.b && (routing_.c || routing_.d);
  return leftOn_.load();
}

bool AudioInputStage::isRightChannelOn() const noexcept {
  if (linked()) return !routing_.a && routing_.b && (routing_.c || routing_.d);
  return rightOn_.load();
}

void AudioInputStage::setLoopRouting(const InputRouting& routing) noexcept {
  routing_ = routing;
  updateMatrix();
}

void AudioInputStage::setThreshold(float threshold) noexcept {
  thresholdCache_.store(unitParameter(threshold, thresholdCache_.load()));
  gate_.setParamThreshold(threshold);
}

float AudioInputStage::getThreshold() noexcept {
  if (gate_.thresholdChanged()) thresholdCache_.store(gate_.getParamThreshold());
  return thresholdCache_.load();
}

void AudioInputStage::learnThreshold(bool on) noexcept {
  if (on) gate_.startLearning();
}

float AudioInputStage::displayGateLamp() const noexcept {
  if (!gateOn_.load()) return 0.0f;
  return 1.0f - gate_.currentGain();
}

void AudioInputStage::updateMatrix() noexcept {
  const InputMatrix m = inputStageMatrix(gain_, linked(), isLeftChannelOn(), isRightChannelOn());
  // A stage that does not run takes the matrix at once; a running one ramps.
  const bool snap = !isProcessing();
  for (int lane = 0; lane < 4; ++lane) matrix_.setTarget(lane, m.m[lane], snap);
}

void AudioInputStage::process(float* left, float* right, int32_t frames) noexcept {
  if (!isProcessing() || frames <= 0) return;
  applyInputMatrix(matrix_, left, right, frames);
  if (gateActive_) {
    const bool learning = gate_.isLearning();
    for (int32_t i = 0; i < frames; ++i) {
      const float l = left[i];
      const float r = right[i];
      if (learning) gate_.learnFrame(l, r);
      float fl = l;
      float fr = r;
      const float g = gate_.processFrame(fl, fr);
      const float f = fade_.at(i);
      left[i] = f * g * fl + (1.0f - f) * l;
      right[i] = f * g * fr + (1.0f - f) * r;
    }
    fade_.moveOn(frames);
    gate_.publishGain();
  }
  leftPeak_.store(raisePeak(leftPeak_.load(), left, frames));
  rightPeak_.store(raisePeak(rightPeak_.load(), right, frames));
}

void AudioInputStage::advanceBlock() noexcept {
  const bool on = gateOn_.load();
  if (fade_.pending && on) gateActive_ = true;
  // A gate switched off stops running once its fade has landed (also when
  // there was nothing left to fade).
  if (fade_.advance() && !on) gateActive_ = false;
  matrix_.advance();
  gate_.advanceLearnCountdown();
}

bool AudioInputStage::onInitialize() {
  matrix_ = ParameterRamp<4>{};
  const int32_t count = fade_.count;
  fade_ = GateFade{};
  fade_.count = count;
  gateActive_ = false;
  return gate_.initialize();
}

void AudioInputStage::onRelease() { gate_.release(); }

void AudioInputStage::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  matrix_.setRampLength(double(sampleRate), blockSize);
  fade_.count = rampBlockCount(double(sampleRate), blockSize);
  fade_.step = rampStepFactor(fade_.count, blockSize);
  gate_.prepare(sampleRate, blockSize, 1);
  gate_.setParamRelease(kGateRelease);
  gate_.setParamHissFilter(kGateHissFilter);
}

void AudioInputStage::onReset() {
  resetMember(gate_);
  matrix_.snapToTargets();
  fade_.snap();
  gateActive_ = gateOn_.load();
}

void AudioInputStage::onActivate(bool fade) noexcept { gate_.activate(fade); }

void AudioInputStage::onDeactivate(bool fade) noexcept { gate_.deactivate(fade); }

}  // namespace VL::DSP
