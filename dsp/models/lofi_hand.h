#pragma once

// LoFiHand: the lo-fi pedal of the rack ("Digital LoFi", type 112000),
// processed in place on the channel pair: a bit crusher (a quantiser of
// 2^(bits - 1) levels, bits 12 - 11 x Crush, with a dither that follows
// the input level and has opposite signs on the two channels), a
// sample-rate reducer (S-Rate above 0: samples held at a rate falling
// geometrically from 44,100 to 99.516 Hz, the right channel's instants
// shifted by half a period with Spread, Smooth blending the steps toward
// linear interpolation), and a dry/wet mix. The bypass gain multiplies
// last.
//
// Parameter lanes: 0 quantiser levels q (exactly 2047 bypasses the
// quantiser; no control sets it), 1 crush output gain, 2 Smooth, 3 Spread
// (0 or 1), 4 DW. Fade lane 0: bypass gain. The setters move their targets
// and never snap; the per-block step advances both ramps.
//
// Setters take 0..1 (clamped; NaN ignored). Reset (every prepare reaches
// it) lands the parameter lanes on their targets and sets the bypass lane
// from the run state, so an active pedal keeps sounding after a rate or
// block change. Threads as the other pedals; copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(16) LoFiHand : public EffectBase {
 public:
  using CopiedAsImage = LoFiHand;
  enum Lane : int { kLevelsLane = 0, kCrushGainLane = 1, kSmoothLane = 2, kSpreadLane = 3, kMixLane = 4 };
  static constexpr int kRates = 128;
  static constexpr float kBypassLevels = 2047.0f;
  // Inputs below 0.5 / 63095.9 (about -102 dB) leave the crusher as 0.
  static constexpr float kMuteBelow = 0.5f / 63095.9f;

  void setParamSRate(float v) noexcept;
  void setParamSmooth(float v) noexcept;
  void setParamBitCrush(float v) noexcept;
  void setParamDW(float v) noexcept;
  void setParamSpread(bool on) noexcept;

  // The reducer's rate and the smoothing gain of table entry i (0..127).
  static float rateAt(int i) noexcept;
  static float smoothingGainAt(int i) noexcept;
  // The crush output gain of table entry i (0..127).
  static float crushGainAt(int i) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The per-block step: the parameter lanes, then the bypass fade.
  void advanceBypassFade() noexcept {
    params_.advance();
    EffectBase::advanceBypassFade(fade_);
  }

  const ParameterRamp<8>& ramp() const noexcept { return params_; }
  const ParameterRamp<4>& fadeRamp() const noexcept { return fade_; }
  bool reducerActive() const noexcept { return reducerActive_; }
  float reducerRate() const noexcept { return rate_; }
  float smoothingGain() const noexcept { return smoothingGain_; }
  float attack() const noexcept { return attack_; }
  float release() const noexcept { return release_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override { fade_.applyBypassGain(0, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { fade_.applyBypassGain(0, 0.0f, fade); }

 private:
  float sRate_ = 0.0f, dw_ = 0.0f, crush_ = 0.0f, smooth_ = 0.0f;
  bool spread_ = false;
  ParameterRamp<8> params_;
  ParameterRamp<4> fade_;
  // Reducer: on above S-Rate 0; its rate, smoothing gain, phases and held
  // pairs (current and previous).
  bool reducerActive_ = false;
  float rate_ = 44100.0f, smoothingGain_ = 1.0f;
  float phase_ = 0.0f, rightPhase_ = 0.0f;
  float held_[2] = {}, previous_[2] = {};
  // Dither: level follower and its coefficients, the shift register.
  float follower_ = 0.0f, attack_ = 0.99f, release_ = 0.99f;
  uint32_t shift_ = 1u;
  float period_ = 1.0f;
};

}  // namespace VL::DSP
