#pragma once

// "Ravirire" (type 62000): the tweed-era head with a bright and a normal volume as a
// rack component. Its DSP object is a stereo pair of OraBassman models
// (dsp/models/bassman.h); the controls reach both models through their
// setters, the "Stereo" switch ("CASSt") switches the pair between the
// mono sum and one model per side. Inserted into a rack it brings the
// matched cabinet (type 156000) with "Cab" 15 and the cabinet's factory
// preset "Ravirire" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "VB" Bright, "VN" Normal, "B", "M",
// "T", "Pr" Presence (texts "1.00" to "12.00"), "Pw" Power (mains
// frequency), "Var" VAC, "Sg" Sag, "Rsp" Response, "Bi" Bias (ten-scale)
// and "A4M" AQ4 Mode. "A4M"
// is not modulatable and carries the version that added it; a stored state
// whose "parameters" hold no "A4M" loads with "AQ4 Mode" on.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/bassman.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class BassmanAU
    : public ComponentAudioStereo<BassmanAU, VL::DSP::OraBassman, 2, ComponentAudioAmpStereo<VL::DSP::OraBassman>> {
 public:
  using Model = VL::DSP::OraBassman;
  static constexpr int32_t kAq4ModeVersion = 1111011607;

  void initialize() override;
  void configureParameters() override;
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolBright> bright_;
  FloatAdaptor<&Model::setParamVolNormal> normal_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamAQ4Mode> aq4Mode_;
};

class Bassman : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 62000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Ravirire"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  BassmanAU* bassmanAudio() const { return static_cast<BassmanAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
