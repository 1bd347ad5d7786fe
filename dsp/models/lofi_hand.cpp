#include "dsp/models/lofi_hand.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<LoFiHand>, "the LoFiHand is copied as an image");

namespace {

// 127 x Crush, rounded half to even, picks the crusher's output gain.
constexpr float kCrushGains[LoFiHand::kRates] = {
    0.999929f, 0.999887f, 0.999844f, 0.99983f,  0.999816f, 0.999804f, 0.999784f, 0.999769f, 0.999745f, 0.999724f,
    0.999707f, 0.999684f, 0.999658f, 0.999632f, 0.999602f, 0.999572f, 0.999542f, 0.999509f, 0.999472f, 0.999433f,
    0.999399f, 0.999357f, 0.999314f, 0.999266f, 0.999215f, 0.999159f, 0.999107f, 0.999047f, 0.998986f, 0.998923f,
    0.99885f,  0.998777f, 0.998701f, 0.998621f, 0.998522f, 0.998431f, 0.998307f, 0.998189f, 0.998082f, 0.997959f,
    0.997857f, 0.997739f, 0.997613f, 0.997494f, 0.997341f, 0.997188f, 0.996992f, 0.996753f, 0.996533f, 0.996283f,
    0.996051f, 0.995805f, 0.995515f, 0.995212f, 0.994896f, 0.994549f, 0.994193f, 0.993822f, 0.993405f, 0.992949f,
    0.992478f, 0.991962f, 0.991488f, 0.991032f, 0.990514f, 0.989983f, 0.989362f, 0.988672f, 0.987988f, 0.987245f,
    0.986151f, 0.983279f, 0.980063f, 0.976605f, 0.972776f, 0.968585f, 0.964115f, 0.959115f, 0.953746f, 0.947976f,
    0.941635f, 0.935065f, 0.928043f, 0.920438f, 0.912232f, 0.903189f, 0.893304f, 0.882661f, 0.871559f, 0.859858f,
    0.84797f,  0.835835f, 0.823022f, 0.809435f, 0.794954f, 0.779681f, 0.763969f, 0.747907f, 0.731601f, 0.71488f,
    0.697836f, 0.680395f, 0.662804f, 0.644931f, 0.62632f,  0.607443f, 0.588144f, 0.568694f, 0.549629f, 0.530731f,
    0.511729f, 0.492688f, 0.473283f, 0.453761f, 0.43426f,  0.414631f, 0.395042f, 0.375391f, 0.355763f, 0.33638f,
    0.317204f, 0.298719f, 0.285864f, 0.273034f, 0.260235f, 0.247463f, 0.234882f, 0.222489f,
};

// The reducer's rates (44,100 Hz falling geometrically to 99.516 Hz) and
// smoothing gains (1 up to entry 83, then rising geometrically to 1.90312),
// built once.
struct RateTables {
  std::array<float, LoFiHand::kRates> rate{};
  std::array<float, LoFiHand::kRates> gain{};
  RateTables() {
    for (int i = 0; i < LoFiHand::kRates; ++i) {
      rate[size_t(i)] = float(44100.0 * std::pow(99.516 / 44100.0, double(i) / 127.0));
      gain[size_t(i)] = i <= 83 ? 1.0f : float(std::pow(1.90312, double(i - 83) / 44.0));
    }
  }
};

const RateTables& rateTables() {
  static const RateTables tables;
  return tables;
}

}  // namespace

float LoFiHand::rateAt(int i) noexcept { return rateTables().rate[size_t(i < 0 ? 0 : (i > 127 ? 127 : i))]; }
float LoFiHand::smoothingGainAt(int i) noexcept { return rateTables().gain[size_t(i < 0 ? 0 : (i > 127 ? 127 : i))]; }
float LoFiHand::crushGainAt(int i) noexcept { return kCrushGains[i < 0 ? 0 : (i > 127 ? 127 : i)]; }

bool LoFiHand::onInitialize() {
  rateTables();
  params_ = ParameterRamp<8>{};
  fade_ = ParameterRamp<4>{};
  sRate_ = dw_ = crush_ = smooth_ = 0.0f;
  spread_ = false;
  period_ = 1.0f;
  attack_ = release_ = 0.99f;
  setParamSRate(0.0f);
  setParamBitCrush(0.0f);
  setParamSmooth(0.0f);
  setParamDW(0.0f);
  setParamSpread(false);
  params_.snapToTargets();
  onReset();
  return true;
}

void LoFiHand::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  params_.setRampLength(double(sampleRate), blockSize);
  fade_.setRampLength(double(sampleRate), blockSize);
  const bool audioRate = sampleRate >= 1000.0f && std::isfinite(sampleRate);
  period_ = audioRate ? 1.0f / sampleRate : 0.0f;
  // Falls to 1 % over 2.5 ms (attack) and over 26.6 ms (release).
  attack_ = audioRate ? float(1.0 - std::pow(100.0, -1.0 / std::max(1.0, 0.0025 * sampleRate - 1.0))) : 0.99f;
  release_ = audioRate ? float(1.0 - std::pow(100.0, -1.0 / std::max(1.0, 0.0266 * sampleRate - 1.0))) : 0.99f;
}

void LoFiHand::onReset() {
  params_.snapToTargets();
  params_.pending = true;
  params_.rampState = ParameterRamp<8>::kRequested;
  // The bypass lane from the run state: an active pedal keeps sounding.
  const float running = state() == Active ? 1.0f : 0.0f;
  fade_.current[0] = fade_.target[0] = running;
  fade_.increment[0] = 0.0f;
  phase_ = rightPhase_ = 0.0f;
  held_[0] = held_[1] = previous_[0] = previous_[1] = 0.0f;
  follower_ = 0.0f;
  shift_ = 1u;
}

void LoFiHand::setParamSRate(float v) noexcept {
  if (!pedal::knob(v, sRate_)) return;
  const float p = 126.99999f * sRate_;
  const int i = int(p);
  const float f = p - float(i);
  const RateTables& t = rateTables();
  rate_ = t.rate[size_t(i)] + (t.rate[size_t(i + 1)] - t.rate[size_t(i)]) * f;
  smoothingGain_ = t.gain[size_t(i)] + (t.gain[size_t(i + 1)] - t.gain[size_t(i)]) * f;
  reducerActive_ = sRate_ > 0.0f;
}

void LoFiHand::setParamSmooth(float v) noexcept {
  if (!pedal::knob(v, smooth_)) return;
  params_.setTarget(kSmoothLane, smooth_);
}

void LoFiHand::setParamBitCrush(float v) noexcept {
  if (!pedal::knob(v, crush_)) return;
  const float bits = 12.0f - 11.0f * crush_;
  params_.setTarget(kLevelsLane, std::exp2(bits - 1.0f));
  params_.setTarget(kCrushGainLane, kCrushGains[int(std::nearbyint(127.0f * crush_))]);
}

void LoFiHand::setParamDW(float v) noexcept {
  if (!pedal::knob(v, dw_)) return;
  params_.setTarget(kMixLane, dw_);
}

void LoFiHand::setParamSpread(bool on) noexcept {
  spread_ = on;
  params_.setTarget(kSpreadLane, on ? 1.0f : 0.0f);
}

void LoFiHand::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const float step = rate_ * period_;
  for (int32_t i = 0; i < frames; ++i) {
    params_.addIncrements();
    fade_.addIncrements();
    const float* lane = params_.current;
    const float in[2] = {inL[i], inR[i]};
    float y[2] = {in[0], in[1]};
    const float q = lane[kLevelsLane];
    if (q != kBypassLevels) {
      const float peak = std::max(std::fabs(in[0]), std::fabs(in[1]));
      follower_ += (peak - follower_ + 1e-30f) * (follower_ < peak ? attack_ : release_);
      shift_ = (shift_ << 1) | (((shift_ >> 6) ^ (shift_ >> 15)) & 1u);
      const float d = float(shift_ & 0x3FFFu) / 16384.0f;
      const float noise = (2.0f * d - 1.0f) * follower_;
      const float r = 1.0f / q;
      for (int c = 0; c < 2; ++c) {
        const float n = std::nearbyint(q * in[c] + 0.5f);
        const float dither = c == 0 ? 0.25f * r * noise : -0.25f * r * noise;
        y[c] = std::fabs(in[c]) < kMuteBelow ? 0.0f : ((n - 0.5f) * r + dither) * lane[kCrushGainLane];
      }
    }
    if (reducerActive_) {
      phase_ += step;
      if (phase_ >= 0.5f) {
        phase_ -= std::nearbyint(phase_);
        previous_[0] = held_[0];
        previous_[1] = held_[1];
        held_[0] = y[0];
      }
      float right = phase_ + lane[kSpreadLane] * 0.5f;
      if (right >= 0.5f) right -= std::nearbyint(right);
      if (!(right > rightPhase_)) held_[1] = y[1];
      rightPhase_ = right;
      const float phases[2] = {phase_, right};
      for (int c = 0; c < 2; ++c) {
        const float h = held_[c];
        const float line = previous_[c] + (h - previous_[c]) * (phases[c] + 0.5f);
        y[c] = h + (line * smoothingGain_ - h) * lane[kSmoothLane];
      }
    }
    const float mix = lane[kMixLane];
    const float fade = fade_.current[0];
    for (int c = 0; c < 2; ++c) {
      const float wet = mix == 1.0f ? y[c] : y[c] * mix + (1.0f - mix) * in[c];
      // Exact at both ends: the dry input at 0, the processed signal at 1.
      y[c] = wet * fade + in[c] * (1.0f - fade);
    }
    outL[i] = y[0];
    outR[i] = y[1];
  }
}

}  // namespace VL::DSP
