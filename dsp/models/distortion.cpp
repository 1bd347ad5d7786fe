#include "dsp/models/distortion.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Distortion>, "the Distortion is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool Distortion::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  pedal::attach(clipper_, WaveShapingTables::pedalStageTables().distortion);
  bass_ = mid_ = treble_ = tone_ = volume_ = drive_ = midHz_ = 0.0f;
  onReset();
  return true;
}

void Distortion::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  Coefficients& c = coefficients_;
  c.input = pedal::coefficient(25.96f, k_);
  c.follower = pedal::coefficient(8.176f, k_);
  c.toneLow = pedal::coefficient(311.1f, k_);
  ramp_.setTarget(kShelfLane, kShelfGain - 1.0f);
  c.midCap = std::min(2.0f * kShelfGain, 1.5f);
  c.midScale = (kShelfGain + 1.0f) * 0.5f * k_;
  c.toneHigh = pedal::coefficient(698.5f / ((kToneGain + 1.0f) * 0.5f), k_);
  setParamBass(bass_);
  setParamMid(mid_);
  setParamTreble(treble_);
  updateTone();
  snap();
}

void Distortion::onReset() {
  clipper_.clear();
  for (int l = 0; l < 4; ++l) a_[l] = highPass_[l] = lowPass_[l] = 0.0f;
}

void Distortion::snap() noexcept {
  if (!isProcessing()) ramp_.snapToTargets();
}

void Distortion::setParamDrive(float v) noexcept {
  if (!pedal::knob(v, drive_)) return;
  ramp_.setTarget(kDriveLane, kTablePoints * 0.015625f * exp2Lookup(262.10013f * drive_ * drive_ + 1760.077f));
  snap();
}

void Distortion::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  coefficients_.bass = pedal::coefficient(pedal::noteHz(114.0f - 80.0f * bass_), k_);
}

void Distortion::setParamMid(float v) noexcept {
  if (!pedal::knob(v, mid_)) return;
  midHz_ = pedal::noteHz(40.0f + 80.0f * mid_);
  coefficients_.mid = pedal::coefficient(midHz_, coefficients_.midScale, coefficients_.midCap);
}

void Distortion::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  coefficients_.treble = pedal::coefficient(pedal::noteHz(100.0f + 40.0f * treble_), k_);
}

void Distortion::setParamTone(float v) noexcept {
  if (!pedal::knob(v, tone_)) return;
  updateTone();
}

void Distortion::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  updateTone();
}

void Distortion::updateTone() noexcept {
  const float a = volume_ * 0.398f;
  const float direct = a * tone_ * 0.881f;
  ramp_.setTarget(kLowLane, (1.0f - tone_) * a);
  ramp_.setTarget(kDirectLane, direct);
  ramp_.setTarget(kHighLane, direct * (kToneGain - 1.0f));
  snap();
}

void Distortion::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || clipper_.table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  const float hp[4] = {c.input, c.bass, c.follower, c.follower};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    const float* lane = ramp_.current;
    a_[2] = 2.0f * x;
    float h[4];
    for (int l = 0; l < 4; ++l) {
      h[l] = a_[l] - highPass_[l];
      highPass_[l] += hp[l] * h[l];
    }
    const float drive = lane[kDriveLane] * h[0];
    const float clipped = clipper_.clip(drive);
    lowPass_[0] += c.treble * (h[1] - lowPass_[0]);
    lowPass_[1] += c.mid * (a_[2] + lane[kShelfLane] * h[2] - lowPass_[1]);
    lowPass_[2] += c.toneLow * (clipped * lane[kLowLane] - lowPass_[2]);
    lowPass_[3] += c.toneHigh * (clipped * lane[kHighLane] - lowPass_[3]);
    const float wet = lowPass_[2] + clipped * lane[kDirectLane] + lowPass_[3];
    a_[0] = lowPass_[0];
    a_[1] = lowPass_[1];
    a_[3] = drive * drive;
    const float y = x + (wet - x) * lane[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
}

}  // namespace VL::DSP
