#pragma once

// EQ_Shelf: a low shelf and a high shelf in one second-order section, and
// an output level, processing a channel pair ("EQ Shelving", type 25000).
//
// Ramp lanes (8): 0-3 (a1, a2, b1, b2), 4-5 output gain left and right
// (section gain x volume), 6 the on/off fade. Setters take 0..1 (clamped,
// NaN ignored) and, while the model is off, snap the lanes to their
// targets. The curve flag (a relaxed atomic) is raised by every shelf
// setter and cleared by fillResponseCurve.
//
// Threads as EQ_Param; copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/coefficients/eq_shelf_coefficients.h"
#include "dsp/kernels/eq_shelf_kernel.h"

namespace VL::DSP {

class alignas(64) EQ_Shelf : public EffectBase {
 public:
  using CopiedAsImage = EQ_Shelf;
  enum Lane : int { kSectionLane = 0, kOutputLane = 4, kFadeLane = 6 };

  void setFreq_1(float v) noexcept;
  void setGain_1(float v) noexcept;
  void setFreq_2(float v) noexcept;
  void setGain_2(float v) noexcept;
  void setVolume(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBlock() noexcept { advanceBypassFade(ramp_); }

  void fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept;
  bool responseChanged() const noexcept { return responseChanged_.load(); }

  float lowFrequency() const noexcept { return lowHz_; }
  float highFrequency() const noexcept { return highHz_; }
  float lowGain() const noexcept { return lowGain_; }
  float highGain() const noexcept { return highGain_; }
  float volume() const noexcept { return volume_; }
  const ShelfDesign& design() const noexcept { return design_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateShelves() noexcept;
  void setOutputTargets() noexcept;

  RelaxedAtomic<bool> responseChanged_{true};
  float volume_ = 1.0f;
  float lowHz_ = 0.0f, lowGain_ = 1.0f, highHz_ = 0.0f, highGain_ = 1.0f;
  ShelfDesign design_;
  ParameterRamp<8> ramp_;
  ShelfSectionState channel_[2];
};

}  // namespace VL::DSP
