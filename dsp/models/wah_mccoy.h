#pragma once

// WahMcCoy: the "Vere Zov" circuit wah (type 72000). A fixed bass shelf,
// a pedal-swept resonant band-pass with pedal-dependent gain and a
// pedal-dependent treble shelf, on the mean of the channel pair; both
// outputs carry the same result.
//
// Ramp lanes (8): 0 centre angular frequency, 1 quality, 2 peak term (peak
// gain x the 830.6 Hz bilinear constant), 3 treble-shelf corner, 4
// processing fade (1 active, 0 off). Coefficients are formed only while
// the coefficient flag is up, as OraBaby's. "Pedal" takes 0..1 (clamped,
// NaN ignored); a prepare keeps the stored pedal.
//
// Threads: as OraBaby's. Copied as an image; nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/wah_mccoy_kernel.h"

namespace VL::DSP {

class WahMcCoy : public EffectBase {
 public:
  using CopiedAsImage = WahMcCoy;
  enum Lane : int { kOmegaLane = 0, kQLane = 1, kPeakLane = 2, kShelfLane = 3, kFadeLane = 4 };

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

  float pedal_ = 0.0f;
  int32_t coefficientsDue_ = 0;
  float t_ = 0.0f, u_ = 0.0f, k0_ = 1.0f, k1_ = 1.0f;
  ParameterRamp<8> ramp_;
  WahMcCoySections sections_;
};

}  // namespace VL::DSP
