#pragma once

// "Tremolo" (type 13000, "Modulation"): the optical-style tremolo of
// dsp/models/ora_tremolo.h with tempo sync and an LFO lamp.
//
// Parameters after "Pwr": "Ts" Sync, "Wdt" Width, "Rt" Rate, "Pan" Pan,
// "Int" Intensity, "Dn" Down, "Up" Up, "Lmp" Lamp. Knobs are normalised
// 0..1, 0.5 when new; switches off. "Pan" is a switch without `binary`
// ("Left" off, "Right" on). "Lmp" is a read-out of the model: never stored,
// never automated.
//
// "Rt" reads back the model's position (a synced rate shows its note
// value). After a state chunk is read and after every rebuild of the
// processing lists the binding re-applies "Rt" as it stands (syncToTempo),
// so a synced rate keeps its note value at the current tempo.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/ora_tremolo.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

class TremoloAU : public ComponentAudio<TremoloAU, VL::DSP::OraTremolo, 2> {
 public:
  using Model = VL::DSP::OraTremolo;

  void initialize() override;
  void syncToTempo() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  BoolAdaptor<&Model::setParamTempoSync> sync_;
  FloatAdaptor<&Model::setParamWidth> width_;
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamRate, &Model::getParamRate> rate_;
  BoolAdaptor<&Model::setParamStereo> pan_;
  FloatAdaptor<&Model::setParamIntens> intensity_;
  FloatAdaptor<&Model::setParamDown> down_;
  FloatAdaptor<&Model::setParamUp> up_;
  EffectGetValueAdaptor<float, Model, &Model::displayLfoLamp> lamp_;
};

class Tremolo : public Component {
 public:
  static constexpr uint32_t kTypeId = 13000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Tremolo"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  TremoloAU* tremoloAudio() const { return static_cast<TremoloAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
