#pragma once

// "Spring Reverb" (type 27000, "Reverb"): the four-spring tank
// (VL::DSP::SpringReverbStereo) processed in place on the chain's pair.
// Parameters after "Pwr" (knobs 0..1, 0.5 when new; the switch off):
// "Tm" Size (the reverb time, "%.3g s": 0.1 s at 0, 3.16 s at 0.5, 100 s at
// 1), "Wet" Mix, "SpringLength", "B" Bass, "H" Low Damp, "L" High Damp (the
// keys saved states use), "iM" Mute (stamp 503021651, on it alone).
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/spring_reverb.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// "%.3g s" of the reverb time 10^(3 x - 1) s from the exp2 table.
void springReverbTimeText(float normalizedValue, std::string& out, Component* owner);

class SpringReverbAU : public ComponentAudio<SpringReverbAU, VL::DSP::SpringReverbStereo, 2> {
 public:
  using Model = VL::DSP::SpringReverbStereo;
  void initialize() override;

 private:
  using Tank = VL::DSP::SpringReverbBase<4>;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamReverbTime> time_;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamReverb> mix_;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamSpringLength> length_;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamBass> bass_;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamLowDamping> lowDamp_;
  EffectValueChangeAdaptor<float, Model, &Tank::setParamHighDamping> highDamp_;
  EffectValueChangeAdaptor<bool, Model, &Tank::setParamInputMute> mute_;
};

class SpringReverb : public Component {
 public:
  static constexpr uint32_t kTypeId = 27000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Spring Reverb"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  SpringReverbAU* reverbAudio() const { return static_cast<SpringReverbAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
