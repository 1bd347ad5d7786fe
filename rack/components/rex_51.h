#pragma once

// "Rex 51" (type 134000): the two-channel high-gain head as a rack
// component. Its DSP object is a stereo pair of Rex51Amp models
// (dsp/models/rex51.h); the controls reach both models through their
// setters, the "Stereo" switch ("CASSt") switches the pair between the
// mono sum and one model per side, through the pair's click-free amplifier
// block. Inserted into a rack it brings the matched cabinet (type 156000)
// with "Cab" 17 and the cabinet's factory preset "Rex 51" (ComponentAmp).
// It takes no loudspeaker load: its audio half answers isAmplifier false,
// so a cabinet behind it neither counts it nor hands it a load.
//
// Parameters, after "Pwr" and "CASSt": "R0" Rhythm, "L1" Lead (the two
// channels' pre-gains), "B2" Bass, "M3" Mid, "T4" Treble, "P5" Post Gain,
// "R6" Resonance, "P7" Presence, "P8" Power (mains frequency), "V9" VAC,
// "S10" Sag, "R11" Response, "B12" Bias, "L13" Channel (on: lead),
// "H14" Hi Gain, "B15" Bright, "C16" Crunch, and the two lamps "R17"
// RhythmLamp and "L18" LeadLamp. Knobs are normalised 0..1 (0.5 when new),
// switches off. The lamps read the left model's channel, are neither
// stored nor automatable, and a value written to them changes nothing.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/rex51.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class Rex51AU : public ComponentAudioStereo<Rex51AU, VL::DSP::Rex51Amp, 2, ComponentAudioBase> {
 public:
  using Model = VL::DSP::Rex51Amp;
  // The pair runs the click-free amplifier block although the head takes
  // no loudspeaker load.
  static constexpr bool kRunsAmplifierBlock = true;

  // "Pwr" and "CASSt" (the bases), then the eighteen controls and lamps.
  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;
  template <auto getter>
  using LampAdaptor = EffectGetValueAdaptorStereo<bool, Pair, getter>;

  FloatAdaptor<&Model::setParamPreGainRhythm> rhythm_;
  FloatAdaptor<&Model::setParamPreGainLead> lead_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMiddle> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamPostGain> postGain_;
  FloatAdaptor<&Model::setParamResonance> resonance_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamLeadChannel> channel_;
  BoolAdaptor<&Model::setParamHiGainInput> hiGain_;
  BoolAdaptor<&Model::setParamBright> bright_;
  BoolAdaptor<&Model::setParamCrunch> crunch_;
  LampAdaptor<&Model::getParamRhythmChannel> rhythmLamp_;
  LampAdaptor<&Model::getParamLeadChannel> leadLamp_;
};

class Rex51 : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 134000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rex 51"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  Rex51AU* rex51Audio() const { return static_cast<Rex51AU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
