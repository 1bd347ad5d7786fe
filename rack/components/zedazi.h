#pragma once

// "Zedazi" (type 80000): the British high-gain head as a rack component.
// Its DSP object is a stereo pair of OraOrange models (dsp/models/orange.h);
// the controls reach both models through their setters, the "Stereo"
// switch ("CASSt") switches the pair between the mono sum and one model per
// side. It takes the loudspeaker load of the cabinet that follows it
// (ComponentAudioAmpStereo). Inserted into a rack it brings the matched
// cabinet (type 156000) with "Cab" 2 and the cabinet's factory preset
// "Zedazi" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "f" Lo Cut (one to six), "b" Bass,
// "t" Treble, "p" Presence, "g" Gain, "m" Master (one to twelve), "Pw"
// Power (mains frequency), "Var" VAC, "Sg" Sag, "Rsp" Response, "Bi" Bias
// (ten-scale) and "Br" Bright (on/off). Every parameter, "Pwr" and "CASSt"
// included, carries the version 608081645.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/orange.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class ZedaziDriveAU
    : public ComponentAudioStereo<ZedaziDriveAU, VL::DSP::OraOrange, 2, ComponentAudioAmpStereo<VL::DSP::OraOrange>> {
 public:
  using Model = VL::DSP::OraOrange;
  static constexpr int32_t kParameterVersion = 608081645;

  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamFAC> loCut_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  FloatAdaptor<&Model::setParamGain> gain_;
  FloatAdaptor<&Model::setParamMaster> master_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::turnOffBrightnessBug> bright_;
};

class ZedaziDrive : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 80000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Zedazi"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  ZedaziDriveAU* zedaziAudio() const { return static_cast<ZedaziDriveAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
