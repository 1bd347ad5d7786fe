#pragma once

// "Digital LoFi" (type 112000, in "Distortion"): VL::DSP::LoFiHand
// processed in place on the channel pair. Parameters after "Pwr": "S0"
// S-Rate, "S1" Smooth, "B2" Crush, "D3" Mix (0.5 when new, shown as
// "%3.0f" of 100 x, the shared hundred text: "  0", " 50", "100"), "S4" Spread (switch, off). No
// version code.

#include <string>

#include "dsp/models/lofi_hand.h"
#include "rack/component/component_audio.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class LoFiHandAU : public ComponentAudio<LoFiHandAU, VL::DSP::LoFiHand, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::LoFiHand;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamSRate> sRate_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamSmooth> smooth_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamBitCrush> crush_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamDW> mix_;
  EffectValueChangeAdaptor<bool, Model, &Model::setParamSpread> spread_;
};

class LoFiHand : public DrivePedal<LoFiHandAU, 112000, false> {
 public:
  std::string typeName() const override { return "Digital LoFi"; }
};

}  // namespace VL::ORA::COMP
