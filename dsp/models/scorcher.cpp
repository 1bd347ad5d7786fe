#include "dsp/models/scorcher.h"

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Scorcher>, "the Scorcher is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool Scorcher::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  pedal::attach(clipper_, WaveShapingTables::pedalStageTables().scorcher);
  volume_ = drive_ = bass_ = tone_ = clean_ = 0.5f;
  brightNote_ = 150.0f;
  setParamDrive(0.5f);
  setParamClean(0.5f);
  setParamVolume(0.5f);
  applyCoefficients();
  ramp_.snapToTargets();
  onReset();
  ramp_.target[kVolumeLane] = ramp_.current[kVolumeLane] = ramp_.increment[kVolumeLane] = 0.0f;
  ramp_.target[kDryLane] = ramp_.current[kDryLane] = 1.0f;
  ramp_.increment[kDryLane] = 0.0f;
  return true;
}

void Scorcher::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  coefficients_.input = pedal::coefficient(4.6f, k_);
  coefficients_.output = pedal::coefficient(20.6f, k_);
  coefficients_.dry = pedal::coefficient(8.0f, k_);
  coefficients_.level = coefficients_.dry;
  applyCoefficients();
  if (!isProcessing()) ramp_.snapToTargets();
}

void Scorcher::applyCoefficients() noexcept {
  updateDrive();
  coefficients_.tone = pedal::coefficient(pedal::noteHz(67.0f + 45.0f * tone_ * tone_), k_);
  coefficients_.bass = pedal::coefficient(pedal::noteHz(114.0f - 80.0f * bass_), k_);
}

void Scorcher::onReset() {
  clipper_.clear();
  for (float& d : d_) d = 0.0f;
  for (float& r : rotation_) r = 0.0f;
  e0_ = e2_ = level_ = toneOut_ = brightOut_ = 0.0f;
  lampLevel_ = 0.0f;
}

void Scorcher::onActivate(bool fade) noexcept {
  if (state() == Active) ramp_.setTarget(kVolumeLane, volume_ * kVolumeScale);
  ramp_.setTarget(kDryLane, 0.0f);
  if (!fade) ramp_.applyBypassGain(kDryLane, 0.0f, false);
}

void Scorcher::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kVolumeLane, 0.0f);
  ramp_.applyBypassGain(kDryLane, 1.0f, fade);
}

void Scorcher::updateDrive() noexcept {
  coefficients_.bright = pedal::coefficient(pedal::noteHz(brightNote_ - 40.0f * drive_), k_);
}

void Scorcher::setParamDrive(float v) noexcept {
  if (!pedal::knob(v, drive_)) return;
  updateDrive();
  const float gain = kTablePoints * 0.03125f * exp2Lookup(199.31567f * drive_ + 1550.7957f);
  ramp_.setTarget(kDriveLane, gain, !isProcessing());
}

void Scorcher::setParamBright(float v) noexcept {
  float b = 0.0f;
  if (!pedal::knob(v, b)) return;
  brightNote_ = 130.0f + 40.0f * b;
  updateDrive();
}

void Scorcher::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  coefficients_.bass = pedal::coefficient(pedal::noteHz(114.0f - 80.0f * bass_), k_);
}

void Scorcher::setParamTone(float v) noexcept {
  if (!pedal::knob(v, tone_)) return;
  coefficients_.tone = pedal::coefficient(pedal::noteHz(45.0f * tone_ * tone_ + 67.0f), k_);
}

void Scorcher::setParamClean(float v) noexcept {
  if (!pedal::knob(v, clean_)) return;
  ramp_.setTarget(kCleanLane, 0.5f * exp2Lookup(398.63135f * clean_ + 1070.4448f), !isProcessing());
}

void Scorcher::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  if (state() == Active) ramp_.setTarget(kVolumeLane, volume_ * kVolumeScale);
}

float Scorcher::displayDriveLamp() const noexcept {
  return pedal::lamp(isProcessing(), lampLevel_.load(), kLampScale / kTablePoints);
}

void Scorcher::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || clipper_.table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    const float f0 = e0_ - d_[0];
    const float f1 = e2_ - d_[1];
    const float f2 = x - d_[2];
    const float f3 = x - d_[3];
    d_[0] += c.bass * f0;
    d_[1] += c.output * f1;
    d_[2] += c.input * f2;
    d_[3] += c.dry * f3;
    const float h0 = f0 * ramp_.current[kDriveLane];
    const float h1 = f1 * ramp_.current[kVolumeLane];
    const float h2 = f2 * ramp_.current[kCleanLane];
    const float h3 = f3 * ramp_.current[kDryLane];
    // (A, B, C, D) -> (C, A, D, h2): B is h2 of three frames before, the
    // clean path lined up with the clipper's latency.
    const float a = rotation_[2], b = rotation_[0], cc = rotation_[3];
    rotation_[0] = a;
    rotation_[1] = b;
    rotation_[2] = cc;
    rotation_[3] = h2;
    const float clipped = clipper_.clip(h0);
    level_ += c.level * (h0 * h0 - level_);
    toneOut_ += c.tone * (h1 - toneOut_);
    brightOut_ += c.bright * (clipped - brightOut_);
    const float y = toneOut_ + h3;
    e0_ = f2;
    e2_ = brightOut_ + rotation_[1];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = level_;
}

}  // namespace VL::DSP
