#pragma once

// CustomEQ: the tone equaliser of "Custom EQ" (type 86000), processing a
// channel pair. A low-pass and a high-pass whose corners sit Scoop x 50
// semitones either side of MIDI note 70 Freq + 40, balanced by Tone (low
// path 2c (1 - Tone), high path 2c Tone, c the gain of 40 Level - 20 dB).
// Its on/off fade is expressed in the gains: while off the two paths are
// at 0 and the direct path at 1.
//
// Ramp lanes (8): 0-3 (low gain, high gain, low coefficient, high
// coefficient), 4-5 the direct gain left and right. Setters take 0..1
// (clamped, NaN ignored) and always store; Tone and Level reach the path
// gains only while the model is active (activation applies them), Freq and
// Scoop reach the coefficients at once (snapped while off).
//
// Threads as EQ_Param; copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/custom_eq_kernel.h"

namespace VL::DSP {

class alignas(64) CustomEQ : public EffectBase {
 public:
  using CopiedAsImage = CustomEQ;
  enum Lane : int { kLowGainLane = 0, kHighGainLane = 1, kLowCoefLane = 2, kHighCoefLane = 3, kDirectLane = 4 };

  void setParamTone(float v) noexcept;
  void setParamLevel(float v) noexcept;
  void setParamPitch(float v) noexcept;
  void setParamNotch(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  float tone() const noexcept { return tone_; }
  float level() const noexcept { return level_; }
  float pitch() const noexcept { return pitch_; }
  float notch() const noexcept { return notch_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateToneLevel() noexcept;
  void updateNotch() noexcept;

  float tone_ = 0.5f, level_ = 0.5f, pitch_ = 0.5f, notch_ = 0.5f;
  float omegaScale_ = 0.0f;
  ParameterRamp<8> ramp_;
  ToneSplitState channel_[2];
};

}  // namespace VL::DSP
