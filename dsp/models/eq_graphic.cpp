#include "dsp/models/eq_graphic.h"

#include "dsp/models/eq_curve.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<EQ_Graphic>, "the EQ_Graphic is copied as an image");

bool EQ_Graphic::onInitialize() {
  ramp_ = ParameterRamp<36>{};
  pitchMin_ = 40.0f;
  pitchMax_ = 100.0f;
  gainRange_ = 10.0f;
  for (float& v : bandValue_) v = 0.0f;
  volume_ = eqLevelGain(0.0f);
  ramp_.setTarget(kOutputLane, volume_);
  ramp_.setTarget(kOutputLane + 1, volume_);
  updateBands();
  bandLabelsChanged_.store(true);
  onReset();
  return true;
}

void EQ_Graphic::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  updateBands();
}

void EQ_Graphic::onReset() {
  bands_.reset();
  refresh_ = true;
}

void EQ_Graphic::settle() noexcept {
  if (state() == Off) ramp_.snapToTargets();
  refresh_ = true;
}

void EQ_Graphic::designBand(int band) noexcept {
  const float g = graphicBandGain(bandValue_[band], gainRange_);
  const PeakBandTargets t = peakBandTargets(layout_.hz[band], g, layout_.ratio, sampleRate());
  ramp_.setTarget(frequencyLane(band), t.k);
  ramp_.setTarget(dampingLane(band), t.d);
  ramp_.setTarget(gainLane(band), t.g);
  roots_[band] = peakBandRoots(layout_.hz[band], g, layout_.ratio);
}

void EQ_Graphic::updateBands() noexcept {
  layout_ = graphicBandLayout(pitchMin_, pitchMax_);
  for (int b = 0; b < kBands; ++b) designBand(b);
  settle();
  responseChanged_.store(true);
}

void EQ_Graphic::setPitchMin(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  pitchMin_ = graphicLowestNote(x);
  updateBands();
  bandLabelsChanged_.store(true);
}

void EQ_Graphic::setPitchMax(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  pitchMax_ = graphicHighestNote(x);
  updateBands();
  bandLabelsChanged_.store(true);
}

void EQ_Graphic::setGainRange(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  gainRange_ = graphicGainRange(x);
  updateBands();
}

void EQ_Graphic::setBand(int band, float v) noexcept {
  float x = 0.0f;
  if (band < 0 || band >= kBands || !pedal::knob(v, x)) return;
  bandValue_[band] = 2.0f * x - 1.0f;
  designBand(band);
  settle();
  responseChanged_.store(true);
}

void EQ_Graphic::setVolume(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  volume_ = eqLevelGain(x);
  ramp_.setTarget(kOutputLane, volume_);
  ramp_.setTarget(kOutputLane + 1, volume_);
  settle();
}

void EQ_Graphic::onActivate(bool fade) noexcept {
  ramp_.applyBypassGain(kFadeLane, 1.0f, fade);
  refresh_ = true;
}

void EQ_Graphic::onDeactivate(bool fade) noexcept {
  ramp_.applyBypassGain(kFadeLane, 0.0f, fade);
  refresh_ = true;
}

void EQ_Graphic::advanceBlock() noexcept {
  advanceBypassFade(ramp_);
  if (peakRampNeedsDesign(ramp_)) refresh_ = true;
}

void EQ_Graphic::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  processPeakBlock(ramp_, bands_, refresh_, kOutputLane, kFadeLane, inputs, outputs, frames);
}

void EQ_Graphic::fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept {
  responseChanged_.store(false);
  CurveSection sections[kBands];
  for (int b = 0; b < kBands; ++b) sections[b] = {roots_[b].zeros, roots_[b].poles};
  fillGraphicCurve(sections, kBands, pitchMin_, pitchMax_, gainRange_, rows, columns, height);
}

}  // namespace VL::DSP
