#pragma once

// "FrostVerb" (type 97000, "Reverb"): the resonant all-pass reverb with
// freeze over a stereo pair of its model (EffectBaseStereo<FrostVerb>) with
// the "Stereo" switch ("CASSt"): off, one reverb takes the mono sum and
// plays its stereo tail; on, each side has a reverb of its own whose output
// pair is folded back to that side. The pair runs the stereo frame's
// click-free block (ComponentAudioStereo::processBlock): the right reverb
// keeps playing until its gain has ramped to 0 and the stereo tail moves
// to the folded sides over that ramp, so the switch never steps.
//
// Parameters after "Pwr" and "CASSt" (knobs 0..1, 0.5 when new; switches
// off): "C" Color, "I" Ice, "S" Size ("%1.2f"), "M" Mix ("%5.1f %", so 0 shows "  0.0 %"), "U"
// Mute, "F" Freeze; "F" alone carries a version stamp. Every control
// reaches both reverbs through their setters.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/frost_verb.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// "%5.1f %" of 100 x: "  0.0 %", " 50.0 %", "100.0 %".
void frostVerbMixValueText(float normalizedValue, std::string& out, Component* owner);

class FrostVerbAU : public ComponentAudioStereo<FrostVerbAU, VL::DSP::FrostVerb, 2, ComponentAudioBase> {
 public:
  using Model = VL::DSP::FrostVerb;

  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamColor> color_;
  FloatAdaptor<&Model::setParamIce> ice_;
  FloatAdaptor<&Model::setParamSize> size_;
  FloatAdaptor<&Model::setParamMix> mix_;
  BoolAdaptor<&Model::setParamInputMute> mute_;
  BoolAdaptor<&Model::setParamFreeze> freeze_;
};

class FrostVerb : public Component {
 public:
  static constexpr uint32_t kTypeId = 97000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "FrostVerb"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  FrostVerbAU* reverbAudio() const { return static_cast<FrostVerbAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
