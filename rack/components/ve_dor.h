#pragma once

// "VE Dor" (type 38000): the vintage British combo amplifier as a rack
// component. Its DSP object is a stereo pair of OraAC30 models
// (dsp/models/ac30.h); the thirteen controls reach both models through
// their setters, the "Stereo" switch ("CASSt") switches the pair between
// the mono sum and one model per side without a click.
//
// Parameters, after "Pwr" and "CASSt": "Vol", "Br", "Tb", "Bs", "Tc",
// "TSp", "TDt", "Hz", "Vr", "Sg", "Rsp", "Bia", "A5M" (normalised 0..1,
// switches on/off). A new VE Dor starts with "Vol", "Tc" and "TDt" at 0,
// "A5M" off and 0.5 everywhere else.
//
// Threads: as every audio half (component_audio_base.h). A write from the
// editing side to a processed VE Dor is handed off per parameter (the last
// value wins) and applied by the audio thread before its next block, so the
// models never run with a half-written coefficient set; the stereo switch
// takes the same way, so the pair's reset at switch-on runs on the audio
// thread. A parameter flagged cache-only (0x400) stores its value without
// applying it, host automation included.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/ac30.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

// The VE Dor's own value text ("Speed"): "%2.2f Hz" of value x 5 + 2. Its
// other texts are the shared ones (rack/component/value_texts.h).
void tremoloSpeedValueText(float normalizedValue, std::string& out, Component* owner);

class AC30AU : public ComponentAudioStereo<AC30AU, VL::DSP::OraAC30, 2, ComponentAudioAmpStereo<VL::DSP::OraAC30>> {
 public:
  using Model = VL::DSP::OraAC30;
  // The stamp of "A5M": the version that added it (20 08 17 15 13).
  static constexpr int32_t kAq5ModeVersion = 2008171513;

  // "Pwr" and "CASSt" (the bases), then the thirteen controls.
  void initialize() override;
  // "A5M" off, "Vol", "Tc" and "TDt" at 0.
  void configureParameters() override;
  // After the base: a state whose "parameters" element has no "A5M" entry
  // was saved before the switch existed and loads with "AQ5 Mode" on.
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamNormalVolume> normalVolume_;
  FloatAdaptor<&Model::setParamBrilliantVolume> brilliantVolume_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamToneCut> toneCut_;
  FloatAdaptor<&Model::setParamTremoloSpeed> tremoloSpeed_;
  FloatAdaptor<&Model::setParamTremoloDepth> tremoloDepth_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamAQ5Mode> aq5Mode_;
};

class AC30 : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 38000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "VE Dor"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  AC30AU* ac30Audio() const { return static_cast<AC30AU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
