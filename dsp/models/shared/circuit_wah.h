#pragma once

// What the circuit wahs (OraBaby, WahMcCoy) share: the stored pedal, the
// eight-lane ramp with a processing-fade lane, and the coefficient flag.
// The per-block step raises the flag when a ramp starts or lands (also
// when nothing had to move), as do prepare, activation and deactivation;
// the block loop then advances the ramp and forms the coefficients every
// frame while the ramp runs, and once more from the landed values. The
// loop filters the mean of the channel pair and writes one result to both
// outputs, faded against the mean by the fade lane.
//
// The model (CRTP) provides updatePedal() (the lane targets of pedal_,
// snapped while not processing), formCoefficients() (from ramp_.current),
// runFrame(x) and resetSections().

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

template <class Model, int kFade>
class CircuitWah : public EffectBase {
 public:
  static constexpr int kFadeLane = kFade;

  // 0..1, clamped; NaN ignored.
  void setParamPedal(float v) noexcept {
    float x = 0.0f;
    if (!pedal::knob(v, x)) return;
    pedal_ = x;
    self().updatePedal();
  }

  int32_t timeInfoNeeds() const override { return 0; }

  void advanceBypassFade() noexcept {
    EffectBase::advanceBypassFade(ramp_);
    if (ramp_.rampState == ParameterRamp<8>::kStarted || ramp_.rampState == ParameterRamp<8>::kFinished)
      coefficientsDue_ = 1;
  }

  // One block on one channel pair (in place allowed).
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    if (inputs == nullptr || outputs == nullptr) return;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
    for (int32_t i = 0; i < frames; ++i) {
      if (coefficientsDue_ != 0) {
        ramp_.addIncrements();
        self().formCoefficients();
        coefficientsDue_ = ramp_.ramping ? 1 : 0;
      }
      const float x = 0.5f * (inL[i] + inR[i]);
      const float y = x + (self().runFrame(x) - x) * ramp_.current[kFadeLane];
      outL[i] = y;
      outR[i] = y;
    }
  }

  float pedal() const noexcept { return pedal_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }

 protected:
  void onRelease() override {}
  void onReset() override { self().resetSections(); }
  void onActivate(bool fade) noexcept override {
    ramp_.setTarget(kFadeLane, 1.0f);
    self().updatePedal();
    if (!fade) ramp_.snapToTargets();
    coefficientsDue_ = 1;
  }
  void onDeactivate(bool fade) noexcept override {
    ramp_.setTarget(kFadeLane, 0.0f);
    if (!fade) ramp_.snapToTargets();
    coefficientsDue_ = 1;
  }
  // The ramp length at a new rate; after the model's fixed terms, land():
  // the stored pedal's lanes at once (a played wah keeps its position).
  void prepareRamp(float sampleRate, int32_t blockSize) noexcept { ramp_.setRampLength(double(sampleRate), blockSize); }
  void land() noexcept {
    self().updatePedal();
    ramp_.snapToTargets();
    self().formCoefficients();
  }
  // The lane targets, snapped while the model does not process.
  void target(int lane, float value) noexcept {
    const bool snap = !isProcessing();
    ramp_.setTarget(lane, value, snap);
    if (snap) coefficientsDue_ = 1;
  }
  void clearWah() noexcept {
    ramp_ = ParameterRamp<8>{};
    coefficientsDue_ = 0;
    pedal_ = 0.0f;
  }

  float pedal_ = 0.0f;
  int32_t coefficientsDue_ = 0;
  ParameterRamp<8> ramp_;

 private:
  Model& self() noexcept { return static_cast<Model&>(*this); }
};

}  // namespace VL::DSP
