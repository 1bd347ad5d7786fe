#pragma once

// The feedback compressor of the "Fast Comp" component: input gain, make-up
// gain, attack and a side-chain switch, with a programme-dependent release
// and a gain meter (dsp/kernels/fb_comp_lite_kernel.h).
//
// Setters (0..1; a value that is not a number is ignored): the gains and
// the attack time ramp over 20 ms (whole blocks) while the model runs and
// jump while it is Off; the attack coefficient follows its ramp.
// Switching off fades the compressed signal out and turns the model Off.
//
// Threads: setters on the editing side under the rack's exclusion or on
// the audio thread; process and advanceBypassFade on the audio thread,
// never allocating, locking or throwing; getGainMeter on any thread.
// Copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/fb_comp_lite_kernel.h"

namespace VL::DSP {

class alignas(64) FBCompLite : public EffectBase {
 public:
  using CopiedAsImage = FBCompLite;

  void setParamInGain(float value) noexcept;
  void setParamOutGain(float value) noexcept;
  void setParamAttack(float value) noexcept;
  void setParamSideChain(bool on) noexcept { sideChain_ = on; }
  // The attack coefficient of the attack lane's current value.
  void updateAttack() noexcept;

  // Four slots in (main left, main right, side-chain left, side-chain
  // right; missing side-chain slots read as silence), the main pair out (in
  // place allowed). While Off the input passes.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  // 0 while Off; else the meter of the current gain (0.5 at 6 dB of
  // reduction, 1 from 40 dB).
  float getGainMeter() const noexcept;
  // The current gain (1: no reduction).
  float currentGain() const noexcept { return shownGain_.load(); }

  float inputGain() const noexcept { return inGain_; }
  float outputGain() const noexcept { return outGain_; }
  float attackCoefficient() const noexcept { return kernel_.attack; }
  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  const FBCompLiteCoefficients& coefficients() const noexcept { return coefs_; }
  const FBCompLiteKernel& kernelState() const noexcept { return kernel_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setLane(int lane, float value) noexcept;

  float inGainValue_ = 0.5f;
  float outGainValue_ = 0.5f;
  float attackValue_ = 0.5f;
  bool sideChain_ = false;
  float inGain_ = 1.0f;
  float outGain_ = 1.0f;
  FBCompLiteCoefficients coefs_;
  ParameterRamp<4> ramp_;
  FBCompLiteKernel kernel_;
  RelaxedAtomic<float> shownGain_{1.0f};
};

}  // namespace VL::DSP
