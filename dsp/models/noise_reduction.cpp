#include "dsp/models/noise_reduction.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/noise_reduction_coefficients.h"

namespace VL::DSP {

void NoiseReduction::setParamThreshold(float value) noexcept {
  if (learning_.load()) return;
  threshold_.store(unitParameter(value, threshold_.load()));
  updateHissFilter();
  thresholdChanged_.storeRelease(false);
}

void NoiseReduction::setParamHissFilter(float value) noexcept {
  hiss_ = unitParameter(value, hiss_);
  updateHissFilter();
}

void NoiseReduction::setParamRelease(float value) noexcept {
  release_ = unitParameter(value, release_);
  noiseReductionSetRelease(coefs_, release_, sampleRate());
}

float NoiseReduction::getParamThreshold() noexcept {
  thresholdChanged_.exchangeAcquireRelease(false);
  return threshold_.load();
}

void NoiseReduction::updateHissFilter() noexcept {
  noiseReductionSetLevels(coefs_, threshold_.load(), hiss_);
  if (hiss_ > 0.0f && !(previousHiss_ > 0.0f)) kernel_.clearHiss();
  previousHiss_ = hiss_;
}

void NoiseReduction::startLearning() noexcept {
  // The levels follow the threshold of 0 at once: a learning pass over
  // silence then leaves threshold and detector agreeing (the threshold
  // stays 0), and the learning level is the -80 dB floor.
  threshold_.store(0.0f);
  updateHissFilter();
  thresholdChanged_.storeRelease(false);
  learnCountdown_ = learnLength_;
  learning_.store(true);
}

void NoiseReduction::advanceLearnCountdown() noexcept {
  if (learnCountdown_ == 0) {
    learning_.store(false);
    thresholdChanged_.storeRelease(true);
  }
  if (learnCountdown_ >= 0) --learnCountdown_;
}

void NoiseReduction::learnFrame(float left, float right) noexcept {
  const float peak = 4.0f * std::max(std::fabs(left), std::fabs(right));
  if (!(peak > coefs_.learnLevel)) return;
  threshold_.store(noiseReductionLearntThreshold(peak));
  updateHissFilter();
}

void NoiseReduction::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0) return;
  if (!isProcessing() || initState() != Prepared) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  if (!learning_.load()) {
    kernel_.processBlock(coefs_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
  } else {
    for (int32_t i = 0; i < frames; ++i) {
      float l = inputs[0][i];
      float r = inputs[1][i];
      learnFrame(l, r);
      const float g = kernel_.processSample(coefs_, l, r);
      outputs[0][i] = g * l;
      outputs[1][i] = g * r;
    }
  }
  publishGain();
}

bool NoiseReduction::onInitialize() {
  learnCountdown_ = -1;
  learnLength_ = 0;
  release_ = 0.0f;
  hiss_ = 0.0f;
  previousHiss_ = 0.0f;
  learning_.store(false);
  thresholdChanged_.store(false);
  coefs_ = noiseReductionCoefficients(threshold_.load(), hiss_, release_, 1.0f);
  kernel_.clear();
  publishGain();
  return true;
}

void NoiseReduction::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  coefs_ = noiseReductionCoefficients(threshold_.load(), hiss_, release_, sampleRate);
  previousHiss_ = hiss_;
  kernel_.clear();
  learnLength_ = rampBlockCount(double(sampleRate), blockSize, kLearnSeconds);
}

void NoiseReduction::onReset() {
  kernel_.clear();
  publishGain();
}

void NoiseReduction::onDeactivate(bool fade) noexcept {
  // No fade of its own: a fade-out ends at once.
  if (fade) finishFadeOut();
}

}  // namespace VL::DSP
