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

// The binding the two lead heads share ("Rezu 800" on OraJCM, "Jump" on
// OraJCMmk2): a stereo amplifier pair whose twelve controls after "Pwr"
// and "CASSt" reach both models through the same-named setters, in the
// same order and with the same texts: "V1" Preamp, "V2" Master, "B", "M",
// "T", "Pr" Presence, "Pw" Power, "Var" VAC, "Sg" Sag, "Rsp" Response,
// "Bi" Bias and "Hg", whose name and `binary` flag the head gives.
template <class XAU, class M>
class LeadHeadAU : public ComponentAudioStereo<XAU, M, 2, ComponentAudioAmpStereo<M>> {
 public:
  using Model = M;
  using Base = ComponentAudioStereo<XAU, M, 2, ComponentAudioAmpStereo<M>>;
  using Pair = typename Base::Pair;

 protected:
  // The base's rows, then the twelve controls; false when they were there
  // already (a second initialisation).
  bool createLeadRows(const char* hiGainName, bool hiGainBinary) {
    Base::initialize();
    if (this->findParameter("V1") != nullptr) return false;
    createKnobParameter(*this, preVolume_, "Preamp", "V1", &knobValueText);
    createKnobParameter(*this, master_, "Master", "V2", &knobValueText);
    createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
    createKnobParameter(*this, mid_, "Mid", "M", &knobValueText);
    createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
    createKnobParameter(*this, presence_, "Presence", "Pr", &knobValueText);
    createSwitchParameter(*this, mainsFrequency_, "Power", "Pw", &mainsFrequencyValueText);
    createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
    createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
    createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
    createKnobParameter(*this, bias_, "Bias", "Bi", &knobValueText);
    createSwitchParameter(*this, hiGain_, hiGainName, "Hg", &onOffValueText, hiGainBinary);
    return true;
  }

  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

 private:
  FloatAdaptor<&M::setParamPreVolume> preVolume_;
  FloatAdaptor<&M::setParamMaster> master_;
  FloatAdaptor<&M::setParamBass> bass_;
  FloatAdaptor<&M::setParamMid> mid_;
  FloatAdaptor<&M::setParamTreble> treble_;
  FloatAdaptor<&M::setParamPresence> presence_;
  BoolAdaptor<&M::setParamHz> mainsFrequency_;
  FloatAdaptor<&M::setParamVariac> variac_;
  FloatAdaptor<&M::setParamSag> sag_;
  FloatAdaptor<&M::setParamResponse> response_;
  FloatAdaptor<&M::setParamBias> bias_;
  BoolAdaptor<&M::setParamHiGain> hiGain_;
};

class Lead800AU : public LeadHeadAU<Lead800AU, VL::DSP::OraJCM> {
 public:
  // The stamp of "A4M": the version that added it.
  static constexpr int32_t kAq4ModeVersion = 1111011430;

  // "Pwr" and "CASSt" (the bases), then the thirteen controls.
  void initialize() override;
  // "A4M" off, as value and initial value.
  void configureParameters() override;
  // After the base: a state saved before "A4M" existed loads with it on.
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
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
