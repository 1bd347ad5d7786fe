#include "dsp/models/eq_param.h"

#include <cmath>

#include "dsp/coefficients/eq_param_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<EQ_Param>, "the EQ_Param is copied as an image");

float EQ_Param::frequencyOf(float v) noexcept {
  float x = 0.0f;
  return pedal::knob(v, x) ? parametricBandFrequency(x) : NAN;
}

float EQ_Param::ratioOf(float v) noexcept {
  float x = 0.0f;
  return pedal::knob(v, x) ? parametricBandRatio(x) : NAN;
}

bool EQ_Param::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  for (int b = 0; b < 2; ++b) {
    frequency_[b] = 0.0f;
    gain_[b] = 1.0f;
    ratio_[b] = 1.0f;
    roots_[b] = PeakBandRoots{};
  }
  volume_ = eqLevelGain(0.0f);
  ramp_.setTarget(kOutputLane, volume_);
  ramp_.setTarget(kOutputLane + 1, volume_);
  updatePeakFilterBand();
  onReset();
  return true;
}

void EQ_Param::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  updatePeakFilterBand();
}

void EQ_Param::onReset() {
  bands_.reset();
  refresh_ = true;
}

void EQ_Param::settle() noexcept {
  if (!running()) ramp_.snapToTargets();
  refresh_ = true;
}

void EQ_Param::updatePeakFilterBand() noexcept {
  for (int b = 0; b < 2; ++b) {
    const PeakBandTargets t = peakBandTargets(frequency_[b], gain_[b], ratio_[b], sampleRate());
    ramp_.setTarget(kFrequencyLane + b, t.k);
    ramp_.setTarget(kDampingLane + b, t.d);
    ramp_.setTarget(kGainLane + b, t.g);
    roots_[b] = peakBandRoots(frequency_[b], gain_[b], ratio_[b]);
  }
  settle();
  responseChanged_.store(true);
}

void EQ_Param::setBandFrequency(int band, float hz) noexcept {
  if (std::isnan(hz) || band < 0 || band > 1) return;
  frequency_[band] = hz < 1.0f ? 1.0f : (hz > 1e6f ? 1e6f : hz);
  updatePeakFilterBand();
}

void EQ_Param::setBandRatio(int band, float ratio) noexcept {
  if (std::isnan(ratio) || band < 0 || band > 1) return;
  ratio_[band] = ratio < 1.0001f ? 1.0001f : (ratio > 100.0f ? 100.0f : ratio);
  updatePeakFilterBand();
}

void EQ_Param::setGain(int band, float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  gain_[band] = eqLevelGain(x);
  updatePeakFilterBand();
}

void EQ_Param::setVolume(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  volume_ = eqLevelGain(x);
  ramp_.setTarget(kOutputLane, volume_);
  ramp_.setTarget(kOutputLane + 1, volume_);
  settle();
}

void EQ_Param::onActivate(bool fade) noexcept {
  ramp_.applyBypassGain(kFadeLane, 1.0f, fade);
  refresh_ = true;
}

void EQ_Param::onDeactivate(bool fade) noexcept {
  ramp_.applyBypassGain(kFadeLane, 0.0f, fade);
  refresh_ = true;
}

void EQ_Param::advanceBlock() noexcept {
  advanceBypassFade(ramp_);
  if (peakRampNeedsDesign(ramp_)) refresh_ = true;
}

void EQ_Param::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  processPeakBlock(ramp_, bands_, refresh_, kOutputLane, kFadeLane, inputs, outputs, frames);
}

void EQ_Param::fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept {
  responseChanged_.store(false);
  const CurveSection sections[2] = {{roots_[0].zeros, roots_[0].poles}, {roots_[1].zeros, roots_[1].poles}};
  fillLogCurve(sections, 2, 1.0, rows, columns, height);
}

}  // namespace VL::DSP
