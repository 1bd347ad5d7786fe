#include "dsp/models/cat.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Cat>, "the Cat is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool Cat::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  const WaveShapingTables::TableBase& table = WaveShapingTables::pedalStageTables().cat;
  pedal::attach(clipper_, table);
  ramp_.target[kInputScaleLane] = ramp_.current[kInputScaleLane] = table.inputGain();
  bass_ = balls_ = filter_ = tone_ = distortion_ = treble_ = volumeKnob_ = 0.0f;
  distDrive_ = volume_ = ballsGainMinus1_ = 0.0f;
  toneNote_ = 128.0f;
  toneLimit_ = 0.7352f;
  onReset();
  return true;
}

void Cat::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  coefficients_.fixedA = pedal::coefficient(7.284f, k_);
  coefficients_.fixedB = pedal::coefficient(8.176f, k_);
  setParamBass(bass_);
  setParamTreble(treble_);
  setParamTone(tone_);
  setParamDistortion(distortion_);
  setParamFilter(filter_);
  setParamBalls(balls_);
  setParamVolume(volumeKnob_);
}

void Cat::onReset() {
  clipper_.clear();
  for (float& v : a_) v = 0.0f;
  for (float& v : highPass_) v = 0.0f;
  for (float& v : band_) v = 0.0f;
  low_[0] = low_[1] = 0.0f;
  level_ = lastDrive_ = 0.0f;
  lampLevel_ = 0.0f;
}

void Cat::snap() noexcept {
  if (isProcessing()) return;
  ramp_.snapToTargets();
}

void Cat::setParamBalls(float v) noexcept {
  if (!pedal::knob(v, balls_)) return;
  const float c = exp2Lookup(80.0f * balls_ * 9.965784f + 801.36865f);
  ballsGainMinus1_ = c - 1.0f;
  ramp_.setTarget(kBallsLane, ballsGainMinus1_ * volume_);
  coefficients_.balls =
      pedal::coefficient(exp2Lookup((43.0f - std::max(80.0f * balls_ - 40.0f, 0.0f)) * 5.0f + 1381.8816f), k_);
  snap();
}

void Cat::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  const float r = 1.0f - bass_;
  coefficients_.bass = pedal::coefficient(exp2Lookup(r * r * r * 599.1157f + 1356.8816f), k_);
}

void Cat::applyTone() noexcept {
  coefficients_.tone =
      pedal::coefficient(exp2Lookup((toneNote_ - 67.0f * distDrive_) * 5.0f + 1381.8816f), k_, toneLimit_);
}

void Cat::setParamDistortion(float v) noexcept {
  if (std::isnan(v)) return;
  distortion_ = v;
  const float s = std::sqrt(std::min(std::max(v, 0.0f), 1.0f));
  distDrive_ = s;
  const float a = std::max(1.08f * s - 0.43f, 0.0f);
  coefficients_.distDamping = 2.0f - 2.0f * a;
  toneLimit_ = pedal::sectionLimit(a);
  applyTone();
  ramp_.setTarget(kDistortionLane,
                  (exp2Lookup(597.947f * s + 1200.0f) - 1.0f) * (2.0f - 2.0f * a) * ramp_.target[kInputScaleLane]);
  snap();
}

void Cat::setParamFilter(float v) noexcept {
  if (!pedal::knob(v, filter_)) return;
  coefficients_.filter = pedal::coefficient(exp2Lookup(675.0f - 300.0f * filter_ + 1381.8816f), k_);
}

void Cat::setParamTone(float v) noexcept {
  if (!pedal::knob(v, tone_)) return;
  toneNote_ = 24.0f * tone_ + 128.0f;
  applyTone();
}

void Cat::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  coefficients_.treble = pedal::coefficient(exp2Lookup(300.0f * treble_ + 1731.8816f), k_, kTrebleCap);
}

void Cat::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volumeKnob_)) return;
  volume_ = (exp2Lookup(398.63135f * volumeKnob_ + 801.36865f) - 0.01f) * 0.45641312f;
  ramp_.setTarget(kVolumeLane, volume_);
  ramp_.setTarget(kBallsLane, ballsGainMinus1_ * volume_);
  snap();
}

float Cat::displayDriveLamp() const noexcept {
  return pedal::lamp(isProcessing(), lampLevel_.load(), kLampScale / kTablePoints);
}

void Cat::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || clipper_.table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  const float hpCoef[3] = {c.bass, c.fixedA, c.fixedB};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    a_[0] = 2.0f * x;
    float h[3];
    for (int l = 0; l < 3; ++l) {
      h[l] = a_[l] - highPass_[l];
      highPass_[l] += hpCoef[l] * h[l];
    }
    level_ += c.follower * (a_[3] - level_);
    // Lane 0: the low boost (its low output feeds the drive input); lane
    // 1: the drive section, tuned and damped by Distortion and Tone.
    band_[0] += (h[0] - (band_[0] + low_[0])) * c.balls;
    low_[0] += band_[0] * c.balls;
    band_[1] += (h[1] - (c.distDamping * band_[1] + low_[1])) * c.tone;
    low_[1] += band_[1] * c.tone;
    // Lanes 2 and 3: the output bands on the clipped signal.
    band_[2] += (h[2] - c.outputDamping * band_[2]) * c.treble;
    band_[3] += (h[2] - band_[3]) * c.filter;
    const float drive = ramp_.current[kInputScaleLane] * h[1] + ramp_.current[kDistortionLane] * band_[1];
    const float clipped = clipper_.clip(drive);
    a_[1] = 2.0f * x + low_[0] * ramp_.current[kBallsLane];
    a_[2] = clipped;
    a_[3] = lastDrive_ * lastDrive_;
    lastDrive_ = drive;
    const float wet = ramp_.current[kVolumeLane] * (band_[2] + band_[3]);
    const float y = x + (wet - x) * ramp_.current[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = level_;
}

}  // namespace VL::DSP
