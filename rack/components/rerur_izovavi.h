#pragma once

// "Rerur Izovavi" (type 79000): the small tweed-era combo with a bright
// and a normal channel volume and one Tone control as a rack component.
// Its DSP object is a stereo pair of OraTweedLux models
// (dsp/models/tweed_lux.h); the controls reach both models through their
// setters, the "Stereo" switch ("CASSt") switches the pair between the
// mono sum and one model per side. Inserted into a rack it brings the
// matched cabinet (type 156000) with "Cab" 14 and the cabinet's factory
// preset "Rerur Izovavi" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "vb" Bright, "vn" Normal, "t" Tone
// (texts "1.00" to "12.00"), "Pw" Power (mains frequency), "Var" VAC, "Sg"
// Sag, "Rsp" Response, "Bi" Bias (ten-scale). Every float starts at 0.5,
// "Power" off; every parameter carries the version stamp 604191554.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/tweed_lux.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

class TweedLuxAU
    : public ComponentAudioStereo<TweedLuxAU, VL::DSP::OraTweedLux, 2, ComponentAudioAmpStereo<VL::DSP::OraTweedLux>> {
 public:
  using Model = VL::DSP::OraTweedLux;

  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolBright> bright_;
  FloatAdaptor<&Model::setParamVolNormal> normal_;
  FloatAdaptor<&Model::setParamTone> tone_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
};

class TweedLux : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 79000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rerur Izovavi"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  TweedLuxAU* tweedLuxAudio() const { return static_cast<TweedLuxAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
