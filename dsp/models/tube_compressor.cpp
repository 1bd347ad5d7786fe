#include "dsp/models/tube_compressor.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"
#include "dsp/models/shared/attack_hand_over.h"
#include "dsp/coefficients/tube_compressor_coefficients.h"

namespace VL::DSP {

static_assert(isImageCopyable<TubeCompressor>, "the tube compressor is copied as an image");

namespace {
using K = TubeCompressorKernel;
bool unit(float x, float& out) noexcept {
  if (std::isnan(x)) return false;
  out = std::clamp(x, 0.0f, 1.0f);
  return true;
}
}  // namespace

void TubeCompressor::setLane(int lane, float value) noexcept {
  ramp_.setTarget(lane, value);
  if (!isProcessing()) ramp_.snapToTargets();
}

void TubeCompressor::setInputGain(float x) noexcept {
  if (unit(x, x)) setLane(K::kInputGain, tubeCompressorInputGain(x));
}
void TubeCompressor::setOutputGain(float x) noexcept {
  if (unit(x, x)) setLane(K::kOutputDb, tubeCompressorOutputDb(x));
}
void TubeCompressor::setDrive(float x) noexcept {
  if (unit(x, x)) setLane(K::kDrive, tubeCompressorDrive(x));
}
void TubeCompressor::setThreshold(float x) noexcept {
  if (unit(x, x)) setLane(K::kThresholdDb, tubeCompressorThresholdDb(x));
}
void TubeCompressor::setRatio(float x) noexcept {
  if (unit(x, x)) setLane(K::kNegatedRatio, -x);
}
void TubeCompressor::setKnee(float x) noexcept {
  if (unit(x, x)) knee_ = tubeCompressorKneeDb(x);
}
void TubeCompressor::setDynamic(float x) noexcept {
  if (unit(x, x)) dynamic_ = tubeCompressorDynamic(x);
}

void TubeCompressor::setAttack(float x) noexcept {
  if (!unit(x, attack_)) return;
  attackCoef_ = tubeCompressorAttack(attack_, k_);
  if (attackCoef_ == 0.0f) kernel_.overshoot = 0.0f;
  if (state() == Active && attackSettled_) ramp_.setTarget(K::kAttack, attackCoef_);
}

void TubeCompressor::setRelease(float x) noexcept {
  if (!unit(x, release_)) return;
  releaseFactor_ = tubeCompressorRelease(release_, sampleRate());
}

void TubeCompressor::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (!isProcessing()) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  kernel_.processBlock(ramp_, releaseFactor_, knee_, dynamic_, sideChain_, inputs[0], inputs[1], inputs[2], inputs[3],
                       outputs[0], outputs[1], frames);
  shownReduction_.store(kernel_.reduction);
}

void TubeCompressor::advanceBypassFade() noexcept {
  const int32_t before = ramp_.rampState;
  EffectBase::advanceBypassFade(ramp_);
  compressor::handOverAttack(ramp_, before, K::kAttack, attackCoef_, attackSettled_);
}

float TubeCompressor::getGainLevel() const noexcept {
  return isProcessing() ? tubeCompressorGainLevel(shownReduction_.load()) : 1.0f;
}

bool TubeCompressor::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  k_ = 1.0f;
  releaseFactor_ = 0.0f;
  knee_ = tubeCompressorKneeDb(0.0f);
  attackCoef_ = 0.0f;
  dynamic_ = 1.0f;
  attack_ = release_ = 0.0f;
  sideChain_ = false;
  attackSettled_ = true;
  kernel_.reset();
  shownReduction_.store(0.0f);
  return true;
}

void TubeCompressor::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = 6.283f / usableRate(sampleRate);
  attackCoef_ = tubeCompressorAttack(attack_, k_);
  if (state() == Active && attackSettled_) ramp_.setTarget(K::kAttack, attackCoef_);
  releaseFactor_ = tubeCompressorRelease(release_, sampleRate);
}

void TubeCompressor::onReset() noexcept {
  kernel_.reset();
  shownReduction_.store(0.0f);
}

void TubeCompressor::onActivate(bool fade) noexcept {
  // The note of Attack 0: MIDI 60.
  const float fastest = tubeCompressorAttack(0.0f, k_);
  compressor::startWithFastestAttack(ramp_, K::kAttack, fastest, attackSettled_);
  ramp_.applyBypassGain(K::kFade, 1.0f, fade);
}

void TubeCompressor::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(K::kFade, 0.0f, fade); }

}  // namespace VL::DSP
