#pragma once

// "Flanger" (type 28000, "Modulation"): the three-mode modulated delay of
// dsp/models/flanger_tc.h ("Chorus", "Pitch Modulation", "Flanger") with a
// rate that can follow the host tempo on the octave grid, a "Spread"
// switch and an LFO lamp. No stereo switch, no version code.
//
// Parameters after "Pwr": "Sy" Sync (int 0/1), "Mode" (int 0..2), "Rt"
// Rate, "Int" Intensity, "Wd" Width, "St" Spread (int 0/1), "L" Lamp.
// Knobs 0.5 when new; "Mode" starts at 0 ("Chorus"). "L" is a read-out of
// the model: never stored, never automated.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/flanger_tc.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// "Mode": the name of the mode the converter hands the model (round(2 x),
// halves to even): "Chorus", "Pitch Modulation", "Flanger".
void flangerModeValueText(float normalizedValue, std::string& out, Component* owner);
// "Int", "Wd": "%4.2f" of 6 x.
void sixScaleValueText(float normalizedValue, std::string& out, Component* owner);
// "Rt": the free rate 0.1 x 100^x as "%4.2f Hz", or, with the component's
// "Sy" on, the note value of its grid rate.
void flangerRateValueText(float normalizedValue, std::string& out, Component* owner);

class FlangerTCAU : public ComponentAudio<FlangerTCAU, VL::DSP::FlangerTC, 2> {
 public:
  using Model = VL::DSP::FlangerTC;

  FlangerTCAU();
  void initialize() override;
  // "Mode" starts at 0.
  void configureParameters() override;

 private:
  template <auto setter>
  using IntAdaptor = EffectValueChangeAdaptor<int32_t, Model, setter, LinearValueConverter<int32_t>>;
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;

  IntAdaptor<&Model::setSync> sync_;
  IntAdaptor<&Model::setMode> mode_;
  FloatAdaptor<&Model::setLFORate> rate_;
  FloatAdaptor<&Model::setIntensity> intensity_;
  FloatAdaptor<&Model::setWidth> width_;
  IntAdaptor<&Model::setStereo> spread_;
  EffectGetValueAdaptor<float, Model, &Model::getLFOLamp> lamp_;
};

class FlangerTC : public Component {
 public:
  static constexpr uint32_t kTypeId = 28000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Flanger"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  FlangerTCAU* flangerAudio() const { return static_cast<FlangerTCAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
