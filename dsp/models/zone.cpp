#include "dsp/models/zone.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Zone>, "the ZeRavu model is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool Zone::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  pedal::attach(clipper_, WaveShapingTables::pedalStageTables().zone);
  bass_ = mid_ = midFreq_ = treble_ = preBass_ = preMidFreq_ = preMidQ_ = preTreble_ = distortion_ = volume_ = 0.0f;
  distGain_ = 0.0f;
  ramp_.target[kLowResonanceLane] = ramp_.current[kLowResonanceLane] = 0.264f * 1.1627f;
  ramp_.target[kHighResonanceLane] = ramp_.current[kHighResonanceLane] = 0.574f * 2.1623f;
  // The pre-mid Q at its lowest setting until a setter says otherwise.
  setParamPreMidQ(0.0f);
  onReset();
  return true;
}

void Zone::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  Coefficients& c = coefficients_;
  ramp_.setTarget(kShelfLane, kShelfGain - 1.0f);
  c.p[2] = std::min((kShelfGain + 1.0f) * 0.5f * k_ * 830.6f, std::min(2.0f * kShelfGain, 1.5f));
  c.f2[2] = pedal::coefficient(103.8f, k_);
  c.f2[3] = pedal::coefficient(4978.0f, k_);
  setParamPreMidQ(preMidQ_);
  setParamBass(bass_);
  setParamMid(mid_);
  setParamMidFreq(midFreq_);
  setParamTreble(treble_);
  setParamPreBass(preBass_);
  setParamPreMidFreq(preMidFreq_);
  setParamPreTreble(preTreble_);
  setParamDistortion(distortion_);
  setParamVolume(volume_);
  snap();
}

void Zone::onReset() {
  clipper_.clear();
  for (int l = 0; l < 4; ++l) a_[l] = s_[l] = band1_[l] = low1_[l] = band2_[l] = low2_[l] = 0.0f;
}

void Zone::snap() noexcept {
  if (!isProcessing()) ramp_.snapToTargets();
}

void Zone::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  const float c = exp2Lookup(378.6998f * bass_ + 1010.6501f);
  const float q = 0.381f * bass_ + 0.44f;
  coefficients_.q1[2] = 2.0f - 2.0f * q;
  ramp_.setTarget(kBassLane, (c - 1.0f) * (2.0f - 2.0f * q));
  coefficients_.f1[2] = pedal::coefficient(exp2Lookup(1601.8816f), k_, pedal::sectionLimit(q));
  snap();
}

void Zone::setParamDistortion(float v) noexcept {
  if (!pedal::knob(v, distortion_)) return;
  const float g = exp2Lookup(398.63135f * distortion_ + 1723.2036f);
  distGain_ = kTablePoints * 0.03125f * g;
  ramp_.setTarget(kDriveLane, distGain_ * coefficients_.q1[0]);
  snap();
}

void Zone::setParamMid(float v) noexcept {
  if (!pedal::knob(v, mid_)) return;
  const float c = exp2Lookup(325.88113f * mid_ + 1038.5543f);
  const float q = 0.529f * mid_ + 0.225f;
  coefficients_.q1[3] = 2.0f - 2.0f * q;
  ramp_.setTarget(kMidLane, (c - 1.0f) * (2.0f - 2.0f * q));
  coefficients_.midLimit = pedal::sectionLimit(q);
  coefficients_.f1[3] = std::min(coefficients_.midFreq, coefficients_.midLimit);
  snap();
}

void Zone::setParamMidFreq(float v) noexcept {
  if (!pedal::knob(v, midFreq_)) return;
  coefficients_.midFreq = exp2Lookup(280.0f * midFreq_ + 1656.8816f) * k_;
  coefficients_.f1[3] = std::min(coefficients_.midLimit, coefficients_.midFreq);
}

void Zone::setParamPreBass(float v) noexcept {
  if (!pedal::knob(v, preBass_)) return;
  coefficients_.p[0] = pedal::coefficient(exp2Lookup(235.0f - 480.0f * (preBass_ - 0.5f) + 1381.8816f), k_);
}

void Zone::setParamPreMidFreq(float v) noexcept {
  if (!pedal::knob(v, preMidFreq_)) return;
  coefficients_.f1[0] =
      pedal::coefficient(exp2Lookup(120.0f * (preMidFreq_ - 0.5f) + 1791.8816f), k_, coefficients_.preMidLimit);
}

void Zone::setParamPreMidQ(float v) noexcept {
  if (!pedal::knob(v, preMidQ_)) return;
  const float q = 0.48f * (preMidQ_ - 0.5f) + 0.73f;
  coefficients_.q1[0] = 2.0f - 2.0f * q;
  coefficients_.preMidLimit = pedal::sectionLimit(q);
  ramp_.setTarget(kDriveLane, distGain_ * (2.0f - 2.0f * q));
  snap();
}

void Zone::setParamPreTreble(float v) noexcept {
  if (!pedal::knob(v, preTreble_)) return;
  coefficients_.f2[0] = pedal::coefficient(exp2Lookup(400.0f * (preTreble_ - 0.5f) + 1781.8816f), k_);
}

void Zone::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  const float d = exp2Lookup(338.83667f * treble_ + 1030.5817f);
  coefficients_.p[3] = std::min((d + 1.0f) * 0.5f * k_ * exp2Lookup(1816.8816f), std::min(2.0f * d, 1.5f));
  ramp_.setTarget(kTrebleLane, d - 1.0f);
  snap();
}

void Zone::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  ramp_.setTarget(kVolumeLane, exp2Lookup(398.63135f * volume_ + 746.5568f));
  snap();
}

void Zone::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || clipper_.table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  static constexpr float kMask[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    const float* ra = ramp_.current;
    const float* rb = ramp_.current + 4;
    a_[0] = 2.0f * x;
    float w[4];
    for (int l = 0; l < 4; ++l) {
      const float h = a_[l] - s_[l];
      s_[l] += c.p[l] * h;
      const float u = l < 2 ? h * ra[l] : a_[l] + h * ra[l];
      band1_[l] += c.f1[l] * (u - (c.q1[l] * band1_[l] + low1_[l]));
      low1_[l] += c.f1[l] * band1_[l];
      const float v = l < 2 ? band1_[l] : u + rb[l] * band1_[l];
      band2_[l] += c.f2[l] * (v - (c.q2[l] * band2_[l] + kMask[l] * low2_[l]));
      low2_[l] += c.f2[l] * band2_[l];
      w[l] = v + rb[l & 1] * band2_[l];
    }
    const float y = x + (w[3] * ra[kVolumeLane] - x) * ramp_.current[kBypassLane];
    outL[i] = y;
    outR[i] = y;
    const float clipped = clipper_.clip(band2_[0]);
    a_[2] = clipped;
    a_[3] = w[2];
  }
}

}  // namespace VL::DSP
