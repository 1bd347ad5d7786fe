#pragma once

// "Zidi Duz" (type 49000, "Amplifiers"): the clean combo of
// dsp/models/jazz_amp.h as a stereo pair with its built-in vibrato/chorus.
// Inserted into a rack it brings the matched cabinet (type 156000) with
// "Cab" 8 and the factory preset "Zidi Duz" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "V" Volume, "a" Bass, "M" Mid, "T"
// Treble (ten-scale), "B" Bright, "R" Rate ("%1.1f Hz"), "d" Depth, "em"
// FX Mode (int 0 "Vibrato", 1 "Off", 2 "Chorus"; a fresh or reset
// component starts at 1). Every parameter carries the version code
// 502171343.
//
// The pair plays its models' two outputs (EffectBaseStereo::
// processAmplifierTwoOutputs): in mono the left model's chorus pair, in
// stereo each side's model folded to its mean.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/jazz_amp.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

// "em": "Vibrato" below the middle, "Off" at it, "Chorus" above.
void zidiDuzFxModeValueText(float normalizedValue, std::string& out, Component* owner);
// "R": the vibrato rate "%1.1f Hz" (3.2 Hz to 11.6 Hz).
void zidiDuzRateValueText(float normalizedValue, std::string& out, Component* owner);

class JazzAmpAU
    : public ComponentAudioStereo<JazzAmpAU, VL::DSP::JazzAmp, 2, ComponentAudioAmpStereo<VL::DSP::JazzAmp>> {
 public:
  using Model = VL::DSP::JazzAmp;

  JazzAmpAU();
  void initialize() override;
  // "em" starts (value and default) at 1, "Off".
  void configureParameters() override;

  // The pair plays both outputs of its models.
  static constexpr bool kTwoOutputModels = true;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  BoolAdaptor<&Model::setParamBright> bright_;
  FloatAdaptor<&Model::setParamRate> rate_;
  FloatAdaptor<&Model::setParamDepth> depth_;
  EffectValueChangeAdaptorStereo<int32_t, Pair, &Model::setParamVibChorSwitch, LinearValueConverter<int32_t>> fxMode_;
};

class JazzAmp : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 49000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Zidi Duz"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  JazzAmpAU* jazzAmpAudio() const { return static_cast<JazzAmpAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
