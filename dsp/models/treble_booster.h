#pragma once

// OraTrebleBooster: the treble booster of the rack ("Treble Booster", type
// 40000), processed in place on both channels: a high-pass with its corner
// set by Boost (note 20 + 80 Boost), a low-pass set by Bright (note 80 +
// 50 Bright), and the boost gain of 40 x Boost dB. Its bypass is expressed
// in its coefficients: while off the lanes hold the identity set (dry 1,
// boost 0, high-pass coefficient 0, low-pass coefficient 1), so the kernel
// passes the signal even if it runs. The boost path is one frame late
// against the dry path.
//
// Ramp lanes, left then right: 0-1 dry gain, 2-3 boost gain, 4-5 high-pass
// coefficient, 6-7 low-pass coefficient.
//
// Setters take 0..1 (clamped; NaN ignored), always store the value and
// write their lanes only while the model is active (activation applies
// them). Threads as the other pedals; copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(16) OraTrebleBooster : public EffectBase {
 public:
  using CopiedAsImage = OraTrebleBooster;
  enum Lane : int { kDryLane = 0, kBoostLane = 2, kHighPassLane = 4, kLowPassLane = 6 };

  void setParamBoost(float v) noexcept;
  void setParamBright(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  float boost() const noexcept { return boost_; }
  float bright() const noexcept { return bright_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setPair(int lane, float value) noexcept;
  void applyBoost() noexcept;
  void applyBright() noexcept;

  float boost_ = 0.0f, bright_ = 1.0f;
  float k_ = 0.0f;
  ParameterRamp<8> ramp_;
  // One-pole states s0..s3 and held inputs X0..X3.
  float s_[4] = {};
  float x_[4] = {};
};

}  // namespace VL::DSP
