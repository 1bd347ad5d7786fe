#pragma once

// "Rezu 800" (type 56000): the tube lead head as a rack component. Its DSP
// object is a stereo pair of OraJCM models (dsp/models/jcm.h); the
// controls reach both models through their setters, the "Stereo" switch
// ("CASSt") switches the pair between the mono sum and one model per side.
// Inserted into a rack it brings the matched cabinet (type 156000) with
// "Cab" 10 and the cabinet's factory preset "Rezu 800" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "V1" Preamp, "V2" Master, "B", "M",
// "T", "Pr" Presence, "Pw" Power (mains frequency), "Var" VAC, "Sg" Sag,
// "Rsp" Response, "Bi" Bias, "Hg" Boost and "A4M" AQ4 Mode. Knobs are
// normalised 0..1 (0.5 when new), switches off. "Pw" and "A4M" are binary
// switches, "Hg" is not; "A4M" is not modulatable and carries the version
// that added it. A stored state whose "parameters" hold no "A4M" was saved
// before the switch existed and loads with "AQ4 Mode" on.
//
// Threads: as every audio half (component_audio_base.h); edits of a
// processed component take the rack's hand-off, so the models never run
// with a half-written coefficient set.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/jcm.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class Lead800AU : public ComponentAudioStereo<Lead800AU, VL::DSP::OraJCM, 2, ComponentAudioAmpStereo<VL::DSP::OraJCM>> {
 public:
  using Model = VL::DSP::OraJCM;
  // The stamp of "A4M": the version that added it.
  static constexpr int32_t kAq4ModeVersion = 1111011430;

  // "Pwr" and "CASSt" (the bases), then the thirteen controls.
  void initialize() override;
  // "A4M" off, as value and initial value.
  void configureParameters() override;
  // After the base: a state saved before "A4M" existed loads with it on.
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamPreVolume> preVolume_;
  FloatAdaptor<&Model::setParamMaster> master_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamHiGain> hiGain_;
  BoolAdaptor<&Model::setParamAQ4Mode> aq4Mode_;
};

class Lead800 : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 56000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rezu 800"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  Lead800AU* lead800Audio() const { return static_cast<Lead800AU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
