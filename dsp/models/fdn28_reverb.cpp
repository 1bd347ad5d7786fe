#include "dsp/models/fdn28_reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/base/unit_parameter.h"

namespace VL::DSP {

namespace {

using Preset = FDN28Reverb::Preset;
constexpr int32_t kLines = FDN28Reverb::kLines;
constexpr int32_t kLanes = FDN28Reverb::kLanes;
constexpr int32_t kGroups = FDN28Reverb::kGroups;

// A preset record from its scalar fields and its delays in milliseconds
// (each stored as the millisecond value times 0.001 in single precision).
struct Scalars {
  float bassTrapFrequencySpread, bassTrapCutSpread, dampCorner, dampCornerSpread, dampGainOffset, dampGainRange,
      dampGainSpread, decayOffset, decayRange, feedbackMixWeight, wetGainScale, modulationRate, modulationDepth;
  int32_t widthPattern;
};

constexpr Preset makePreset(const Scalars& s, const float (&ms)[kLines]) {
  Preset p{s.bassTrapFrequencySpread, s.bassTrapCutSpread, s.dampCorner,
           s.dampCornerSpread,        s.dampGainOffset,    s.dampGainRange,
           s.dampGainSpread,          s.decayOffset,       s.decayRange,
           s.feedbackMixWeight,       s.wetGainScale,      s.modulationRate,
           s.modulationDepth,         s.widthPattern,      {}};
  for (int32_t j = 0; j < kLines; ++j) p.delays[j] = ms[j] * 0.001f;
  return p;
}

// The room presets: "General", "Bright", "Guitar", "Shatter", "Later",
// "Concrete Room", "Strange Localization", "Flutter". Delays in line order
// (line j is lane j % 4 of group j / 4). Constant data: built by the
// compiler, shared by every instance, never freed.
constexpr Preset kPresets[FDN28Reverb::kPresetCount] = {
    makePreset({0.5f, 0.5f, 16736.0f, 0.5f, 0.0f, -14.0f, 0.5f, 0.285f, 0.70000005f, 1.0f, 4.0f, 0.36f, 0.00018f, 0},
               {13.0842f, 18.0505f, 21.9709f, 26.3927f, 13.8606f, 18.5845f, 22.2154f, 27.0204f, 14.6055f, 19.3592f,
                22.7752f, 27.4460f, 15.5411f, 19.9122f, 23.5330f, 27.8674f, 16.0758f, 20.4882f, 24.0641f, 28.2199f,
                16.7545f, 20.9642f, 25.1876f, 28.3895f, 17.5163f, 21.4150f, 25.8498f, 28.8907f}),
    makePreset({0.5f, 0.5f, 9846.205f, 1.0f, -0.2f, -3.2f, 0.46f, 0.285f, 0.69799995f, 1.0f, 4.1f, 0.36f, 0.00018f, 2},
               {15.1086f, 20.9264f, 25.6532f, 28.8907f, 16.0060f, 21.5632f, 25.9520f, 28.8907f, 16.8711f, 22.4909f,
                26.6380f, 28.8907f, 17.9636f, 23.1560f, 27.5707f, 28.8907f, 18.5908f, 23.8512f, 28.4246f, 28.8907f,
                19.3902f, 24.4278f, 28.8907f, 28.8907f, 20.2917f, 24.9755f, 28.8907f, 28.8907f}),
    makePreset({0.0f, 0.0f, 7744.043f, 0.51f, 0.0f, -6.0f, 1.0f, 0.478f, 0.371f, 1.0f, 5.15f, 0.36f, 0.00018f, 2},
               {16.5404f, 20.3592f, 24.4803f, 21.8251f, 17.0978f, 24.2131f, 23.7154f, 18.3112f, 19.8741f, 28.6819f,
                23.7154f, 21.5253f, 23.4682f, 26.0704f, 26.4316f, 18.1032f, 24.3458f, 23.9691f, 22.2285f, 17.8554f,
                20.6963f, 19.7157f, 27.0075f, 17.6166f, 19.6378f, 25.1630f, 21.4276f, 17.3861f}),
    makePreset({0.4f, 0.29f, 6809.627f, 0.48f, 0.0f, -7.6f, 0.37f, 0.684f, 0.21499997f, 1.0f, 5.3f, 0.36f, 0.00018f, 1},
               {14.6418f, 18.2452f, 16.1992f, 19.1239f, 15.4714f, 17.8532f, 19.9652f, 17.8452f, 21.3330f, 16.7083f,
                17.1206f, 16.8976f, 16.8940f, 16.9724f, 21.4918f, 18.2955f, 20.4532f, 18.7707f, 18.1620f, 17.7817f,
                20.1285f, 19.0503f, 15.9006f, 22.5949f, 19.1239f, 19.3863f, 21.9944f, 23.1200f}),
    makePreset({0.5f, 0.5f, 2884.921f, 0.62f, -0.2f, -3.2f, 0.44f, 0.285f, 0.69799995f, 1.0f, 4.0f, 0.36f, 0.00018f, 2},
               {61.0000f, 56.6666f, 48.0073f, 36.1742f, 58.0563f, 56.6666f, 45.9430f, 34.4162f, 58.0563f, 55.4338f,
                44.0915f, 31.8158f, 58.0563f, 54.1892f, 43.3859f, 29.7160f, 58.0563f, 53.0110f, 40.8702f, 28.3951f,
                57.3509f, 51.3569f, 39.2272f, 27.4146f, 57.3509f, 49.8869f, 37.9606f, 27.1371f}),
    makePreset({0.41f, 0.48f, 4486.413f, 0.51f, 0.0f, -7.9f, 0.5f, 0.52f, 0.449f, 1.0f, 6.15f, 0.22f, 0.00024f, 1},
               {20.8316f, 25.4996f, 29.2927f, 32.6638f, 21.1308f, 26.1532f, 29.9150f, 32.9630f, 22.3113f, 26.7303f,
                30.3471f, 33.0747f, 22.8285f, 27.2003f, 30.7740f, 22.6890f, 23.4153f, 27.7620f, 31.4265f, 22.4767f,
                24.1578f, 28.2830f, 31.8740f, 22.2090f, 24.8303f, 28.8210f, 32.3720f, 21.7515f}),
    makePreset({0.5f, 0.5f, 4522.696f, 0.22f, -0.5f, -2.8f, 0.85f, 0.638f, 0.297f, 1.0f, 4.1f, 0.03f, 0.00024f, 2},
               {64.8800f, 41.9482f, 38.1660f, 46.7244f, 61.5853f, 40.3717f, 38.6515f, 49.1506f, 54.2009f, 39.1678f,
                39.2994f, 51.4185f, 50.7053f, 38.2900f, 40.1450f, 54.4735f, 47.9033f, 31.9208f, 41.6632f, 57.9186f,
                45.9580f, 37.5597f, 42.7301f, 61.6526f, 44.0309f, 37.7393f, 44.0309f, 64.3087f}),
    makePreset({0.5f, 0.54f, 821.0619f, 0.67f, 0.0f, -6.0f, 0.36f, 0.478f, 0.371f, 1.0f, 4.4f, 0.18f, 0.00036f, 0},
               {50.9648f, 62.4475f, 38.2880f, 26.4369f, 41.9459f, 74.0198f, 37.8947f, 35.6979f, 40.6390f, 42.9789f,
                37.7619f, 35.4085f, 39.6207f, 41.1659f, 79.3041f, 35.4085f, 39.1679f, 39.6207f, 59.0217f, 35.9058f,
                39.1679f, 39.0153f, 48.7115f, 37.3752f, 40.5488f, 38.5720f, 39.3230f, 74.0198f}),
};

constexpr std::array<float, 4> kWidthSigns[3] = {
    {1.0f, -1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, -1.0f, -1.0f}, {1.0f, 0.5f, -0.5f, -1.0f}};

// The wet compensation over the loop gain, in 19 steps from 0 to 1 (the
// values above 10 are 62, 61, 60, 56, 52, 46, 41, 32, 23 and 15
// sixty-thirds).
constexpr float kWetCompensation[24] = {1.0f,      1.0f,      1.0f,      1.0f,      1.0f,      1.0f,
                                        1.0f,      1.0f,      1.0f,      1.0f,      1.0f,      0.984127f,
                                        0.968254f, 0.952381f, 0.888889f, 0.825397f, 0.730159f, 0.650794f,
                                        0.507937f, 0.365079f, 0.238095f, 0.238095f, 0.0f,      0.0f};

// 2^v by a second-order fit of 2^r between the nearest whole powers.
float pow2(float v) noexcept {
  const float k = std::nearbyint(v);
  const float r = v - k;
  return std::ldexp((r * 0.248f + 0.708f) * r + 1.0f, int(k));
}

// tan(theta) by its series to the fifth power.
float tangent(float theta) noexcept {
  const float t2 = theta * theta;
  return theta + theta * t2 * 0.33333331f + theta * t2 * t2 * 0.1333333f;
}

// Line n of the spreads (the lanes of one group are seven lines apart).
constexpr float spreadLine(int32_t group, int32_t lane) noexcept { return float(kGroups * lane + group); }

// The largest delay line j needs over the presets, and the deepest
// modulation of any preset (seconds).
float longestDelay(int32_t j) noexcept {
  float longest = 0.0f;
  for (const Preset& p : kPresets) longest = std::max(longest, p.delays[j]);
  return longest;
}

float deepestModulation() noexcept {
  float deepest = 0.0f;
  for (const Preset& p : kPresets) deepest = std::max(deepest, p.modulationDepth);
  return deepest;
}

// Catmull-Rom between y2 (f = 0) and y1 (f = 1).
inline float interpolate(float y0, float y1, float y2, float y3, float f) noexcept {
  const float d = y2 - y1;
  const float p = (y0 - y2) * 0.5f;
  const float q = (y1 - y3) * 0.5f;
  const float c3 = 2.0f * d + p + q;
  return ((c3 * f - (c3 + d + q)) * f + q) * f + y2;
}

}  // namespace

const FDN28Reverb::Preset* FDN28Reverb::presets() noexcept { return kPresets; }

const std::array<float, 4>& FDN28Reverb::widthSigns(int32_t pattern) noexcept {
  return kWidthSigns[std::clamp(pattern, 0, 2)];
}

bool FDN28Reverb::onInitialize() {
  ramp_ = ParameterRamp<16>();
  return true;
}

void FDN28Reverb::onRelease() {
  memory_.release();
  for (auto& group : ring_)
    for (float*& r : group) r = nullptr;
}

void FDN28Reverb::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  const float fs = usableRate(sampleRate);
  ramp_.setRampLength(fs, blockSize);
  rate_ = fs;
  thawLength_ = int32_t(std::nearbyint(fs * 0.005f));
  freezeLength_ = int32_t(std::nearbyint(fs * 0.1f));

  // Every line long enough for the longest delay any preset gives it, so
  // that a preset change never needs memory.
  const float deepest = deepestModulation();
  size_t floats = 16;
  for (int32_t j = 0; j < kLines; ++j) {
    const int32_t g = j / kLanes, l = j % kLanes;
    upper_[g][l] = (longestDelay(j) + deepest) * fs * 1.001f + 4.0f;
    length_[g][l] = (int32_t(std::nearbyint(upper_[g][l] + 1.0f)) + 19) & ~15;
    floats += size_t(length_[g][l]) + 16;
  }
  // A block that cannot be had leaves the rings null: the model passes its
  // input.
  const bool allocated = memory_.allocate(floats);
  float* at = allocated ? memory_.data() + 16 : nullptr;
  for (int32_t j = 0; j < kLines; ++j) {
    const int32_t g = j / kLanes, l = j % kLanes;
    ring_[g][l] = at;
    if (at != nullptr) at += length_[g][l] + 16;
  }

  smoothing_ = 0.693147f / std::max(fs * 0.02f, 1.0f);
  setEq(eq_);
  setDryWet(dryWet_);
  setSource(source_);
  applyPreset();
}

void FDN28Reverb::onReset() {
  frozen_ = freezeRequested_;
  countdown_ = -1;
  updateGateTarget();
  std::copy(std::begin(gainTarget_), std::end(gainTarget_), std::begin(gain_));
  toneState_[0] = toneState_[1] = 0.0f;
  phase_ = 0.0f;
  std::memset(bassState_, 0, sizeof(bassState_));
  std::memset(dampState_, 0, sizeof(dampState_));
  std::memset(read_, 0, sizeof(read_));
  std::memset(write_, 0, sizeof(write_));
  std::memset(wrapped_, 0, sizeof(wrapped_));
  // The activation follows the run state: a model that is on keeps
  // sounding after a prepare.
  ramp_.setTarget(kActivation, state() == Active ? 1.0f : 0.0f);
  ramp_.snapToTargets();
}

void FDN28Reverb::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 1.0f, fade); }

void FDN28Reverb::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kActivation, 0.0f, fade); }

// --- Setters -----------------------------------------------------------------

void FDN28Reverb::selectPreset(int32_t index) noexcept {
  if (index < 0 || index >= kPresetCount) return;
  presetIndex_ = index;
  applyPreset();
}

void FDN28Reverb::applyPreset() noexcept {
  preset_ = &kPresets[presetIndex_];
  modDepth_ = preset_->modulationDepth * rate_;
  modStep_ = preset_->modulationRate / rate_;
  for (int32_t j = 0; j < kLines; ++j) delay_[j / kLanes][j % kLanes] = preset_->delays[j] * rate_;
  widthSign_ = widthSigns(preset_->widthPattern);
  setBasstrap(basstrap_);
  setDamp(damp_);
  setSize(size_);
  setWidth(width_);
}

void FDN28Reverb::setBasstrap(float v) noexcept {
  basstrap_ = unitParameter(v, basstrap_);
  const float x = basstrap_;
  const float corner = 8.175799f * std::exp(1.9061548f * (1.0f - x) + 1.1552453f);
  for (int32_t g = 0; g < kGroups; ++g)
    for (int32_t l = 0; l < kLanes; ++l) {
      const float n = spreadLine(g, l) / 27.0f;
      const float f = corner * (1.0f + preset_->bassTrapFrequencySpread * n);
      const float db = -5.0f * (1.0f - x) * (1.0f + preset_->bassTrapCutSpread * n);
      const float gain = pow2(db * 0.0830482f);
      const float a = tangent(std::min(f / gain, rate_) * 3.14159f / rate_);
      bassGain_[g][l] = gain * gain - 1.0f;
      bassA_[g][l] = a;
      bassMinusOne_[g][l] = a - 1.0f;
      bassInverse_[g][l] = 1.0f / (a + 1.0f);
    }
}

void FDN28Reverb::setDamp(float v) noexcept {
  damp_ = unitParameter(v, damp_);
  const float x = damp_;
  for (int32_t g = 0; g < kGroups; ++g)
    for (int32_t l = 0; l < kLanes; ++l) {
      const float n = spreadLine(g, l);
      const float f = preset_->dampCorner * (1.0f - preset_->dampCornerSpread * n / 54.0f);
      const float db = (x * x * preset_->dampGainRange + preset_->dampGainOffset) *
                       (1.0f + 2.0f * preset_->dampGainSpread * n / 27.0f);
      const float gain = pow2(db * 0.0830482f);
      const float d = tangent(std::min(f * gain, rate_) * 3.14159f / rate_);
      dampGain_[g][l] = gain * gain - 1.0f;
      dampMinusOne_[g][l] = d - 1.0f;
      dampInverse_[g][l] = 1.0f / (d + 1.0f);
    }
}

void FDN28Reverb::setEq(float v) noexcept {
  eq_ = unitParameter(v, eq_);
  const bool low = eq_ < 0.5f;
  const float e = low ? eq_ * 1.9931569f - 0.99657845f : eq_ * 1.3287712f - 0.6643856f;
  const float g = pow2(e);
  const float w = std::min(rate_, (low ? 800.0f : 2000.0f) * g) / rate_;
  const float d = 9.869589f * w * w;
  const float c3 = 3.14159f * w * d;
  const float t = 3.14159f * w + 0.3333333f * c3 + 0.1333333f * c3 * d;
  tone_ = ToneShelf{t - 1.0f, 1.0f / (t + 1.0f), low ? 1.0f : -1.0f, low ? t : 1.0f, g * g - 1.0f};
}

void FDN28Reverb::setSize(float v) noexcept {
  size_ = unitParameter(v, size_);
  const float x = size_, a = std::fabs(size_);
  const float curve =
      2.0f * x * (1.3f - 0.3f * a) - x * (x * (1.6899998f - 0.39000002f * a) - x * a * (0.39000002f - 0.09f * a));
  decay_ = preset_->decayOffset + preset_->decayRange * curve;
  shared_ = decay_ * preset_->feedbackMixWeight * -0.0714285671f;
  updateWetGain();
}

void FDN28Reverb::setWidth(float v) noexcept {
  width_ = unitParameter(v, width_);
  const float w = 2.0f * width_ - 1.0f;
  for (int32_t l = 0; l < kLanes; ++l) {
    const float p = std::clamp(w * widthSign_[size_t(l)], -1.0f, 1.0f);
    ramp_.setTarget(kWidthLeft + l, (4.0f - (1.0f - p)) * (1.0f - p) * 0.25f, snap());
    ramp_.setTarget(kWidthRight + l, (4.0f - (1.0f + p)) * (1.0f + p) * 0.25f, snap());
  }
}

void FDN28Reverb::setSource(float v) noexcept {
  source_ = unitParameter(v, source_);
  const float y = 2.0f * source_ - 1.0f;
  ramp_.setTarget(kDryLeft, 1.0f - std::max(y, 0.0f), snap());
  ramp_.setTarget(kDryRight, 1.0f + std::min(y, 0.0f), snap());
}

void FDN28Reverb::setDryWet(float v) noexcept {
  dryWet_ = unitParameter(v, dryWet_);
  wetFactor_ = std::min(2.0f * dryWet_, 1.0f);
  gainTarget_[kDry] = std::min(2.0f * (1.0f - dryWet_), 1.0f);
  gainTarget_[kWet] = wetGain_ * wetFactor_;
}

void FDN28Reverb::setWetLevel(float v) noexcept {
  wetLevel_ = unitParameter(v, wetLevel_);
  updateWetGain();
}

void FDN28Reverb::setFreeze(bool on) noexcept {
  freezeRequested_ = on;
  countdown_ = on ? freezeLength_ : thawLength_;
  updateWetGain();
}

void FDN28Reverb::setMute(bool on) noexcept {
  mute_ = on;
  updateGateTarget();
}

void FDN28Reverb::updateGateTarget() noexcept { gainTarget_[kGate] = mute_ || frozen_ ? 0.0f : 1.0f; }

void FDN28Reverb::updateWetGain() noexcept {
  loopGain_ = freezeRequested_ ? 1.0f : decay_;
  const float b = 19.0f * std::clamp(loopGain_, 0.0f, 1.0f);
  const float k = std::nearbyint(b - 0.5f);
  const float t = b - k;
  const int32_t i = int32_t(k);
  const float compensation = (1.0f - t) * kWetCompensation[i + 1] + t * kWetCompensation[i + 2];
  wetGain_ = compensation * wetLevel_ * preset_->wetGainScale * 0.074074075f;
  gainTarget_[kWet] = wetGain_ * wetFactor_;
}

// --- Kernel ------------------------------------------------------------------

void FDN28Reverb::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (ring_[0][0] == nullptr) {
    // No memory for the lines: the input passes.
    for (int ch = 0; ch < 2; ++ch)
      if (outputs[ch] != inputs[ch]) std::memmove(outputs[ch], inputs[ch], sizeof(float) * size_t(frames));
    return;
  }
  const float* c = ramp_.current;
  const float mu = shared_;
  const float lg = loopGain_;
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float in[2] = {inputs[0][i], inputs[1][i]};

    // Freeze hand-over once its countdown runs out.
    if (countdown_ >= 0) {
      if (countdown_ == 0) {
        frozen_ = freezeRequested_;
        updateGateTarget();
      }
      --countdown_;
    }

    // Modulation: a parabolic sine in two phases a quarter apart.
    phase_ += modStep_;
    phase_ -= std::nearbyint(phase_);
    float quadrature = phase_ + 0.25f;
    quadrature -= std::nearbyint(quadrature);
    float mod[kLanes];
    for (int32_t l = 0; l < kLanes; ++l) {
      const float phi = (l & 1) == 0 ? phase_ : quadrature;
      mod[l] = modDepth_ * (1.0f + phi * (8.0f - 16.0f * std::fabs(phi)));
    }

    // The line outputs through their bass-trap and damping shelves.
    alignas(16) float out[kGroups][kLanes];
    float h[kLanes] = {};
    for (int32_t g = 0; g < kGroups; ++g)
      for (int32_t l = 0; l < kLanes; ++l) {
        const float x = read_[g][l];
        const float t = (x - bassMinusOne_[g][l] * bassState_[g][l]) * bassInverse_[g][l];
        const float y = x + bassGain_[g][l] * bassA_[g][l] * (bassState_[g][l] + t);
        bassState_[g][l] = t;
        const float u = (y - dampMinusOne_[g][l] * dampState_[g][l]) * dampInverse_[g][l];
        const float o = y + dampGain_[g][l] * (u - dampState_[g][l]);
        dampState_[g][l] = u;
        out[g][l] = o;
        h[l] += o;
      }
    const float sum = h[0] + h[1] + h[2] + h[3];
    float wet[2] = {0.0f, 0.0f};
    for (int32_t l = 0; l < kLanes; ++l) {
      wet[0] += c[kWidthLeft + l] * h[l];
      wet[1] += c[kWidthRight + l] * h[l];
    }
    // The tone shelf on both channels.
    for (int ch = 0; ch < 2; ++ch) {
      const float e = toneState_[ch];
      const float w = (wet[ch] - tone_.tanMinusOne * e) * tone_.inverse;
      wet[ch] += tone_.gainTerm * tone_.factor * (tone_.sign * e + w);
      toneState_[ch] = w;
    }
    for (int j = 0; j < 4; ++j) gain_[j] += smoothing_ * (gainTarget_[j] - gain_[j]);

    const float fade = c[kActivation];
    for (int ch = 0; ch < 2; ++ch) {
      const float source = frozen_ ? gain_[kGate] * in[ch] : in[ch];
      outputs[ch][i] = in[ch] + fade * (c[kDryLeft + ch] * gain_[kDry] * source + gain_[kWet] * wet[ch] - in[ch]);
    }

    // Write the feedback and the input into the rings, read the next
    // frame's line outputs.
    const float shared = mu * sum;
    float feed[kLanes] = {gain_[kGate] * in[0] + shared, gain_[kGate] * in[1] + shared, gain_[kGate] * in[0] + shared,
                          gain_[kGate] * in[1] + shared};
    for (int32_t g = 0; g < kGroups; ++g) {
      for (int32_t l = 0; l < kLanes; ++l) {
        float* const ring = ring_[g][l];
        const int32_t length = length_[g][l];
        int32_t w = write_[g][l];
        ring[w] = lg * out[g][l] + feed[l];
        if (++w >= length) {
          w = 0;
          wrapped_[g][l] = true;
        }
        write_[g][l] = w;
        const float m = std::min(std::max(delay_[g][l] + mod[l] + 3.0f, 4.0f), upper_[g][l]);
        const int32_t n = int32_t(m);
        const float f = m - float(n);
        int32_t r = w - n;
        if (r < 0) {
          if (!wrapped_[g][l]) {
            // Nothing has been written there since the reset.
            read_[g][l] = 0.0f;
            continue;
          }
          r += length;
        }
        float y[4];
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t at = r + k;
          y[k] = ring[at < length ? at : at - length];
        }
        read_[g][l] = interpolate(y[0], y[1], y[2], y[3], f);
      }
      std::swap(feed[0], feed[1]);
      std::swap(feed[2], feed[3]);
    }
  }
}

}  // namespace VL::DSP
