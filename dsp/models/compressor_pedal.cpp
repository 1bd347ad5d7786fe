#include "dsp/models/compressor_pedal.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"
#include "dsp/models/shared/attack_hand_over.h"
#include "dsp/coefficients/compressor_pedal_coefficients.h"

namespace VL::DSP {

static_assert(isImageCopyable<CompressorPedal>, "the stomp compressor is copied as an image");

namespace {
using K = CompressorPedalKernel;
// The attack the fade-in runs with: the note of Attack 0, 106.1 Hz.
constexpr float kFastestAttackHz = 106.1f;
}  // namespace

void CompressorPedal::setParamAttack(float value) noexcept {
  attack_ = unitParameter(value, attack_);
  attackCoef_ = compressorPedalCoefficient(k_, compressorPedalAttackHz(attack_));
  if (state() == Active && attackSettled_) ramp_.setTarget(K::kAttack, attackCoef_);
}

void CompressorPedal::setParamRelease(float value) noexcept {
  release_ = unitParameter(value, release_);
  releaseCoef_ = compressorPedalCoefficient(k_, compressorPedalReleaseHz(release_));
}

void CompressorPedal::setParamSustain(float value) noexcept {
  if (std::isnan(value)) return;
  sustain_ = compressorPedalSustain(std::clamp(value, 0.0f, 1.0f));
  updateGains();
}

void CompressorPedal::setParamThreshold(float value) noexcept {
  if (std::isnan(value)) return;
  threshold_ = compressorPedalThresholdGain(std::clamp(value, 0.0f, 1.0f));
  updateGains();
}

void CompressorPedal::setParamVolume(float value) noexcept {
  if (std::isnan(value)) return;
  volume_ = compressorPedalVolume(std::clamp(value, 0.0f, 1.0f));
  updateGains();
}

void CompressorPedal::setParamSideChain(bool on) noexcept { sideChain_ = on; }

void CompressorPedal::updateGains() noexcept {
  ramp_.setTarget(K::kDetectorLeft, detectorGain());
  ramp_.setTarget(K::kDetectorRight, detectorGain());
  if (state() == Active) {
    ramp_.setTarget(K::kOutputLeft, outputGain());
    ramp_.setTarget(K::kOutputRight, outputGain());
  }
  if (!isProcessing()) ramp_.snapToTargets();
}

void CompressorPedal::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (!isProcessing()) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  kernel_.processBlock(ramp_, releaseCoef_, sideChain_, inputs[0], inputs[1], inputs[2], inputs[3], outputs[0],
                       outputs[1], frames);
  shownEnvelope_.store(kernel_.envelope);
}

void CompressorPedal::advanceBypassFade() noexcept {
  const int32_t before = ramp_.rampState;
  EffectBase::advanceBypassFade(ramp_);
  compressor::handOverAttack(ramp_, before, K::kAttack, attackCoef_, attackSettled_);
}

float CompressorPedal::getMeter() const noexcept { return isProcessing() ? 1.0f - shownEnvelope_.load() : 1.0f; }

bool CompressorPedal::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  k_ = 1.0f;
  attackSettled_ = true;
  attackCoef_ = releaseCoef_ = 0.0f;
  release_ = sustain_ = volume_ = threshold_ = 0.0f;
  sideChain_ = false;
  kernel_.envelope = 0.0f;
  shownEnvelope_.store(0.0f);
  return true;
}

void CompressorPedal::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = 6.283f / usableRate(sampleRate);
  attackCoef_ = compressorPedalCoefficient(k_, compressorPedalAttackHz(attack_));
  if (state() == Active && attackSettled_) ramp_.setTarget(K::kAttack, attackCoef_);
  releaseCoef_ = compressorPedalCoefficient(k_, compressorPedalReleaseHz(release_));
}

void CompressorPedal::onReset() noexcept {
  kernel_.envelope = 0.0f;
  shownEnvelope_.store(0.0f);
}

void CompressorPedal::onActivate(bool fade) noexcept {
  const float fastest = compressorPedalCoefficient(k_, kFastestAttackHz);
  compressor::startWithFastestAttack(ramp_, K::kAttack, fastest, attackSettled_);
  ramp_.setTarget(K::kFade, 1.0f);
  updateGains();
  if (!fade) ramp_.snapToTargets();
}

void CompressorPedal::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(K::kOutputLeft, 1.0f);
  ramp_.setTarget(K::kOutputRight, 1.0f);
  ramp_.setTarget(K::kFade, 0.0f);
  if (!fade) ramp_.snapToTargets();
}

}  // namespace VL::DSP
