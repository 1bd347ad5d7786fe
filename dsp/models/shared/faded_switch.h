#pragma once

// A setting that would step the output if it changed under a playing model
// (the amplifiers' "AQ4 Mode", which moves the output constant or a zero of
// the speaker load): while the model processes, its fade lane ramps to the
// dry signal, the change is made where that ramp has landed and the lane
// ramps back; while the model is off the change is made at once. The
// model keeps one of these beside its ramp and calls it from its setter,
// its activate and deactivate hooks and its per-block step; `apply` is the
// model's change.
//
// Plain data: nothing here allocates, locks or throws.

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <int N, int FadeLane>
struct FadedSwitch {
  bool pending = false;

  // The setter: at once while the model is off, else behind the fade.
  template <class Apply>
  void request(const EffectBase& model, ParameterRamp<N>& ramp, Apply&& apply) noexcept {
    if (!model.isProcessing()) {
      pending = false;
      apply();
      return;
    }
    pending = true;
    ramp.setTarget(FadeLane, 0.0f);
  }

  // The activate hook: a pending change finishes its fade-out first (the
  // fade-in follows where it lands); without fade it is made at once.
  template <class Apply>
  void activate(ParameterRamp<N>& ramp, bool fade, Apply&& apply) noexcept {
    if (pending && fade) return;
    finish(apply);
    ramp.applyBypassGain(FadeLane, 1.0f, fade);
  }

  // The deactivate hook: without fade a pending change is made at once.
  template <class Apply>
  void deactivate(ParameterRamp<N>& ramp, bool fade, Apply&& apply) noexcept {
    ramp.applyBypassGain(FadeLane, 0.0f, fade);
    if (!fade) finish(apply);
  }

  // The per-block step, after the ramp's: where the fade-out has landed the
  // change is made, and an active model fades back in.
  template <class Apply>
  void afterStep(const EffectBase& model, ParameterRamp<N>& ramp, Apply&& apply) noexcept {
    if (!pending || ramp.pending || ramp.ramping || ramp.current[FadeLane] != 0.0f) return;
    finish(apply);
    if (model.state() == EffectBase::Active) ramp.setTarget(FadeLane, 1.0f);
  }

 private:
  template <class Apply>
  void finish(Apply& apply) noexcept {
    if (!pending) return;
    pending = false;
    apply();
  }
};

}  // namespace VL::DSP
