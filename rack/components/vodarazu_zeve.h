#pragma once

// "Vodarazu Zeve" (type 74000, "Modulation"): the flanger pedal of
// dsp/models/flange_mistress.h with Static mode, Invert, Rotate, tempo sync
// and an LFO lamp.
//
// Parameters after "Pwr": "s" Sync, "c" Color, "r" Depth, "a" Rate, "m"
// Static, "l" LED, "i" Invert, "o" Rotate, "x" Mix; every one, "Pwr"
// included, carries the version code 601040929. Knobs are normalised 0..1,
// 0.5 when new; switches off. "l" is a read-out of the model: never stored,
// never automated.
//
// "a" reads back the model's position (a synced rate shows its note
// value). After a state chunk is read and after every rebuild of the
// processing lists the binding re-applies "a" as it stands (syncToTempo),
// so a synced rate keeps its note value at the current tempo.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/flange_mistress.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// "Rotate": "%+3.0f deg" of (x - 0.5) x 360.
void rotateDegreesValueText(float normalizedValue, std::string& out, Component* owner);

class ElectricLadyAU : public ComponentAudio<ElectricLadyAU, VL::DSP::FlangeMistress, 2> {
 public:
  using Model = VL::DSP::FlangeMistress;
  static constexpr int32_t kVersion = 601040929;

  void initialize() override;
  void syncToTempo() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  BoolAdaptor<&Model::setParamSync> sync_;
  FloatAdaptor<&Model::setParamColor> colour_;
  FloatAdaptor<&Model::setParamDepth> depth_;
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamRate, &Model::getParamRate> rate_;
  BoolAdaptor<&Model::setParamStatic> static_;
  EffectGetValueAdaptor<float, Model, &Model::displayLfoLamp> lamp_;
  BoolAdaptor<&Model::setParamInvert> invert_;
  FloatAdaptor<&Model::setParamRotate> rotate_;
  FloatAdaptor<&Model::setParamDryWet> mix_;
};

class ElectricLady : public Component {
 public:
  static constexpr uint32_t kTypeId = 74000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Vodarazu Zeve"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  ElectricLadyAU* flangerAudio() const { return static_cast<ElectricLadyAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
