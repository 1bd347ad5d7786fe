#include "dsp/models/fuzz_ace.h"

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<FuzzAce>, "the FuzzAce is copied as an image");

namespace {
constexpr float kTablePoints = float(WaveShapingTables::kStagePoints);
}

bool FuzzAce::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  pedal::attach(clipper_, WaveShapingTables::pedalStageTables().fuzzAce);
  bass_ = treble_ = volume_ = fuzz_ = 0.0f;
  // Bypass gain 1 until the lifecycle's first deactivate sets it to 0.
  ramp_.target[kBypassLane] = ramp_.current[kBypassLane] = 1.0f;
  onReset();
  return true;
}

void FuzzAce::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k_ = pedal::omegaScale(sampleRate);
  coefficients_.output = pedal::coefficient(6.125f, k_);
  coefficients_.follower = pedal::coefficient(8.176f, k_);
  coefficients_.bass = pedal::coefficient(pedal::noteHz(104.0f - 114.0f * bass_), k_);
  coefficients_.treble = pedal::coefficient(pedal::noteHz(144.0f * treble_ * treble_), k_);
}

void FuzzAce::onReset() {
  clipper_.clear();
  for (float& s : s_) s = 0.0f;
  drive_ = squared_ = 0.0f;
  lampLevel_ = 0.0f;
}

void FuzzAce::snap() noexcept {
  if (!isProcessing()) ramp_.snapToTargets();
}

void FuzzAce::setParamFuzz(float v) noexcept {
  if (!pedal::knob(v, fuzz_)) return;
  ramp_.setTarget(kFuzzLane, kTablePoints * 0.0472f * exp2Lookup(249.1446f * fuzz_ + 1847.776f));
  snap();
}

void FuzzAce::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  // (gain of 34 v - 34 dB less the gain at v = 0) x 0.032261837. The gain
  // at 0 (0.019952623) is subtracted as the same table reads it, so Volume
  // 0 is exactly silent.
  const float atZero = exp2Lookup(861.1633f);
  ramp_.setTarget(kVolumeLane, (exp2Lookup(338.83667f * volume_ + 861.1633f) - atZero) * 0.032261837f);
  snap();
}

void FuzzAce::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  coefficients_.bass = pedal::coefficient(pedal::noteHz(104.0f - 114.0f * bass_), k_);
}

void FuzzAce::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  coefficients_.treble = pedal::coefficient(pedal::noteHz(144.0f * treble_ * treble_), k_);
}

float FuzzAce::displayDriveLamp() const noexcept {
  return pedal::lamp(isProcessing(), lampLevel_.load(), kLampScale / kTablePoints);
}

void FuzzAce::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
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
    const float* lane = ramp_.current;
    const float clipped = clipper_.clip(drive_);
    const float f0 = clipped - s_[0];
    const float f1 = s_[2] - s_[1];
    const float f2 = 2.0f * x - s_[2];
    const float f3 = squared_ - s_[3];
    s_[0] += c.output * f0;
    s_[1] += c.bass * f1;
    s_[2] += c.treble * f2;
    s_[3] += c.follower * f3;
    const float wet = f0 * lane[kVolumeLane];
    squared_ = drive_ * drive_;
    drive_ = f1 * lane[kFuzzLane];
    const float y = x + (wet - x) * lane[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = s_[3];
}

}  // namespace VL::DSP
