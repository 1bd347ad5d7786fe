#pragma once

// "Treble Booster" (type 40000, in "Distortion"): VL::DSP::OraTrebleBooster
// processed in place on the channel pair. Parameters after "Pwr": "Bs"
// Boost and "Br" Bright, ten-scale knobs at 0.5 when new. No version code.

#include "dsp/models/treble_booster.h"
#include "rack/component/component_audio.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class TrebleBoosterAU : public ComponentAudio<TrebleBoosterAU, VL::DSP::OraTrebleBooster, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::OraTrebleBooster;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamBoost> boost_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamBright> bright_;
};

class TrebleBooster : public DrivePedal<TrebleBoosterAU, 40000, false> {
 public:
  std::string typeName() const override { return "Treble Booster"; }
};

}  // namespace VL::ORA::COMP
