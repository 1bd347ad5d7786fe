#pragma once

// The audio half both four-mode rectifier heads ("Devavivaz" and "Cindral")
// share: a stereo amplifier pair of D with the "Stereo" switch and the
// twelve rows "Mast" Master, "Gn" Gain, "Bs" Bass, "Mid", "Trb" Treble,
// "Prs" Presence, "Var" VAC, "Sg" Sag, "Rsp" Response, "M" Mode (0..3,
// shown "0" to "3"), "Bias" and "Hz" Power, each reaching both models
// through their setters. "Mode" starts at 0 and "Hz" on (60 Hz), as values
// and initial values.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>

#include "rack/component/component_audio.h"
#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

template <class XAU, class D>
class RectifierHeadAU : public ComponentAudioStereo<XAU, D, 2, ComponentAudioAmpStereo<D>> {
 public:
  using Model = D;
  using Pair = VL::DSP::EffectBaseStereo<D>;

  RectifierHeadAU() { mode_.hi = 3.0f; }

  void configureParameters() override {
    setInitialValue(*this, "M", 0);
    setInitialValue(*this, "Hz", true);
  }

 protected:
  // After the bases' rows, the twelve controls; answers the "Gain" row
  // (which a head may give a converter), or null when the rows were made
  // before.
  Parameter<float>* createHeadRows() {
    if (this->findParameter("Mast") != nullptr) return nullptr;
    createKnobParameter(*this, master_, "Master", "Mast", &knobElevenValueText);
    Parameter<float>* gain = createKnobParameter(*this, gain_, "Gain", "Gn", &knobElevenValueText);
    createKnobParameter(*this, bass_, "Bass", "Bs", &knobValueText);
    createKnobParameter(*this, mid_, "Mid", "Mid", &knobValueText);
    createKnobParameter(*this, treble_, "Treble", "Trb", &knobValueText);
    createKnobParameter(*this, presence_, "Presence", "Prs", &knobValueText);
    createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
    createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
    createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
    Parameter<int32_t>* mode = createIntParameter(*this, &mode_, "Mode", "M", &intRangeValueText<0, 3>, true, false);
    mode->addFlags(ParameterBase::kDefaultFlags);
    mode->setStepCount(4);
    createKnobParameter(*this, bias_, "Bias", "Bias", &knobValueText);
    createSwitchParameter(*this, mainsFrequency_, "Power", "Hz", &mainsFrequencyValueText);
    return gain;
  }

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamMaster> master_;
  FloatAdaptor<&Model::setParamGain> gain_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamPresence> presence_;
  FloatAdaptor<&Model::setParamVariac> variac_;
  FloatAdaptor<&Model::setParamSag> sag_;
  FloatAdaptor<&Model::setParamResponse> response_;
  EffectValueChangeAdaptorStereo<int32_t, Pair, &Model::setParamMode, LinearValueConverter<int32_t>> mode_;
  FloatAdaptor<&Model::setParamBias> bias_;
  BoolAdaptor<&Model::setParamHz> mainsFrequency_;
};

}  // namespace VL::ORA::COMP
