#include "dsp/models/noise_gate.h"

#include <algorithm>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/noise_gate_coefficients.h"

namespace VL::DSP {

void NoiseGate::setAttackSamples(int32_t samples) noexcept {
  coefs_.attackSamples = samples;
  coefs_.attackStep = noiseGateAttackStep(samples);
}

void NoiseGate::setParamAttack(float value) noexcept {
  attack_ = unitParameter(value, attack_);
  if (state() != Active) return;
  setAttackSamples(noiseGateAttackSamples(attack_, sampleRate()));
}

void NoiseGate::setParamHold(float value) noexcept {
  hold_ = unitParameter(value, hold_);
  coefs_.holdBlocks = noiseGateHoldBlocks(hold_, blocksPerSecond_);
  // Only a hold that is counting down restarts: a gate the signal holds
  // open (no hold pending) stays open.
  if (kernel_.holdCounter >= 0) kernel_.holdCounter = coefs_.holdBlocks;
}

void NoiseGate::setParamRelease(float value) noexcept {
  release_ = unitParameter(value, release_);
  coefs_.releaseFactor = noiseGateReleaseFactor(release_, sampleRate());
  if (kernel_.state == NoiseGateKernel::kClosed) kernel_.multiplier = coefs_.releaseFactor;
}

void NoiseGate::setThresholdLevel(float value) noexcept {
  const float v = unitParameter(value, thresholdValue_.load());
  thresholdValue_.store(v);
  // Only an active gate compares with it: activation applies it, and a gate
  // switched off with fade keeps its open threshold.
  if (state() == Active) coefs_.threshold = noiseGateThresholdLevel(v);
}

void NoiseGate::startLearning() noexcept {
  learning_.store(true);
  thresholdChanged_.storeRelease(false);
  coefs_.threshold = noiseGateThresholdLevel(0.0f);
  learnCountdown_ = learnLength_;
  kernel_.holdCounter = -1;
  kernel_.startRelease(coefs_);
  kernel_.previousDifference = -1.0f;
}

void NoiseGate::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0) return;
  if (!isProcessing() || initState() != Prepared) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  kernel_.processBlock(coefs_, learning_.load(), inputs[0], inputs[1], outputs[0], outputs[1], frames);
  shownGain_.store(kernel_.gain);
}

void NoiseGate::advanceHold() noexcept {
  if (kernel_.holdCounter == 0) kernel_.startRelease(coefs_);
  if (kernel_.holdCounter >= 0) --kernel_.holdCounter;  // rests at -1
  if (learnCountdown_ == 0) {
    learning_.store(false);
    thresholdValue_.store(noiseGateThresholdValue(coefs_.threshold));
    thresholdChanged_.storeRelease(true);
  }
  if (learnCountdown_ >= 0) --learnCountdown_;
  if (switchingOff_ && kernel_.state == NoiseGateKernel::kOpen && kernel_.attackCountdown < 0) {
    finishFadeOut();
    switchingOff_ = false;
  }
}

float NoiseGate::displayGateLamp() const noexcept {
  if (!isProcessing()) return 0.0f;
  const float g = shownGain_.load();
  return g < 1.0f ? 1.0f - g : 0.0f;
}

bool NoiseGate::onInitialize() {
  blocksPerSecond_ = 1.0f;
  attack_ = release_ = hold_ = 0.0f;
  learning_.store(false);
  thresholdChanged_.store(false);
  learnCountdown_ = -1;
  learnLength_ = 0;
  switchingOff_ = false;
  thresholdValue_.store(0.0f);
  coefs_ = NoiseGateCoefficients{};
  coefs_.threshold = 0.0f;
  kernel_.reset();
  shownGain_.store(1.0f);
  return true;
}

void NoiseGate::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  blocksPerSecond_ = blockSize > 0 ? usableRate(sampleRate) / float(blockSize) : 1.0f;
  learnLength_ = rampBlockCount(double(sampleRate), blockSize, kLearnSeconds);
  if (state() == Active) setAttackSamples(noiseGateAttackSamples(attack_, sampleRate));
  coefs_.holdBlocks = noiseGateHoldBlocks(hold_, blocksPerSecond_);
  kernel_.holdCounter = coefs_.holdBlocks;
  coefs_.releaseFactor = noiseGateReleaseFactor(release_, sampleRate);
  if (kernel_.state == NoiseGateKernel::kClosed) kernel_.multiplier = coefs_.releaseFactor;
}

void NoiseGate::onReset() noexcept {
  kernel_.reset();
  switchingOff_ = false;
  shownGain_.store(1.0f);
}

void NoiseGate::onActivate(bool /*fade*/) noexcept {
  switchingOff_ = false;
  coefs_.threshold = noiseGateThresholdLevel(thresholdValue_.load());
  learning_.store(false);
  thresholdChanged_.store(false);
  learnCountdown_ = -1;
  setAttackSamples(noiseGateAttackSamples(attack_, sampleRate()));
}

void NoiseGate::onDeactivate(bool fade) noexcept {
  learning_.store(false);
  learnCountdown_ = -1;
  switchingOff_ = true;
  kernel_.holdCounter = -1;
  coefs_.threshold = noiseGateThresholdLevel(0.0f);
  setAttackSamples(fade ? noiseGateFadeSamples(sampleRate()) : 0);
  // A gate that is not open starts opening now, so it also turns Off over
  // silence (which never crosses even the lowest threshold).
  if (fade && kernel_.state == NoiseGateKernel::kClosed) kernel_.startOpening(coefs_);
}

}  // namespace VL::DSP
