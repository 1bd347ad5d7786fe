#pragma once

// "Decklane Delay" (type 107000) and "Decklane Reverb" (type 106000): the
// two compact performance effects, each on one stereo model
// (dsp/models/dk3_delay.h, dsp/models/dk3_reverb.h).
//
// Decklane Delay, after "Pwr": "R0" Time, "F1" Feedback, "F2" Filter, "D3"
// Mix, "F4" Free, "F5" Freeze, "M6" Mute, "S7" Spread. "Time" shows the
// synced division ("4/4" .. "1/32") or, with "Free" on, the model's free
// time in ms; "Filter" shows "Off" in the middle and the distance from it.
//
// Decklane Reverb, after "Pwr": "S0" Size, "L1" LP, "H2" HP, "D3" Mix, "F4"
// Freeze, "M5" Mute.
//
// Floats are normalised 0..1 and 0.5 when new, switches off.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/dk3_delay.h"
#include "dsp/models/dk3_reverb.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

class DK3DelayAU : public ComponentAudio<DK3DelayAU, VL::DSP::DK3Delay, 2> {
 public:
  using Model = VL::DSP::DK3Delay;
  void initialize() override;
  // The "Time" text at x.
  std::string timeText(float x);

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  FloatAdaptor<&Model::setParamRate> time_;
  FloatAdaptor<&Model::setParamFB> feedback_;
  FloatAdaptor<&Model::setParamFilt> filter_;
  FloatAdaptor<&Model::setParamDW> mix_;
  BoolAdaptor<&Model::setParamFree> free_;
  BoolAdaptor<&Model::setParamFreeze> freeze_;
  BoolAdaptor<&Model::setParamMute> mute_;
  BoolAdaptor<&Model::setParamSpread> spread_;
};

class DK3Delay : public Component {
 public:
  static constexpr uint32_t kTypeId = 107000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Decklane Delay"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  DK3DelayAU* delayAudio() const { return static_cast<DK3DelayAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

class DK3ReverbAU : public ComponentAudio<DK3ReverbAU, VL::DSP::DK3Reverb, 2> {
 public:
  using Model = VL::DSP::DK3Reverb;
  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  FloatAdaptor<&Model::setParamSize> size_;
  FloatAdaptor<&Model::setParamLP> lowPass_;
  FloatAdaptor<&Model::setParamHP> highPass_;
  FloatAdaptor<&Model::setParamDW> mix_;
  BoolAdaptor<&Model::setParamFreeze> freeze_;
  BoolAdaptor<&Model::setParamMute> mute_;
};

class DK3Reverb : public Component {
 public:
  static constexpr uint32_t kTypeId = 106000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Decklane Reverb"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  DK3ReverbAU* reverbAudio() const { return static_cast<DK3ReverbAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
