#pragma once

// The frame of a pedal model whose parameters and bypass gain ride one
// ParameterRamp: the model (P, which names its bypass lane kBypassLane)
// derives from RampedPedal<P, Lanes>. Switching on or off ramps that lane
// to 1 or 0 (a fade, or a snap without one), the per-block step advances
// the ramp and ends a fade-out where it lands, and the pedal asks the host
// for no time information and builds nothing it would release.
//
// The ramp is a plain member, so the model stays image-copyable; the
// model still declares its own CopiedAsImage (a base's declaration names
// the base).

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <class P, int Lanes>
class RampedPedal : public EffectBase {
 public:
  int32_t timeInfoNeeds() const override { return 0; }
  // Audio thread, once per block.
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }
  const ParameterRamp<Lanes>& ramp() const noexcept { return ramp_; }

 protected:
  void onRelease() override {}
  void onActivate(bool fade) noexcept override { ramp_.applyBypassGain(P::kBypassLane, 1.0f, fade); }
  void onDeactivate(bool fade) noexcept override { ramp_.applyBypassGain(P::kBypassLane, 0.0f, fade); }

  ParameterRamp<Lanes> ramp_;
};

}  // namespace VL::DSP
