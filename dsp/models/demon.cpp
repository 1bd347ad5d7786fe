#include "dsp/models/demon.h"

#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Demon>, "the Demon is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool Demon::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  const WaveShapingTables::TableBase& table = WaveShapingTables::pedalStageTables().demon;
  pedal::attach(clipper_, table);
  ramp_.target[kInputScaleLane] = ramp_.current[kInputScaleLane] = table.inputGain();
  bottomF_ = boostF_ = bassF_ = midF_ = trebleF_ = brightF_ = midCurve_ = volumeLevel_ = 0.0f;
  scoop_ = false;
  ramp_.target[kBypassLane] = ramp_.current[kBypassLane] = 1.0f;
  onReset();
  return true;
}

void Demon::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  coefficients_.fixedLow = pedal::coefficient(exp2Lookup(1276.8816f), k_);
  coefficients_.fixedDc = pedal::coefficient(exp2Lookup(1446.8816f), k_);
  coefficients_.fixedTop = pedal::coefficient(exp2Lookup(1936.8816f), k_);
  coefficients_.follower = pedal::coefficient(exp2Lookup(1381.8816f), k_);
  applyVoicing();
}

void Demon::applyVoicing() noexcept {
  setParamBottomF(bottomF_);
  setParamBoostF(boostF_);
  setParamBassF(bassF_);
  setParamMidF(midF_);
  setParamTrebleF(trebleF_);
  setParamBrightF(brightF_);
}

void Demon::onReset() {
  clipper_.clear();
  for (int l = 0; l < 4; ++l) a_[l] = highPass_[l] = lowPass_[l] = band_[l] = 0.0f;
  low_[0] = low_[1] = lastDrive_ = 0.0f;
  lampLevel_ = 0.0f;
}

void Demon::snap() noexcept {
  if (!isProcessing()) ramp_.snapToTargets();
}

void Demon::setParamBass(float v) noexcept {
  float b = 0.0f;
  if (!pedal::knob(v, b)) return;
  ramp_.setTarget(kBassLane, exp2Lookup(298.9735f * b + 1180.0685f) - 1.0f);
  snap();
}

void Demon::setParamBassF(float v) noexcept {
  if (!pedal::knob(v, bassF_)) return;
  coefficients_.bass = pedal::coefficient(exp2Lookup(240.0f * bassF_ + 1596.8816f), k_);
}

void Demon::setParamBoostF(float v) noexcept {
  if (!pedal::knob(v, boostF_)) return;
  coefficients_.boost = pedal::coefficient(exp2Lookup(120.0f * boostF_ + 1724.3816f), k_, kBoostCap);
}

void Demon::setParamBottomF(float v) noexcept {
  if (!pedal::knob(v, bottomF_)) return;
  coefficients_.bottom = pedal::coefficient(exp2Lookup(630.0f - 600.0f * bottomF_ + 1381.8816f), k_);
}

void Demon::setParamBrightF(float v) noexcept {
  if (!pedal::knob(v, brightF_)) return;
  const float r = 1.0f - brightF_;
  coefficients_.bright = pedal::coefficient(exp2Lookup(745.0f - 500.0f * r * r + 1381.8816f), k_);
}

void Demon::setParamGain(float v) noexcept {
  float g = 0.0f;
  if (!pedal::knob(v, g)) return;
  ramp_.setTarget(kGainLane,
                  (exp2Lookup(273.46112f * g + 926.5389f) - 0.039810717f) * coefficients_.boostDamping * 886.3878f);
  snap();
}

void Demon::setParamMid(float v) noexcept {
  float m = 0.0f;
  if (!pedal::knob(v, m)) return;
  midCurve_ = (exp2Lookup(254.12749f * m + 1158.1437f) - 1.6166f) * 1.107f;
  if (scoop_) return;
  ramp_.setTarget(kMidLane, midCurve_);
  snap();
}

void Demon::setParamMidF(float v) noexcept {
  if (!pedal::knob(v, midF_)) return;
  coefficients_.midLow = pedal::coefficient(exp2Lookup(120.0f * midF_ + 1647.8816f), k_);
  coefficients_.midHigh = pedal::coefficient(exp2Lookup(120.0f * midF_ + 1807.8816f), k_);
}

void Demon::setParamScoop(bool on) noexcept {
  scoop_ = on;
  ramp_.setTarget(kMidLane, on ? kScoopMid : midCurve_);
  ramp_.setTarget(kVolumeLane, on ? volumeLevel_ * kScoopVolume : volumeLevel_);
  snap();
}

void Demon::setParamTreble(float v) noexcept {
  float t = 0.0f;
  if (!pedal::knob(v, t)) return;
  ramp_.setTarget(kTrebleLane, (exp2Lookup(161.07697f * t + 1213.8225f) - 1.7f) * coefficients_.trebleDamping);
  snap();
}

void Demon::setParamTrebleF(float v) noexcept {
  if (!pedal::knob(v, trebleF_)) return;
  coefficients_.treble = pedal::coefficient(exp2Lookup(120.0f * trebleF_ + 1844.3816f), k_, kTrebleCap);
}

void Demon::setParamVolume(float v) noexcept {
  float level = 0.0f;
  if (!pedal::knob(v, level)) return;
  volumeLevel_ = exp2Lookup(368.734f * level + 801.36865f) * 0.6f;
  ramp_.setTarget(kVolumeLane, scoop_ ? volumeLevel_ * kScoopVolume : volumeLevel_);
  snap();
}

float Demon::displayDriveLamp() const noexcept {
  return pedal::lamp(isProcessing(), lampLevel_.load(), kLampScale / (kTablePoints * kTablePoints));
}

void Demon::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || clipper_.table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  // Per lane: the high-pass corner and the low-pass corner of its band.
  const float hp[4] = {c.bottom, c.fixedDc, c.fixedLow, c.midLow};
  const float lp[4] = {c.bright, c.fixedTop, c.bass, c.midHigh};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    const float* lane = ramp_.current;
    a_[0] = 2.0f * x;
    float d[4];
    for (int l = 0; l < 4; ++l) {
      const float p = a_[l] - highPass_[l];
      highPass_[l] += hp[l] * p;
      lowPass_[l] += lp[l] * (p - lowPass_[l]);
      d[l] = lowPass_[l];
    }
    // The drive band and the treble band (state-variable sections), and the
    // level follower of the drive (band form).
    const float in0 = lane[kInputScaleLane] * d[0] * lane[kGainLane];
    band_[0] += (in0 - (c.boostDamping * band_[0] + low_[0])) * c.boost;
    low_[0] += band_[0] * c.boost;
    const float in1 = d[1] * lane[kTrebleLane];
    band_[1] += (in1 - (c.trebleDamping * band_[1] + low_[1])) * c.treble;
    low_[1] += band_[1] * c.treble;
    band_[2] += (lastDrive_ * lastDrive_ - band_[2]) * c.follower;
    const float u0 = band_[0] + lane[kInputScaleLane] * d[0];
    const float u1 = (band_[1] + d[1]) * lane[kVolumeLane];
    const float u2 = a_[2] + lane[kBassLane] * d[2];
    const float u3 = a_[3] + lane[kMidLane] * d[3];
    const float clipped = clipper_.clip(u0);
    lastDrive_ = u0;
    a_[1] = clipped;
    a_[2] = u1;
    a_[3] = u2;
    const float y = x + (u3 - x) * lane[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = band_[2];
}

}  // namespace VL::DSP
