#include "dsp/models/dk3_delay.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

constexpr float kPi = 3.1415927f;
// Multiples of a 32nd note by division index, left and right (Spread).
constexpr float kLeftMultiples[8] = {32, 12, 8, 6, 4, 2, 1, 1};
constexpr float kRightMultiples[8] = {32, 16, 12, 8, 6, 4, 1, 1};
constexpr float kLowPassNotes[5] = {12, 83, 130, 130, 130};
constexpr float kHighPassNotes[5] = {12, 12, 12, 60, 130};

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

float cubic(float y0, float y1, float y2, float y3, float j) noexcept {
  const float c1 = (y2 - y0) * 0.5f;
  const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
  const float c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
  return ((c3 * j + c2) * j + c1) * j + y1;
}

}  // namespace

DK3Delay::DK3Delay() = default;

float DK3Delay::freeSeconds() const noexcept {
  const float w = (1.0f - rate_) * (1.0f - rate_);
  return 2.0f * w * w + 0.005f;
}

int32_t DK3Delay::rateStep() const noexcept { return int32_t(std::floor(6.0f * rate_ + 0.5f)); }

void DK3Delay::tempoChanged(double bpm) noexcept {
  if (std::isnan(bpm)) return;
  bpm_ = bpm;
  const double bps = std::max(bpm / 60.0, 0.01);
  const double samples = std::floor(0.125 / bps * double(sampleRate()) + 0.5);
  ramp_.setTarget(kThirtySecond, float(std::min(samples, 1e9)), snap());
}

bool DK3Delay::onInitialize() {
  ramp_ = ParameterRamp<12>();
  slowRamp_ = ParameterRamp<4>();
  return true;
}

void DK3Delay::onRelease() {
  left_.release();
  right_.release();
  length_ = mask_ = 0;
}

void DK3Delay::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  left_.release();
  right_.release();
  length_ = mask_ = 0;
  const double needed = kMaxDelaySeconds * double(sampleRate);
  if (needed > 0.0 && needed < 1e8) {
    int32_t n = 1;
    while (double(n) < needed) n *= 2;
    if (left_.allocate(size_t(n) + 3) && right_.allocate(size_t(n) + 3)) {
      length_ = n;
      mask_ = n - 1;
    } else {
      left_.release();
      right_.release();
    }
  }
  setParamRate(rate_);
  setParamFilt(filt_);
  tempoChanged(bpm_);
  ramp_.setRampLength(sampleRate, blockSize, 0.05);
  slowRamp_.setRampLength(sampleRate, blockSize, 1.0);
}

void DK3Delay::onReset() {
  left_.clear();
  right_.clear();
  write_ = 0;
  counter_ = 0;
  for (int s = 0; s < 2; ++s) nextWrite_[s] = lpIn_[s] = lpOut_[s] = hpIn_[s] = hpOut_[s] = 0.0f;
  frozen_ = false;
  freezeRequest_ = freeze_;
  counting_ = freeze_;
  applyLoopGain();
  updateFeedback();
  updateDryWet();
  setParamDW(dw_);
  // The activation follows the run state: a model that is on keeps
  // sounding after a prepare.
  const float active = state() == Active ? 1.0f : 0.0f;
  ramp_.setTarget(kActivation, active);
  ramp_.snapToTargets();
  slowRamp_.snapToTargets();
}

void DK3Delay::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 1.0f, fade); }

void DK3Delay::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 0.0f, fade); }

void DK3Delay::advanceBypassFade() noexcept {
  slowRamp_.advance();
  EffectBase::advanceBypassFade(ramp_);
}

void DK3Delay::applyLoopGain() noexcept {
  ramp_.setTarget(kFreeze, frozen_ ? 1.0f : 0.0f, snap());
  ramp_.setTarget(kFeedback, frozen_ ? 1.0f : shapedFeedback_ * 0.999981f, snap());
}

void DK3Delay::updateFeedback() noexcept {
  float gain = 0.0f;
  if (!frozen_ && !mute_) {
    const float c = shapedFeedback_;
    float h = c;
    if (c > 0.5f) {
      const float k = !free_ ? 0.0f : (rate_ > 0.3f ? 0.4f * 1.4285715f * (rate_ - 0.3f) * (rate_ - 0.3f) : rate_);
      h = (2.0f * c - 1.0f) * (2.0f * c - 1.0f) * (k + 0.1f);
    }
    gain = 0.33f * filt_ + 1.0f - h;
  }
  ramp_.setTarget(kInputGain, gain, snap());
}

void DK3Delay::updateDryWet() noexcept {
  const float s = frozen_ ? 0.0f : std::floor(0.002f * sampleRate() * dw_ * (1.0f - dw_) + 0.5f);
  ramp_.setTarget(kSpread, s, snap());
}

void DK3Delay::setParamRate(float v) noexcept {
  rate_ = unit(v);
  ramp_.setTarget(kFreeLength, freeSeconds() * sampleRate(), snap());
  ramp_.setTarget(kRatePosition, float(rateStep()), snap());
  updateFeedback();
}

void DK3Delay::setParamFB(float v) noexcept {
  fb_ = unit(v);
  shapedFeedback_ = (1.5f - 0.5f * std::fabs(fb_)) * fb_;
  applyLoopGain();
  updateFeedback();
}

void DK3Delay::setParamFilt(float v) noexcept {
  filt_ = unit(v);
  const float x = 4.0f * filt_;
  const int32_t i = std::min(int32_t(x), 4);
  const float t = x - float(i);
  const int32_t j = std::min(i + 1, 4);
  const float fs = sampleRate();
  auto tangent = [&](float note) {
    float f = exp2Lookup(noteIndex(note));
    f = std::clamp(f, 0.0000406901054f * fs, 0.47058824f * fs);
    return std::tan(f * kPi / fs);
  };
  ramp_.setTarget(kLowPass, tangent(kLowPassNotes[i] + t * (kLowPassNotes[j] - kLowPassNotes[i])), snap());
  ramp_.setTarget(kHighPass, tangent(kHighPassNotes[i] + t * (kHighPassNotes[j] - kHighPassNotes[i])), snap());
  updateFeedback();
}

void DK3Delay::setParamDW(float v) noexcept {
  dw_ = unit(v);
  const float b = std::min(2.0f * (1.0f - dw_), 1.0f);
  ramp_.setTarget(kDry, frozen_ ? 0.0f : b * b, snap());
  ramp_.setTarget(kWet, frozen_ ? 1.0f : (2.0f - dw_) * dw_, snap());
  updateDryWet();
}

void DK3Delay::setParamFree(bool on) noexcept {
  free_ = on;
  slowRamp_.setTarget(0, on ? 1.0f : 0.0f, snap());
  updateFeedback();
}

void DK3Delay::setParamFreeze(bool on) noexcept {
  freeze_ = on;
  if (!on) {
    frozen_ = false;
    freezeRequest_ = false;
    counting_ = false;
    applyLoopGain();
    updateDryWet();
    updateFeedback();
    setParamDW(dw_);
    return;
  }
  // Engaged by the kernel at the next repeat boundary.
  freezeRequest_ = true;
  counting_ = true;
  counter_ = 0;
}

void DK3Delay::setParamMute(bool on) noexcept {
  mute_ = on;
  updateFeedback();
}

void DK3Delay::setParamSpread(bool on) noexcept { spread_ = on; }

void DK3Delay::atRepeatBoundary() noexcept {
  frozen_ = freezeRequest_;
  applyLoopGain();
  updateFeedback();
  setParamDW(dw_);
  counter_ = 0;
  counting_ = false;
}

void DK3Delay::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || !hasMemory() || inputs == nullptr || outputs == nullptr) return;
  float* const rings[2] = {left_.data(), right_.data()};
  const float* c = ramp_.current;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    slowRamp_.addIncrements();
    if (counting_) ++counter_;
    const float in[2] = {inputs[0][i], inputs[1][i]};
    const float loopGain = c[kFeedback] + (1.0f - c[kFeedback]) * c[kFreeze];
    const float w = std::clamp(slowRamp_.current[0], 0.0f, 1.0f);
    const float r = std::max(c[kRatePosition], 0.0f);
    const int32_t k = std::min(int32_t(r), 6);
    const float* rightTable = spread_ ? kRightMultiples : kLeftMultiples;
    const float u = c[kThirtySecond];
    float d[4] = {u * kLeftMultiples[k], u * kLeftMultiples[k + 1], u * rightTable[k], u * rightTable[k + 1]};
    if (w < 1.0f) {
      d[0] += c[kSpread];
      d[1] += c[kSpread];
      d[2] -= c[kSpread];
      d[3] -= c[kSpread];
    }
    if (w > 0.0f) {
      const float q = c[kFreeLength];
      for (float& x : d) x += (q - x) * w;
      if (spread_) {
        d[2] *= 1.5f;
        d[3] *= 1.5f;
      }
    }
    const float a = (r - float(k)) * (1.0f - w);
    if (counting_ && float(counter_) > d[0]) atRepeatBoundary();

    for (int s = 0; s < 2; ++s) {
      rings[s][write_] = nextWrite_[s];
      if (write_ < 3) rings[s][write_ + length_] = nextWrite_[s];
    }
    write_ = (write_ + 1) & mask_;

    float read[4];
    bool fractional = a != 0.0f;
    int32_t base[4];
    float frac[4];
    for (int lane = 0; lane < 4; ++lane) {
      const float delay = std::clamp(d[lane], 1.0f, float(length_ - 4));
      const float pos = float(write_) - delay;
      const float p = std::nearbyint(pos - 0.5f);
      frac[lane] = pos - p;
      base[lane] = (int32_t(p) - 1) & mask_;
      if (frac[lane] != 0.0f) fractional = true;
    }
    for (int lane = 0; lane < 4; ++lane) {
      const float* ring = rings[lane < 2 ? 0 : 1] + base[lane];
      read[lane] = fractional ? cubic(ring[0], ring[1], ring[2], ring[3], frac[lane]) : ring[1];
    }
    float value[2] = {read[0], read[2]};
    if (a != 0.0f) {
      value[0] = read[0] + (read[1] - read[0]) * a;
      value[1] = read[2] + (read[3] - read[2]) * a;
    }
    const float tl = c[kLowPass], th = c[kHighPass];
    for (int s = 0; s < 2; ++s) {
      const float lp = (tl * (value[s] + lpIn_[s]) - (tl - 1.0f) * lpOut_[s]) / (tl + 1.0f);
      const float hp = ((lpOut_[s] - hpIn_[s]) - (th - 1.0f) * hpOut_[s]) / (th + 1.0f);
      hpIn_[s] = lpOut_[s];
      hpOut_[s] = hp;
      lpIn_[s] = value[s];
      lpOut_[s] = lp;
      const float x = std::clamp(hp, -512.0f, 512.0f);
      const float loop = (1.0f - std::fabs(x) / 1024.0f) * x;
      nextWrite_[s] = in[s] * c[kInputGain] + loop * loopGain;
      float out = c[kDry] * in[s] + c[kWet] * loop;
      const float act = c[kActivation];
      if (act != 1.0f) out = (1.0f - act) * in[s] + act * out;
      outputs[s][i] = out;
    }
  }
}

}  // namespace VL::DSP
