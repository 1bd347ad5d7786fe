#pragma once

// The volume pedal of the "Volume Pedal" component: a gain that follows the
// pedal position along a curve set by Min, Half (the bend at half travel)
// and Volume (dsp/coefficients/smooth_volume_coefficients.h), ramped over
// about 20 ms (whole blocks) on both channels.
//
// Parameters (0..1; a value that is not a number is ignored):
//   setParamPedal   the position p;
//   setParamVolume  an offset of 40 v - 20 dB;
//   setParamMin     the level at p = 0, 80 v - 80 dB;
//   setParamMid     the bend, v - 0.5.
// Each recomputes the gain (updateGain), which the ramp moves to only while
// the pedal is Active; activation applies it. Switched off the gains ramp
// to unity (not to silence) and the model turns Off.
//
// Threads: setters on the editing side under the rack's exclusion or on
// the audio thread; process and advanceBypassFade on the audio thread,
// never allocating, locking or throwing. Copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) SmoothVolume : public EffectBase {
 public:
  using CopiedAsImage = SmoothVolume;

  void setParamPedal(float value) noexcept;
  void setParamVolume(float value) noexcept;
  void setParamMin(float value) noexcept;
  void setParamMid(float value) noexcept;
  // The gain of the stored settings; the ramp's target while Active.
  void updateGain() noexcept;

  float pedal() const noexcept { return pedal_; }
  float volumeDb() const noexcept { return volumeDb_; }
  float minimumDb() const noexcept { return minimumDb_; }
  float bend() const noexcept { return bend_; }
  // The gain the settings give.
  float gain() const noexcept;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override {}
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setGainTargets(float gain) noexcept;

  float pedal_ = 1.0f;
  float volumeDb_ = 0.0f;
  float minimumDb_ = -80.0f;
  float bend_ = 0.0f;
  ParameterRamp<4> ramp_;
};

}  // namespace VL::DSP
