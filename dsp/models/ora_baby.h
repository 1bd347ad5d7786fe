#pragma once

// OraBaby: the "Zid Iva" circuit wah (type 71000). A fixed high-pass and a
// fixed broad band-pass shape the mean of the channel pair; a pedal-swept
// resonant band-pass then lifts it. Both outputs carry the same result.
//
// Ramp lanes (8): 0 high-pass blend, 1 direct level, 2 band blend,
// 3 resonance level, 4 swept angular frequency, 5 its quality, 6 the
// fixed band's quality, 7 processing fade (1 active, 0 off). The kernel
// forms the band coefficients only while the coefficient flag is up: the
// per-block step raises it when a ramp starts or lands, so a moving pedal
// is followed every frame and coefficients are formed once more from the
// landed values. "Pedal" takes 0..1 (clamped, NaN ignored). A prepare
// keeps the stored pedal and lands every lane on its target.
//
// Threads: setters and lifecycle on the editing thread under the rack's
// exclusion, process and advanceBypassFade on the audio thread. Copied as
// an image; nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/ora_baby_kernel.h"

namespace VL::DSP {

class OraBaby : public EffectBase {
 public:
  using CopiedAsImage = OraBaby;
  enum Lane : int { kOmegaLane = 4, kQLane = 5, kFixedQLane = 6, kFadeLane = 7 };

  void setParamPedal(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  float pedal() const noexcept { return pedal_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updatePedal() noexcept;
  void formCoefficients() noexcept;

  float k_ = 0.0f;
  int32_t coefficientsDue_ = 0;
  float pedal_ = 0.0f;
  ParameterRamp<8> ramp_;
  OraBabySections sections_;
};

}  // namespace VL::DSP
