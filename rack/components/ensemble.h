#pragma once

// "Ensemble" (type 29000, "Modulation"): the chorus and vibrato of
// dsp/models/ensemble.h, one model over the stereo pair, following the host
// tempo itself.
//
// Parameters after "Pwr": "TS" Sync, "Vol" Volume, "Md" Mode ("Chorus" off,
// "Vibrato" on), "CI" Intensity, "VD" Depth, "VR" Rate, "B" Bass, "Mid",
// "Trb" Treble, "Mx" Mix, "L" Lamp, "Dly" Delay, "S" Stereo (appended
// later: version code 502181003, the others 0). Knobs 0.5 when new,
// switches off. "L" is a read-out of the model: never stored, never
// automated.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/ensemble.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"

namespace VL::ORA::COMP {

// "Md": "Vibrato" from 0.5 up, else "Chorus".
void ensembleModeValueText(float normalizedValue, std::string& out, Component* owner);
// "VR": the free vibrato rate "%1.1f Hz", or, with the component's "TS" on,
// the note value of its grid rate.
void ensembleRateValueText(float normalizedValue, std::string& out, Component* owner);

class EnsembleAU : public ComponentAudio<EnsembleAU, VL::DSP::OraEnsemble, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::OraEnsemble;
  static constexpr int32_t kStereoVersionCode = 502181003;

  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  BoolAdaptor<&Model::setParamTempoSync> sync_;
  FloatAdaptor<&Model::setParamVolume> volume_;
  BoolAdaptor<&Model::setParamMode> mode_;
  FloatAdaptor<&Model::setParamChorusIntens> intensity_;
  FloatAdaptor<&Model::setParamVibratoDepth> depth_;
  FloatAdaptor<&Model::setParamVibratoRate> rate_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamMix> mix_;
  EffectGetValueAdaptor<float, Model, &Model::displayLfoLamp> lamp_;
  FloatAdaptor<&Model::setParamDelay> delay_;
  FloatAdaptor<&Model::setParamStereo> stereo_;
};

class Ensemble : public Component {
 public:
  static constexpr uint32_t kTypeId = 29000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Ensemble"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  EnsembleAU* ensembleAudio() const { return static_cast<EnsembleAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
