#pragma once

// "Daradori" (type 95000, "Reverb"): the 28-line feedback-delay-network
// reverb (dsp/models/fdn28_reverb.h), one model on the stereo pair.
//
// Parameters after "Pwr" (knobs 0..1, 0.5 when new; switches off; "P" an
// int 0..7, 0 when new): "E" EQ, "B" Bass Trap, "D" Damp, "S" Size, "W" Wet
// ("%1.2f"), "F" Freeze, "R" Mix ("%4.1f %"), "O" Source and "I" Width
// ("%+1.2f" of 2 x - 1), "U" Mute, "P" Mode: the room type, shown by name
// and handed to the model's selectPreset as its integer. A room type
// changes only the model's room; the other parameters keep their values.
// Every parameter, "Pwr" included, carries the version stamp 902051342.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/fdn28_reverb.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// The room type of the normalised "Mode" value n / 7, picked by eighths:
// "General", "Bright", "Guitar", "Shatter", "Later", "Concrete Room",
// "Strange Localization", "Flutter".
void daradoriModeValueText(float normalizedValue, std::string& out, Component* owner);

class FDN28ReverbAU : public ComponentAudio<FDN28ReverbAU, VL::DSP::FDN28Reverb, 2> {
 public:
  using Model = VL::DSP::FDN28Reverb;
  static constexpr int32_t kVersionCode = 902051342;

  FDN28ReverbAU();
  void initialize() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  EffectValueChangeAdaptor<int32_t, Model, &Model::selectPreset, LinearValueConverter<int32_t>> mode_;
  FloatAdaptor<&Model::setEq> eq_;
  FloatAdaptor<&Model::setBasstrap> bassTrap_;
  FloatAdaptor<&Model::setDamp> damp_;
  FloatAdaptor<&Model::setSize> size_;
  FloatAdaptor<&Model::setWetLevel> wet_;
  BoolAdaptor<&Model::setFreeze> freeze_;
  FloatAdaptor<&Model::setDryWet> mix_;
  FloatAdaptor<&Model::setSource> source_;
  BoolAdaptor<&Model::setMute> mute_;
  FloatAdaptor<&Model::setWidth> width_;
};

class FDN28Reverb : public Component {
 public:
  static constexpr uint32_t kTypeId = 95000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Daradori"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  FDN28ReverbAU* reverbAudio() const { return static_cast<FDN28ReverbAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
