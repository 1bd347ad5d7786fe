#include "dsp/models/ora_limiter.h"

#include <algorithm>

#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/ora_limiter_coefficients.h"

namespace VL::DSP {

namespace {
constexpr int kGainLeft = OraLimiterKernel::kGainLeftLane;
constexpr int kGainRight = OraLimiterKernel::kGainRightLane;
constexpr int kMix = OraLimiterKernel::kMixLane;
}  // namespace

void OraLimiter::setParamLimit(float value) noexcept {
  limit_ = unitParameter(value, limit_);
  coefs_.limitLevel = oraLimiterLimitLevel(limit_);
  coefs_.kneeLevel = oraLimiterKneeLevel(coefs_.limitLevel);
}

void OraLimiter::setParamRelease(float value) noexcept {
  release_ = unitParameter(value, release_);
  coefs_.releaseFactor = oraLimiterReleaseFactor(release_, sampleRate());
  if (kernel_.holdCounter < 0) kernel_.recovery = coefs_.releaseFactor;
}

void OraLimiter::setParamHold(float value) noexcept {
  hold_ = unitParameter(value, hold_);
  coefs_.holdBlocks = oraLimiterHoldBlocks(hold_, blocksPerSecond_);
  kernel_.holdCounter = coefs_.holdBlocks;
}

void OraLimiter::setParamVolume(float value) noexcept {
  volume_ = unitParameter(value, volume_);
  if (state() != Active) return;
  const float gain = oraLimiterVolumeGain(volume_);
  ramp_.setTarget(kGainLeft, gain);
  ramp_.setTarget(kGainRight, gain);
}

void OraLimiter::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0) return;
  if (!isProcessing()) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  kernel_.processBlock(coefs_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
  publishReadOuts();
}

void OraLimiter::processStereo(float* left, float* right, int32_t frames) noexcept {
  float* pair[2] = {left, right};
  process(pair, pair, frames);
}

void OraLimiter::advanceBypassFade() noexcept {
  ramp_.advance();
  kernel_.advanceHold(coefs_);
  if (ramp_.rampState == ParameterRamp<4>::kFinished) finishFadeOut();
  publishReadOuts();
}

bool OraLimiter::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  blocksPerSecond_ = 1.0f;
  release_ = volume_ = limit_ = hold_ = kDefaultValue;
  // The levels follow the stored Limit from the start (0.5: 0 dB), so a
  // limiter whose Limit is never set limits where its value says.
  coefs_ = oraLimiterCoefficients(limit_, hold_, release_, 1.0f, blocksPerSecond_);
  coefs_.releaseFactor = 1.0f;
  coefs_.holdBlocks = -1;
  kernel_.reset();
  publishReadOuts();
  return true;
}

void OraLimiter::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  blocksPerSecond_ = blockSize > 0 ? usableRate(sampleRate) / float(blockSize) : 1.0f;
  coefs_ = oraLimiterCoefficients(limit_, hold_, release_, sampleRate, blocksPerSecond_);
  kernel_.holdCounter = coefs_.holdBlocks;
}

void OraLimiter::onReset() noexcept {
  kernel_.reset();
  ramp_.snapToTargets();
  publishReadOuts();
}

void OraLimiter::onActivate(bool fade) noexcept {
  const float gain = oraLimiterVolumeGain(volume_);
  ramp_.setTarget(kMix, 1.0f);
  ramp_.setTarget(kGainLeft, gain);
  ramp_.setTarget(kGainRight, gain);
  if (!fade) ramp_.snapToTargets();
  publishReadOuts();
}

void OraLimiter::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kGainLeft, 1.0f);
  ramp_.setTarget(kGainRight, 1.0f);
  ramp_.setTarget(kMix, 0.0f);
  kernel_.holdCounter = 0;
  if (!fade) ramp_.snapToTargets();
  publishReadOuts();
}

void OraLimiter::publishReadOuts() noexcept {
  shownGain_.store(kernel_.gain);
  lamp_.store(isProcessing() && kernel_.gain < 1.0f ? 1.0f : 0.0f);
}

}  // namespace VL::DSP
