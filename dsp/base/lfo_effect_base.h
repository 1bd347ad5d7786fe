#pragma once

// The base of the models an LFO drives (the phasers, "Vodarazu Zeve",
// "Tremolo"): the Rate control (LfoRateControl) with its setters, the sync
// switch, and the host's tempo and song position passed on to it. A model
// configures the helper in its constructor and initialise step
// (rate_.lfo()) and applies the stored position in prepare
// (rate_.prepare); one that derives more from the rate hides the setters it
// extends.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/lfo_rate_control.h"

namespace VL::DSP {

class alignas(64) LfoEffectBase : public EffectBase {
 public:
  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  void tempoChanged(double bpm) noexcept override { rate_.tempoChanged(bpm); }
  void positionChanged(double quarterNotes, bool playing) noexcept override {
    rate_.positionChanged(quarterNotes, playing);
  }

  void setParamRate(float x) noexcept { rate_.setPosition(x); }
  float getParamRate() const noexcept { return rate_.position(); }
  void setParamSync(bool on) noexcept { rate_.setSynced(on); }
  // A rate in Hz from elsewhere (a tempo-derived one): the position follows.
  void setRateHz(double hz) noexcept { rate_.setRateHz(hz); }

  const LFOHelper& lfo() const noexcept { return rate_.lfo(); }
  double rateHz() const noexcept { return rate_.rateHz(); }

 protected:
  LfoRateControl rate_;
};

}  // namespace VL::DSP
