#include "dsp/models/big_fuzz_psi.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<BigFuzzPsi>, "the BigFuzzPsi is copied as an image");

namespace {
constexpr float kHalfWidth = 127.5f;
}

float BigFuzzPsi::clipP(float rate) noexcept {
  const float v = 0.13071907f * std::log(std::max(1.0f, 0.0177816f * rate - 100.48f));
  return kHalfWidth * (v < 1.0f ? v : 1.0f);
}

float BigFuzzPsi::clipQ(float rate) noexcept {
  const float v = 0.13071907f * std::log(std::max(1.0f, 0.01776f * rate - 182.0f));
  return kHalfWidth * (v < 1.0f ? v : 1.0f);
}

bool BigFuzzPsi::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  coefficients_ = Coefficients{};
  k_ = 0.0f;
  table_ = WaveShapingTables::pedalStageTables().bigFuzzPsi.values();
  buildFrameWeights(interpolation_, decimation_);
  volume_ = tone_ = bass_ = treble_ = sustain_ = 0.0f;
  onReset();
  return true;
}

void BigFuzzPsi::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  // The ramp steps per sub-sample.
  ramp_.setRampLength(4.0 * double(sampleRate), 4 * blockSize);
  k_ = 0.25f * pedal::omegaScale(sampleRate);
  Coefficients& c = coefficients_;
  c.input = pedal::coefficient(43.65f, k_);
  c.toneHigh = pedal::coefficient(1865.0f, k_);
  c.inputLow = pedal::coefficient(3729.0f, k_);
  c.stage0 = pedal::coefficient(1319.0f, k_);
  c.stage1 = pedal::coefficient(493.9f, k_);
  c.follower = pedal::coefficient(8.176f, 4.0f * k_);
  const bool audioRate = k_ > 0.0f;
  c.servo0 = audioRate ? 125.0f / sampleRate : 0.0f;
  c.servo1 = audioRate ? 150.0f / sampleRate : 0.0f;
  c.p = audioRate ? clipP(sampleRate) : 0.0f;
  c.q = audioRate ? clipQ(sampleRate) : 0.0f;
  c.bass = pedal::coefficient(pedal::noteHz(86.0f - 86.0f * bass_), k_);
  c.treble = pedal::coefficient(pedal::noteHz(38.0f + 100.0f * treble_), k_);
}

void BigFuzzPsi::onReset() {
  history_.history = _mm_setzero_ps();
  outputs_.recent0 = outputs_.recent1 = outputs_.recent2 = outputs_.recent3 = _mm_setzero_ps();
  b0_ = b1_ = b3_ = level_ = 0.0f;
  for (int l = 0; l < 4; ++l) highPass_[l] = y_[l] = 0.0f;
  servo_[0] = servo_[1] = 0.0f;
  lampLevel_ = 0.0f;
}

void BigFuzzPsi::snap() noexcept {
  if (!isProcessing()) ramp_.snapToTargets();
}

void BigFuzzPsi::setParamSustain(float v) noexcept {
  if (!pedal::knob(v, sustain_)) return;
  ramp_.setTarget(kSustainLane, -8.625f * (exp2Lookup(189.3499f * sustain_ + 1010.6501f) - 0.1f));
  snap();
}

void BigFuzzPsi::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  coefficients_.bass = pedal::coefficient(pedal::noteHz(86.0f - 86.0f * bass_), k_);
}

void BigFuzzPsi::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  coefficients_.treble = pedal::coefficient(pedal::noteHz(38.0f + 100.0f * treble_), k_);
}

void BigFuzzPsi::setParamTone(float v) noexcept {
  if (!pedal::knob(v, tone_)) return;
  updateTone();
}

void BigFuzzPsi::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  updateTone();
}

void BigFuzzPsi::updateTone() noexcept {
  ramp_.setTarget(kLowToneLane, -volume_ * tone_ * 1.9724f);
  ramp_.setTarget(kHighToneLane, -volume_ * (1.0f - tone_) * 3.3113f);
  ramp_.setTarget(kDirectLane, -volume_ * (1.0f - tone_) * 0.389f);
  snap();
}

float BigFuzzPsi::getLamp() const noexcept { return pedal::lamp(isProcessing(), lampLevel_.load(), 100.0f); }

// The curve at index (x - c) x scale + 0.5: the segment from the index
// clamped to 0.5 +- bound (point 127 is index 0), the fraction unclamped.
inline float BigFuzzPsi::stage(float x, float c, float scale, float bound) const noexcept {
  const float index = (x - c) * scale + 0.5f;
  float clamped = index > 0.5f - bound ? index : 0.5f - bound;
  clamped = clamped < 0.5f + bound ? clamped : 0.5f + bound;
  const int32_t n = int32_t(clamped + 127.0f);
  const float fraction = index - float(n - 127);
  return table_[2 * n] + table_[2 * n + 1] * fraction;
}

void BigFuzzPsi::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || table_ == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  const float hp[4] = {c.bass, c.bass, c.input, c.toneHigh};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    alignas(16) float up[4];
    amp_frame::store4(up, history_.push(2.0f * x, interpolation_));
    alignas(16) float produced[4];
    float drive = 0.0f;
    for (int s = 0; s < 4; ++s) {
      ramp_.addIncrements();
      const float* lane = ramp_.current;
      const float held[4] = {b0_, b1_, up[s], b3_};
      float e[4];
      for (int l = 0; l < 4; ++l) {
        e[l] = held[l] - highPass_[l];
        highPass_[l] += hp[l] * e[l];
      }
      const float oldY1 = y_[1];
      const float t0 = stage(e[0], servo_[0], kScale0, c.p);
      servo_[0] += c.servo0 * t0;
      y_[0] += c.stage0 * (kGain0 * t0 - y_[0]);
      const float t1 = stage(e[1], servo_[1], kScale1, c.q);
      servo_[1] += c.servo1 * t1;
      y_[1] += c.stage1 * (kGain1 * t1 - y_[1]);
      y_[2] += c.inputLow * (lane[kSustainLane] * e[2] - y_[2]);
      y_[3] += c.treble * (lane[kLowToneLane] * oldY1 - y_[3]);
      // Newest sub-sample first for the decimation.
      produced[3 - s] = lane[kHighToneLane] * e[3] + y_[3] + lane[kDirectLane] * b3_;
      b0_ = y_[2];
      b1_ = y_[0];
      b3_ = y_[1];
      drive = e[1] - servo_[1];
    }
    const float wet = outputs_.push(produced, decimation_) * kOutputLevel;
    level_ += (drive * drive - level_) * c.follower + 1e-12f;
    const float y = x + (wet - x) * ramp_.current[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = level_;
}

}  // namespace VL::DSP
