#pragma once

// GainBoost: the clean booster of the rack ("Liftra", type 65000): one Gain
// knob of 0 to +30 dB on both channels, processed in place. Its bypass is
// expressed in its gains: while active the boosted lanes carry the gain and
// the dry lanes 0; while off the boosted lanes are 0 and the dry lanes 1.
// The boosted part of each output is limited to +-10; the dry part is not.
//
// Ramp lanes: 0 and 1 boost gain (left, right), 2 and 3 dry gain.
//
// The setter takes 0..1 (clamped; NaN ignored), always stores it and moves
// the boost lanes only while the model is active (activation applies it).
// Threads: setters between blocks, process and advanceBypassFade on the
// audio thread. Copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(16) GainBoost : public EffectBase {
 public:
  using CopiedAsImage = GainBoost;
  enum Lane : int { kBoostLeft = 0, kBoostRight = 1, kDryLeft = 2, kDryRight = 3 };
  static constexpr float kLimit = 10.0f;

  void setParamGain(float v) noexcept;
  // The linear gain of 30 x v dB.
  static float gainOf(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  float gain() const noexcept { return gain_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override {}
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  ParameterRamp<4> ramp_;
  float gain_ = 0.0f;
};

}  // namespace VL::DSP
