#pragma once

// "Zez Iroz+" (type 122000): the hot-rod head as a rack component. Its DSP
// object is a stereo pair of HotRodAmp models (dsp/models/hot_rod.h); the
// controls reach both models through their setters, the "Stereo" switch
// ("CASSt") switches the pair between the mono sum and one model per side,
// through the pair's click-free amplifier block. Inserted into a rack it
// brings the matched cabinet (type 156000) with "Cab" 7 and the cabinet's
// factory preset "Zez Iroz+" (ComponentAmp). It takes no loudspeaker load:
// its audio half answers isAmplifier false, so a cabinet behind it neither
// counts it nor hands it a load.
//
// Parameters, after "Pwr" and "CASSt": "P0" Normal, "P1" Overdrive (the two
// channels' gains), "O2" Channel (on: overdrive), "B3" Bass, "M4" Mid,
// "T5" Treble, "M6" Master, "P7" Presence, "D8" Depth, "P9" Power (mains
// frequency), "V10" VAC, "S11" Sag, "R12" Response, "B13" Bias, and the
// lamp "L14" Lamp. Knobs are normalised 0..1 (0.5 when new), switches off.
// The lamp reads the left model's channel, is neither stored nor
// automatable, and a value written to it changes nothing. No parameter
// carries a stamp.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/hot_rod.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class ZezIrozPlusAU : public ComponentAudioStereo<ZezIrozPlusAU, VL::DSP::HotRodAmp, 2, ComponentAudioBase> {
 public:
  using Model = VL::DSP::HotRodAmp;
  // The pair runs the click-free amplifier block although the head takes
  // no loudspeaker load.
  static constexpr bool kRunsAmplifierBlock = true;

  // "Pwr" and "CASSt" (the bases), then the fourteen controls and the lamp.
  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamPreampNormal> normal_;
  FloatAdaptor<&Model::setParamPreampOverdrive> overdrive_;
  BoolAdaptor<&Model::setParamOverdriveChannel> channel_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMiddle> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamMaster> master_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  FloatAdaptor<&Model::setParamDepth> depth_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  EffectGetValueAdaptorStereo<bool, Pair, &Model::getParamOverdriveChannel> lamp_;
};

class ZezIrozPlus : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 122000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Zez Iroz+"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  ZezIrozPlusAU* zezIrozAudio() const { return static_cast<ZezIrozPlusAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
