#pragma once

// "Liftra" (type 65000, in "Distortion"): the clean booster,
// VL::DSP::GainBoost processed in place on the channel pair. One parameter
// after "Pwr": "B" Boost, 0 to +30 dB, 0.5 (+15 dB) when new, shown as
// "%+5.1fdB" (" +0.0dB" .. "+30.0dB"). Both parameters carry the version
// code 510101234.

#include <string>

#include "dsp/models/gain_boost.h"
#include "rack/component/component_audio.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// "%+5.1fdB" of 30 x.
void liftraBoostText(float normalizedValue, std::string& out, Component* owner);

class LiftraAU : public ComponentAudio<LiftraAU, VL::DSP::GainBoost, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::GainBoost;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamGain> gain_;
};

class Liftra : public DrivePedal<LiftraAU, 65000, false> {
 public:
  std::string typeName() const override { return "Liftra"; }
};

}  // namespace VL::ORA::COMP
