#include "dsp/models/spring_reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

struct SpringConstants {
  float length, note, damping, firstTapMs, ratio;
};
constexpr SpringConstants kSpring[4] = {
    {1.0f, 120.0f, 0.9f, 1.15f, 1.135f},
    {1.29f, 116.0f, 0.9f, 1.5f, 1.135f},
    {1.01f, 120.0f, 0.9f, 1.15f, 1.135f},
    {1.28f, 116.0f, 0.9f, 1.5f, 1.135f},
};
constexpr float kAllPassGain = 0.5f;

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

int32_t powerAbove(double x) noexcept { return int32_t(1) << (int(std::floor(std::log2(x))) + 1); }

}  // namespace

template <int N>
float SpringReverbBase<N>::reverbSeconds() const noexcept {
  return std::pow(10.0f, (40.0f + 60.0f * time_ - 60.0f) / 20.0f);
}

template <int N>
bool SpringReverbBase<N>::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  reverb_ = time_ = length_ = bass_ = lowDamp_ = highDampValue_ = 0.0f;
  mute_ = false;
  onReset();
  applyTargets();
  ramp_.snapToTargets();
  return true;
}

template <int N>
void SpringReverbBase<N>::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  const double fs = sampleRate > 0.0f && std::isfinite(sampleRate) ? double(sampleRate) : 44100.0;
  ramp_.setRampLength(fs, blockSize);
  lineLength_ = std::clamp(powerAbove(0.071 * fs), 16, kMaxLine);
  allPassLength_ = std::clamp(powerAbove(0.00365 * fs), 4, kMaxAllPass);
  for (int j = 0; j < N; ++j) {
    Spring& s = springs_[j];
    for (int k = 0; k < 8; ++k) {
      const double x = double(kSpring[j].firstTapMs) * std::pow(double(kSpring[j].ratio), k) * fs * 0.001;
      const int32_t n = std::min(allPassLength_ - 1, int32_t(std::floor(x)));
      s.read[k] = allPassLength_ - n;
      s.fraction[k] = float(x - std::floor(x));
    }
    resonance_[j] = std::max(2.0f * exp2Lookup(1381.8816f + 5.0f * kSpring[j].note) / float(fs), 0.0f);
  }
  onReset();
  applyTargets();
  ramp_.snapToTargets();
}

template <int N>
void SpringReverbBase<N>::onReset() {
  std::memset(memory_, 0, sizeof(memory_));
  for (int j = 0; j < N; ++j) {
    fb_[j] = sa_[j] = sb_[j] = w_[j] = band_[j] = low_[j] = 0.0f;
    Spring& s = springs_[j];
    for (int k = 0; k < 8; ++k) s.chainOut[k] = s.previousTap[k] = 0.0f;
  }
  mainWrite_ = allPassWrite_ = 0;
}

template <int N>
void SpringReverbBase<N>::onActivate(bool fade) noexcept {
  ramp_.setTarget(kInputLane, mute_ ? 0.0f : 1.0f);
  ramp_.setTarget(kWetLane, reverb_ * reverb_);
  if (!fade) ramp_.snapToTargets();
}

template <int N>
void SpringReverbBase<N>::onDeactivate(bool fade) noexcept {
  ramp_.applyBypassGain(kInputLane, 0.0f, fade);
  ramp_.applyBypassGain(kWetLane, 0.0f, fade);
}

template <int N>
void SpringReverbBase<N>::applyTargets() noexcept {
  setParamHighDamping(highDampValue_);
  setParamLowDamping(lowDamp_);
  setParamBass(bass_);
  updateDecay();
  updateDelays();
  if (state() == Active) {
    set(kInputLane, mute_ ? 0.0f : 1.0f);
    set(kWetLane, reverb_ * reverb_);
  }
}

template <int N>
void SpringReverbBase<N>::setParamReverb(float v) noexcept {
  reverb_ = unit(v);
  if (state() != Off) set(kWetLane, reverb_ * reverb_);
}

template <int N>
void SpringReverbBase<N>::setParamInputMute(bool on) noexcept {
  mute_ = on;
  if (state() != Off) set(kInputLane, on ? 0.0f : 1.0f);
}

template <int N>
void SpringReverbBase<N>::setParamReverbTime(float v) noexcept {
  time_ = unit(v);
  updateDecay();
}

template <int N>
void SpringReverbBase<N>::setParamSpringLength(float v) noexcept {
  length_ = unit(v);
  updateDecay();
  updateDelays();
}

template <int N>
void SpringReverbBase<N>::setParamBass(float v) noexcept {
  bass_ = unit(v);
  set(kBassLane, std::min(exp2Lookup(1481.8816f + 550.0f * (1.0f - bass_)) * 6.283f / sampleRate(), 0.99f));
}

template <int N>
void SpringReverbBase<N>::setParamLowDamping(float v) noexcept {
  lowDamp_ = unit(v);
  set(kLowDampLane, std::min(exp2Lookup(1381.8816f + 400.0f * lowDamp_) * 6.283f / sampleRate(), 0.99f));
}

template <int N>
void SpringReverbBase<N>::setParamHighDamping(float v) noexcept {
  highDampValue_ = unit(v);
  highDamping_ = std::min(exp2Lookup(1881.8816f + 200.0f * (1.0f - highDampValue_)) * 6.283f / sampleRate(), 0.99f);
}

template <int N>
void SpringReverbBase<N>::updateDecay() noexcept {
  // Loop attenuation 60 x spring length / (1000 T) dB, T in seconds.
  const float t = 40.0f + 60.0f * time_;
  const float q = exp2Lookup(1200.0f - 9.965784f * t);
  const float k = q * (1.0f + 109.0f * length_) * -60.0f;
  for (int j = 0; j < N; ++j) set(kFeedbackLane + j, exp2Lookup(1200.0f + 9.965784f * k * kSpring[j].length));
}

template <int N>
void SpringReverbBase<N>::updateDelays() noexcept {
  const float samplesPerMs = sampleRate() * 0.001f;
  const float factor = 1.0f + 109.0f * length_;
  for (int j = 0; j < N; ++j) {
    const float d = std::floor(kSpring[j].length * factor * 0.5f * samplesPerMs);
    set(kDelayLane + j, std::min(d, float(lineLength_ - 1)));
  }
}

template <int N>
void SpringReverbBase<N>::step(float inL, float inR, float (&out)[N]) noexcept {
  const int32_t L = lineLength_, M = allPassLength_;
  const uint32_t lineMask = uint32_t(L - 1), apMask = uint32_t(M - 1);
  const size_t perSpring = size_t(2 * 4 * M + 2 * L);
  const float* c = ramp_.current;
  ramp_.addIncrements();
  uint32_t read[N];
  for (int j = 0; j < N; ++j) read[j] = uint32_t(int32_t(float(L) - c[kDelayLane + j] + float(mainWrite_))) & lineMask;
  const uint32_t W = mainWrite_;
  allPassWrite_ = (allPassWrite_ + 1) & apMask;
  mainWrite_ = (mainWrite_ + 1) & lineMask;
  const uint32_t P = allPassWrite_;
  for (int j = 0; j < N; ++j) {
    const float x = (N == 4 && j >= 2) ? inR : inL;
    // Pre-filter: two one-pole high-passes, a low-pass, the resonator.
    const float t = c[kInputLane] * x - sa_[j];
    sa_[j] += c[kBassLane] * t;
    const float v = c[kFeedbackLane + j] * fb_[j] + t - sb_[j];
    sb_[j] += c[kLowDampLane] * v;
    w_[j] += highDamping_ * (v - w_[j]);
    const float q = w_[j] - band_[j];
    band_[j] += ((2.0f - 2.0f * kSpring[j].damping) * q - low_[j]) * resonance_[j];
    low_[j] += band_[j] * resonance_[j];
    float* base = memory_ + size_t(j) * perSpring;
    float* lines[2] = {base, base + 4 * M};
    float* mainLine = base + 8 * M;
    float* feedbackLine = mainLine + L;
    mainLine[W] = q;
    const float tapIn = mainLine[read[j]];
    Spring& s = springs_[j];
    float chainIn = tapIn;
    for (int chain = 0; chain < 2; ++chain) {
      float stage[4];
      float stored[4];
      const int o = 4 * chain;
      const float inputs4[4] = {chainIn, s.chainOut[o], s.chainOut[o + 1], s.chainOut[o + 2]};
      for (int lane = 0; lane < 4; ++lane) {
        s.read[o + lane] = int32_t(uint32_t(s.read[o + lane] + 1) & apMask);
        const float tap = lines[chain][size_t(s.read[o + lane]) * 4 + size_t(lane)];
        const float delayed = s.previousTap[o + lane] + s.fraction[o + lane] * (tap - s.previousTap[o + lane]);
        s.previousTap[o + lane] = tap;
        stored[lane] = inputs4[lane] - kAllPassGain * delayed;
        stage[lane] = kAllPassGain * stored[lane] + delayed;
      }
      for (int lane = 0; lane < 4; ++lane) {
        lines[chain][size_t(P) * 4 + size_t(lane)] = stored[lane];
        s.chainOut[o + lane] = stage[lane];
      }
      chainIn = stage[3];
    }
    feedbackLine[W] = s.chainOut[7];
    fb_[j] = feedbackLine[read[j]];
    out[j] = s.chainOut[3];
  }
}

template <int N>
void SpringReverbBase<N>::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  for (int32_t f = 0; f < frames; ++f) {
    const float inL = inputs[0][f];
    const float inR = inputs[1][f];
    float out[N];
    step(inL, inR, out);
    const float wet = ramp_.current[kWetLane];
    if constexpr (N == 4) {
      outputs[0][f] = inL + wet * (out[0] + out[1] - inL);
      outputs[1][f] = inR + wet * (out[2] + out[3] - inR);
    } else {
      outputs[0][f] = inL + wet * (out[0] + out[1] - inL);
      outputs[1][f] = inR + wet * (out[0] + out[1] - inR);
    }
  }
}

template <int N>
float SpringReverbBase<N>::processSend(float send) noexcept {
  float out[N];
  step(send, send, out);
  float sum = 0.0f;
  for (int j = 0; j < N; ++j) sum += out[j];
  return sum * ramp_.current[kWetLane];
}

template class SpringReverbBase<2>;
template class SpringReverbBase<4>;

}  // namespace VL::DSP
