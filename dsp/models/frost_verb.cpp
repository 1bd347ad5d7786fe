#include "dsp/models/frost_verb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VL::DSP {

namespace {

constexpr float kDenormal = 1e-18f;
constexpr float kAllPass = 0.5f;

// The band-pass gain compensation over the centre's note number (0..126).
constexpr float kColorGain[127] = {
    0.346f,    0.350039f, 0.354079f, 0.358118f, 0.362158f, 0.366197f, 0.370237f, 0.374276f, 0.378316f, 0.382355f,
    0.386395f, 0.390434f, 0.394474f, 0.398513f, 0.402553f, 0.406592f, 0.410632f, 0.414671f, 0.418711f, 0.42275f,
    0.42679f,  0.430829f, 0.434869f, 0.438908f, 0.442948f, 0.446987f, 0.449489f, 0.452329f, 0.455512f, 0.459043f,
    0.462926f, 0.467165f, 0.471764f, 0.476726f, 0.482054f, 0.487753f, 0.493823f, 0.50027f,  0.507094f, 0.5143f,
    0.521888f, 0.529863f, 0.538225f, 0.546977f, 0.556122f, 0.565661f, 0.575597f, 0.585931f, 0.596665f, 0.607802f,
    0.619342f, 0.631288f, 0.643642f, 0.656404f, 0.669577f, 0.683162f, 0.697161f, 0.711575f, 0.726406f, 0.741656f,
    0.757324f, 0.773414f, 0.789926f, 0.806862f, 0.824223f, 0.842009f, 0.860224f, 0.878867f, 0.89794f,  0.917445f,
    0.937381f, 0.957751f, 0.978556f, 0.999797f, 0.999743f, 0.999689f, 0.999634f, 0.999578f, 0.99952f,  0.999462f,
    0.999402f, 0.999341f, 0.999279f, 0.999215f, 0.99915f,  0.999084f, 0.999918f, 0.999933f, 0.999942f, 0.999948f,
    0.999953f, 0.999956f, 0.99996f,  0.999963f, 0.999965f, 0.999968f, 0.99997f,  0.999972f, 0.999974f, 0.999974f,
    0.999975f, 0.999976f, 0.999977f, 0.999978f, 0.999979f, 0.99998f,  0.986776f, 0.974412f, 0.962873f, 0.952142f,
    0.942203f, 0.933039f, 0.924633f, 0.916966f, 0.910018f, 0.903771f, 0.898202f, 0.89329f,  0.889012f, 0.885342f,
    0.882254f, 0.879719f, 0.877706f, 0.876179f, 0.875099f, 0.874419f, 0.874f};

// The all-pass lengths in units of the size scale (samples per ms).
constexpr float kAllPassUnits[7] = {0.0f, 27.0f, 8.0f, 78.0f, 27.0f, 13.0f, 29.0f};
constexpr float kLongestUnits = 78.0f;
constexpr double kLongestMainMs = 110.0;  // (2 - 1) x 1 x 98 + 12 at Size 1

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

// 2^v by a cubic over the fraction around the nearest integer.
float pow2(float v) noexcept {
  const float n = std::nearbyint(v);
  const float c = v - n;
  return (((c * 0.056f + 0.242f) * c + 0.693f) * c + 1.0f) * std::ldexp(1.0f, int(n));
}

// The smallest power of two above `longest`, at most `cap`.
int32_t lineFor(int64_t longest, int32_t cap) noexcept {
  int32_t len = 16;
  while (len <= longest && len < cap) len <<= 1;
  return len;
}

}  // namespace

bool FrostVerb::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  color_ = ice_ = size_ = mix_ = 0.0f;
  freeze_ = mute_ = false;
  setRate(96000.0f);
  clearState();
  applyAll();
  prime();
  return true;
}

void FrostVerb::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(double(sampleRate), blockSize);
  setRate(sampleRate);
  clearState();
  applyAll();
  prime();
}

void FrostVerb::onReset() {
  clearState();
  prime();
}

void FrostVerb::onActivate(bool fade) noexcept { ramp_.applyBypassGain(0, 1.0f, fade); }

void FrostVerb::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(0, 0.0f, fade); }

void FrostVerb::setRate(float sampleRate) noexcept {
  rate_ = sampleRate > 0.0f && std::isfinite(sampleRate) ? sampleRate : 96000.0f;
  period_ = std::max(1, int32_t(std::lround(double(rate_) * 0.00011337869)));
  const int64_t ticks = std::lround(double(rate_)) / period_;
  const double f = std::max(double(ticks) * 0.1 - 1.0, 1.0);
  k_ = 1.0 - std::exp2(-60.68966 / f);
  // Lines sized for the rate: nothing wraps at any Size.
  const int32_t main = lineFor(std::llround(kLongestMainMs * double(rate_) * 0.001) + 1, 32768);
  const int32_t allPass = lineFor(std::llround(double(kLongestUnits) * double(rate_) * 0.001) + 1, 16384);
  int32_t offset = 0;
  for (int32_t i = 0; i < kLines; ++i) {
    const int32_t len = i == 0 ? main : allPass;
    offset_[i] = offset;
    mask_[i] = len - 1;
    offset += len;
  }
}

void FrostVerb::clearState() noexcept {
  std::memset(lines_, 0, sizeof(lines_));
  for (int s = 0; s < 2; ++s) x1_[s] = x2_[s] = y1_[s] = y2_[s] = 0.0f;
  for (float& r : read_) r = 0.0f;
  counter_ = 0;
}

void FrostVerb::setTarget(Control c, double v) noexcept {
  target_[c] = v;
  changed_ |= 1u << c;
  // A model that does not play takes its settings at once.
  if (state() == Off) {
    smooth_[c] = v;
    derive();
  }
}

void FrostVerb::applyColor(float color) noexcept {
  const float note = 90.0f * color + 30.0f;
  setTarget(kCentre, 8.17742 * double(pow2(note * 0.0833292f)));
  const int32_t i = int32_t(std::nearbyint(note - 0.5f));
  const float t = note - float(i);
  const float lo = kColorGain[std::clamp(i, 0, 126)];
  const float hi = kColorGain[std::clamp(i + 1, 0, 126)];
  colorComp_ = lo + (hi - lo) * t;
}

void FrostVerb::applyMix(float mix) noexcept {
  engineMix_ = mix;
  setTarget(kDry, mix >= 0.5f ? 2.0 * (1.0 - double(mix)) : 1.0);
  setTarget(kWet, double(std::min(2.0f * mix, 1.0f)) * double(kWetScale));
}

void FrostVerb::updateFreeze() noexcept {
  const float ice = engineIce_;
  setTarget(kWidth, double(ice) * 0.8 + 0.1);
  boost_ = 1.12f;
  const float square = ice * ice;
  if (square > 0.8f) {
    const float e = (square - 0.8f) * 5.0000005f;
    boost_ += e * e * 0.66f;
  }
  setTarget(kFeedback, freeze_ ? 0.99 : (2.0 - double(ice)) * double(ice) * 0.66 + 0.2);
  setTarget(kInputGain, engineMute_ ? 0.0 : double(boost_) * double(colorComp_));
}

void FrostVerb::applyAll() noexcept {
  applyColor(color_);
  engineIce_ = ice_;
  engineMute_ = mute_;
  applyMix(mix_);
  setParamSize(size_);
  setParamFreeze(freeze_);
}

void FrostVerb::setParamColor(float v) noexcept {
  color_ = unit(v);
  if (freeze_) return;
  applyColor(color_);
  updateFreeze();
}

void FrostVerb::setParamIce(float v) noexcept {
  ice_ = unit(v);
  if (freeze_) return;
  engineIce_ = ice_;
  updateFreeze();
}

void FrostVerb::setParamSize(float v) noexcept {
  size_ = unit(v);
  setTarget(kMainDelay, (2.0 - double(size_)) * double(size_) * 98.0 + 12.0);
  setTarget(kScale, (double(size_) * 0.9 + 0.1) * double(rate_) * 0.001);
}

void FrostVerb::setParamMix(float v) noexcept {
  mix_ = unit(v);
  if (!freeze_) applyMix(mix_);
}

void FrostVerb::setParamInputMute(bool on) noexcept {
  mute_ = on;
  if (freeze_) return;
  engineMute_ = on;
  updateFreeze();
}

void FrostVerb::setParamFreeze(bool on) noexcept {
  freeze_ = on;
  if (on) {
    applyMix(1.0f);
    engineMute_ = true;
  } else {
    engineMute_ = mute_;
    engineIce_ = ice_;
    applyColor(color_);
    applyMix(mix_);
  }
  updateFreeze();
}

void FrostVerb::prime() noexcept {
  for (int c = 0; c < kControls; ++c) smooth_[c] = target_[c];
  derive();
  changed_ = 0;
}

void FrostVerb::derive() noexcept {
  for (int c = 0; c < kControls; ++c) value_[c] = float(smooth_[c]);
  const float scale = value_[kScale];
  for (int32_t i = 1; i < kLines; ++i)
    delay_[i] = std::clamp(int32_t(std::nearbyint(kAllPassUnits[i] * scale)), 1, mask_[i]);
  delay_[0] = std::clamp(int32_t(std::nearbyint(value_[kMainDelay] * scale)), 1, mask_[0]);
  const float w = value_[kCentre] * 6.28319f / rate_;
  const float n = w * w;
  const float sine =
      w * (1.0f - n * (0.166667f - n * (0.00833333f - n * (1.98409e-4f - n * (2.7526e-6f - n * 2.39e-8f)))));
  const float alpha = sine * (1.0f - value_[kWidth]);
  b0_ = alpha / (alpha + 1.0f);
  a2_ = (alpha - 1.0f) / (alpha + 1.0f);
  a1_ = (2.0f + 2.0f * n * (-0.499923f + n * (0.0416666f - n * (0.00138884f - n * (2.47609e-5f - n * 2.605e-7f))))) /
        (alpha + 1.0f);
}

void FrostVerb::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  // Values within 1e-4 of their targets have settled.
  for (int c = 0; c < kControls; ++c)
    if (std::fabs(double(value_[c]) - target_[c]) < 1e-4) changed_ &= ~(1u << c);
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  float* line[kLines];
  for (int32_t i = 0; i < kLines; ++i) line[i] = lines_ + offset_[i];
  for (int32_t f = 0; f < frames; ++f) {
    ramp_.addIncrements();
    const float fade = ramp_.current[0];
    const float left = inL[f];
    const float right = inR[f];
    const float u = (left + right) * 0.5f;
    const uint32_t l = write_;
    write_ = l + 1;
    if (++counter_ > period_ - 1) {
      if (changed_ != 0) {
        for (int c = 0; c < kControls; ++c) smooth_[c] += (target_[c] - smooth_[c] + 1e-100) * k_;
        derive();
      }
      counter_ = 0;
    }
    // Two identical band-passes (b1 = 0, b2 = -b0).
    float y = u * value_[kInputGain];
    for (int s = 0; s < 2; ++s) {
      const float x = y;
      y = b0_ * x - b0_ * x2_[s] + a1_ * y1_[s] + a2_ * y2_[s];
      x2_[s] = x1_[s] + kDenormal;
      x1_[s] = x + kDenormal;
      y2_[s] = y1_[s] + kDenormal;
      y1_[s] = y + kDenormal;
    }
    // Diffusion: six all-pass sections, the main loop between the second and
    // the third.
    float* z = read_;
    const float s1 = kAllPass * y + z[1];
    line[1][l & uint32_t(mask_[1])] = y - kAllPass * s1;
    const float s2 = kAllPass * s1 + z[2];
    line[2][l & uint32_t(mask_[2])] = s1 - kAllPass * s2;
    const float e3 = s2 + value_[kFeedback] * z[0];
    const float s3 = kAllPass * e3 + z[3];
    line[3][l & uint32_t(mask_[3])] = e3 - kAllPass * s3;
    const float s4 = kAllPass * s3 + z[4];
    line[4][l & uint32_t(mask_[4])] = s3 - kAllPass * s4;
    const float s5 = kAllPass * s4 + z[5];
    line[5][l & uint32_t(mask_[5])] = s4 - kAllPass * s5;
    const float s6 = kAllPass * s5 + z[6];
    line[6][l & uint32_t(mask_[6])] = s5 - kAllPass * s6;
    line[0][l & uint32_t(mask_[0])] = s6;
    for (int32_t i = 0; i < kLines; ++i) z[i] = line[i][(l - uint32_t(delay_[i])) & uint32_t(mask_[i])] + kDenormal;
    const float dry = u * value_[kDry];
    const float wetL = dry + s5 * value_[kWet];
    const float wetR = z[0] * 1.2f * value_[kWet] + dry;
    outL[f] = (1.0f - fade) * left + fade * wetL;
    outR[f] = (1.0f - fade) * right + fade * wetR;
  }
}

}  // namespace VL::DSP
