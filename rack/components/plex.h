#pragma once

// "Plex" (type 34000): the non-master-volume head with two volumes as a
// rack component. Its DSP object is a stereo pair of OraPlexi models
// (dsp/models/plexi.h); the controls reach both models through their
// setters, the "Stereo" switch ("CASSt") switches the pair between the
// mono sum and one model per side. Inserted into a rack it brings the
// matched cabinet (type 156000) with "Cab" 11 and the cabinet's factory
// preset "Plex" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "V1" Volume I, "V2" Volume II, "B",
// "M", "T", "Pr" Presence (ten-scale texts), "Pw" Power (mains frequency),
// "Var" VAC, "Sg" Sag, "Rsp" Response, "Bi" Bias and "A4M" AQ4 Mode. "A4M"
// is not modulatable and carries the version that added it; a stored state
// whose "parameters" hold no "A4M" loads with "AQ4 Mode" on.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/plexi.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class PlexiAU : public ComponentAudioStereo<PlexiAU, VL::DSP::OraPlexi, 2, ComponentAudioAmpStereo<VL::DSP::OraPlexi>> {
 public:
  using Model = VL::DSP::OraPlexi;
  static constexpr int32_t kAq4ModeVersion = 1111011203;

  void initialize() override;
  void configureParameters() override;
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolume1> volume1_;
  FloatAdaptor<&Model::setParamVolume2> volume2_;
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

class Plexi : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 34000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Plex"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  PlexiAU* plexiAudio() const { return static_cast<PlexiAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
