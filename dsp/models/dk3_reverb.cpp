#include "dsp/models/dk3_reverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

constexpr float kAllPassGain = 0.8f;

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

// tan(x) by its odd series, for x up to about pi / 2.
float tangentSeries(float x) noexcept {
  const float x2 = x * x;
  return x * (1.0f + x2 * (0.33333099f +
                           x2 * (0.13339201f +
                                 x2 * (0.0533741f + x2 * (0.024565101f + x2 * (0.0029005299f + x2 * 0.0095168101f))))));
}

float cubic(float y0, float y1, float y2, float y3, float j) noexcept {
  const float c1 = (y2 - y0) * 0.5f;
  const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
  const float c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
  return ((c3 * j + c2) * j + c1) * j + y1;
}

float modulation(float psi) noexcept { return (0.008f - 0.016f * std::fabs(psi)) * psi; }

}  // namespace

float DK3Reverb::reverbTimeMs() const noexcept { return exp2Lookup(1439.1788f + 717.53644f * size_); }

bool DK3Reverb::onInitialize() {
  ramp_ = ParameterRamp<16>();
  slowRamp_ = ParameterRamp<8>();
  memory_.allocate(size_t(kLength) * 4 * 3);
  return true;
}

void DK3Reverb::onRelease() { memory_.release(); }

void DK3Reverb::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize, 0.025);
  slowRamp_.setRampLength(sampleRate, blockSize, 0.06);
  setParamLP(lp_);
  setParamHP(hp_);
  setParamSize(size_);
}

void DK3Reverb::onReset() {
  memory_.clear();
  write_ = 0;
  phase_ = 0.0f;
  for (float& v : shelfState_) v = 0.0f;
  for (float& v : shelfOut_) v = 0.0f;
  for (float& v : allPassRead_) v = 0.0f;
  loopOut_[0] = loopOut_[1] = 0.0f;
  applyDryWetAndInput();
  // The activation follows the run state: a model that is on keeps
  // sounding after a prepare.
  ramp_.setTarget(kActivation, state() == Active ? 1.0f : 0.0f);
  ramp_.snapToTargets();
  slowRamp_.snapToTargets();
}

void DK3Reverb::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 1.0f, fade); }

void DK3Reverb::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 0.0f, fade); }

void DK3Reverb::advanceBypassFade() noexcept {
  slowRamp_.advance();
  EffectBase::advanceBypassFade(ramp_);
}

void DK3Reverb::applyDryWetAndInput() noexcept {
  ramp_.setTarget(kDry, frozen_ ? 0.0f : std::min(2.0f * (1.0f - dw_), 1.0f), snap());
  ramp_.setTarget(kWet, frozen_ ? 1.0f : std::min(2.0f * dw_, 1.0f), snap());
  const float input = frozen_ || mute_ ? 0.0f : 0.99998999f;
  ramp_.setTarget(kInputLeft, input, snap());
  ramp_.setTarget(kInputRight, input, snap());
}

void DK3Reverb::setParamSize(float v) noexcept {
  size_ = unit(v);
  const float fs = sampleRate();
  const float t = reverbTimeMs();
  const float y = 24.0f * (1.0f - size_);
  const float e[2] = {y - 1.5f, y + 1.5f};
  for (int k = 0; k < 2; ++k) {
    const float h = exp2Lookup(1426.8816f + 5.0f * e[k]);
    const float db = std::max(-60.0f * (999.99994f / t) / h, -144.0f);
    ramp_.setTarget(kDecayLeft + k, frozen_ ? 1.0f : exp2Lookup(decibelIndex(db)), snap());
    slowRamp_.setTarget(kMainLeft + k, 1.0f / h, snap());
    const float steps[3] = {9.0f, 6.0f, 3.0f};
    for (int s = 0; s < 3; ++s)
      slowRamp_.setTarget(2 * s + k, fs / exp2Lookup(1426.8816f + 5.0f * (e[k] + steps[s])), snap());
  }
}

void DK3Reverb::setParamLP(float v) noexcept {
  lp_ = unit(v);
  const float fs = sampleRate();
  lowPassCorner_ = std::clamp(exp2Lookup(1681.8816f + 350.0f * lp_), fs * 4.0690105e-5f, fs * 0.47058824f);
  ramp_.setTarget(kLowPass, tangentSeries(3.1415927f * lowPassCorner_ / fs), snap());
  ramp_.setTarget(kLowPassGain, exp2Lookup(1200.0f - 119.58941f * (1.0f - lp_) * (1.0f - lp_)), snap());
}

void DK3Reverb::setParamHP(float v) noexcept {
  hp_ = unit(v);
  const float fs = sampleRate();
  highPassCorner_ = std::clamp(exp2Lookup(1581.8816f + 160.0f * hp_), fs * 4.0690105e-5f, fs * 0.47058824f);
  ramp_.setTarget(kHighPass, tangentSeries(3.1415927f * highPassCorner_ / fs), snap());
  ramp_.setTarget(kHighPassGain, exp2Lookup(1200.0f - 239.17882f * hp_ * hp_), snap());
}

void DK3Reverb::setParamDW(float v) noexcept {
  dw_ = unit(v);
  applyDryWetAndInput();
}

void DK3Reverb::setParamFreeze(bool on) noexcept {
  frozen_ = on;
  applyDryWetAndInput();
  setParamSize(size_);
}

void DK3Reverb::setParamMute(bool on) noexcept {
  mute_ = on;
  applyDryWetAndInput();
}

void DK3Reverb::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || memory_.empty() || inputs == nullptr || outputs == nullptr) return;
  float* const ring1 = memory_.data();
  float* const ring2 = ring1 + size_t(kLength) * 4;
  float* const ring3 = ring2 + size_t(kLength) * 4;
  const float* c = ramp_.current;
  const float* d = slowRamp_.current;
  const float fs = sampleRate();
  const float step = 0.5f / fs;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    slowRamp_.addIncrements();
    const float in[2] = {inputs[0][i], inputs[1][i]};
    // Shelf coefficients (first order): LP lanes 0, 1; HP lanes 2, 3.
    const float tl = c[kLowPass], gl = c[kLowPassGain], th = c[kHighPass], gh = c[kHighPassGain];
    const float aL = (1.0f - tl) / (1.0f + tl);
    const float b0L = 1.0f + (gl - 1.0f) / (1.0f + tl);
    const float b1L = -((gl - 1.0f) + (1.0f - tl)) / (1.0f + tl);
    const float aH = (1.0f - th) / (1.0f + th);
    const float kH = th * (gh - 1.0f) / (1.0f + th);
    const float b0H = 1.0f + kH, b1H = kH - aH;

    phase_ += step;
    phase_ -= std::nearbyint(phase_);
    float phaseRight = phase_ + 0.333f;
    phaseRight -= std::nearbyint(phaseRight);

    write_ = (write_ + 1) & kMask;
    float* r1 = ring1 + size_t(write_) * 4;
    float* r2 = ring2 + size_t(write_) * 4;
    float* r3 = ring3 + size_t(write_) * 4;
    float lowPassIn[2];
    for (int s = 0; s < 2; ++s) {
      const float x = c[kInputLeft + s] * in[s] + loopOut_[1 - s];
      const float y1 = allPassRead_[s] + kAllPassGain * x;
      r1[s] = x - kAllPassGain * y1;
      const float y2 = allPassRead_[2 + s] + kAllPassGain * y1;
      r1[2 + s] = y1 - kAllPassGain * y2;
      const float y3 = allPassRead_[4 + s] + kAllPassGain * y2;
      r2[2 + s] = y2 - kAllPassGain * y3;
      lowPassIn[s] = y3;
    }
    // Shelves: the LP lanes take the all-pass outputs, the HP lanes the LP
    // outputs of the previous frame.
    const float shelfIn[4] = {lowPassIn[0], lowPassIn[1], shelfOut_[0], shelfOut_[1]};
    for (int lane = 0; lane < 4; ++lane) {
      const bool low = lane < 2;
      const float a = low ? aL : aH, b0 = low ? b0L : b0H, b1 = low ? b1L : b1H;
      const float w = shelfIn[lane] + a * shelfState_[lane];
      shelfOut_[lane] = b0 * w + b1 * shelfState_[lane];
      shelfState_[lane] = w;
      r3[lane] = shelfOut_[lane];
    }
    // The all-pass reads of the next frame.
    for (int s = 0; s < 2; ++s) {
      auto at = [&](float delay) {
        return (write_ - int32_t(std::nearbyint(std::clamp(delay, 0.0f, kLongest)))) & kMask;
      };
      allPassRead_[s] = ring1[size_t(at(d[s])) * 4 + size_t(s)];
      allPassRead_[2 + s] = ring1[size_t(at(d[2 + s])) * 4 + 2 + size_t(s)];
      allPassRead_[4 + s] = ring2[size_t(at(d[4 + s])) * 4 + 2 + size_t(s)];
    }
    // The main reads: cubic over the HP lane of each channel.
    for (int s = 0; s < 2; ++s) {
      const float psi = s == 0 ? phase_ : phaseRight;
      const float position = std::clamp((d[kMainLeft + s] + modulation(psi)) * fs, 0.0f, kLongest);
      const float k = std::nearbyint(position - 0.5f);
      const float f = position - k;
      const int32_t age = int32_t(k);
      auto tap = [&](int32_t a) { return ring3[size_t((write_ - a) & kMask) * 4 + 2 + size_t(s)]; };
      loopOut_[s] = cubic(tap(age - 1), tap(age), tap(age + 1), tap(age + 2), f) * c[kDecayLeft + s];
    }
    for (int s = 0; s < 2; ++s) {
      float out = c[kDry] * in[s] + c[kWet] * shelfOut_[2 + s];
      const float act = c[kActivation];
      if (act != 1.0f) out = (1.0f - act) * in[s] + act * out;
      outputs[s][i] = out;
    }
  }
}

}  // namespace VL::DSP
