#pragma once

// "Sparkle Reverb" (type 30000, "Amplifiers"): the clean combo of
// dsp/models/fender.h, with its spring reverb and light-cell tremolo
// ("Vibrato") inside, as a stereo pair. Inserted into a rack it brings the
// matched cabinet (type 156000) with "Cab" 13 and the factory preset
// "Sparkle Reverb" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "Vol" Volume, "Br" Bright, "Bs"
// Bass, "Md" Mid, "Tr" Treble ("1.00" to "10.00"), "Vr" Variac ("%3.0f
// VAC"), "Sg" Sag, "Rsp" Response, "Bia" Bias (ten-scale), "Hz" Power
// (mains frequency; a new component starts at 60 Hz), "RvL" Reverb Volume,
// "RvOn" Reverb On, "RvTm" Reverb Time ("0.1 s" to "100 s"), "RvSz" Reverb
// Size (ten-scale), "ViInt" Vibrato Intensity, "ViSpd" Vibrato Speed
// ("1.00" to "10.00"), "ViOn" Vibrato. Floats start at 0.5, switches off;
// no version stamp.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/fender.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

// "RvTm": "%.3g s" of the reverberation time (0.1 s at 0, 3.16 s at 0.5,
// 100 s at 1).
void sparkleReverbTimeValueText(float normalizedValue, std::string& out, Component* owner);

class FenderAU
    : public ComponentAudioStereo<FenderAU, VL::DSP::OraFender, 2, ComponentAudioAmpStereo<VL::DSP::OraFender>> {
 public:
  using Model = VL::DSP::OraFender;

  void initialize() override;
  // "Power" starts at 60 Hz (value and default: the rack resets every
  // parameter to its default after this).
  void configureParameters() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolume> volume_;
  BoolAdaptor<&Model::setParamBright> bright_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
  FloatAdaptor<&Model::setParamReverbLevel> reverbLevel_;
  BoolAdaptor<&Model::setParamReverbOn> reverbOn_;
  FloatAdaptor<&Model::setParamReverbTime> reverbTime_;
  FloatAdaptor<&Model::setParamReverbSize> reverbSize_;
  FloatAdaptor<&Model::setParamVibIntens> vibratoIntensity_;
  FloatAdaptor<&Model::setParamVibSpeed> vibratoSpeed_;
  BoolAdaptor<&Model::setParamVibratoOn> vibratoOn_;
};

class Fender : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 30000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Sparkle Reverb"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  FenderAU* fenderAudio() const { return static_cast<FenderAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
