#pragma once

// "Dadeza Dedi" (type 75000, "Modulation"): the phaser pedal of
// dsp/models/phaser_mxr.h with 2 to 8 notches, tempo sync and an LFO lamp.
//
// Parameters after "Pwr": "s" Sync, "p" Rate, "n" Notches (int 2..8, 4 when
// new), "c" Color (0.4217 when new), "l" LED, "i" Invert, "o" Rotate, "x"
// Mix, "r" Depth, "e" Freq; every one, "Pwr" included, carries the version
// code 601131310. Other knobs are normalised 0..1, 0.5 when new; switches
// off. "l" is a read-out of the model: never stored, never automated.
//
// "p" reads back the model's position (a synced rate shows its note
// value); syncToTempo applies it again after a state chunk was read and
// after every rebuild of the processing lists.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/phaser_mxr.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// The model with the notch-count setter.
class OrangePhaserAudioData : public VL::DSP::PhaserMXR {
 public:
  using CopiedAsImage = OrangePhaserAudioData;
  void setParamNotches(int32_t count) noexcept { requestNotches(count); }
};

class OrangePhaserAU : public ComponentAudio<OrangePhaserAU, OrangePhaserAudioData, 2> {
 public:
  using Model = OrangePhaserAudioData;
  static constexpr int32_t kVersion = 601131310;

  OrangePhaserAU();
  void initialize() override;
  // "n" 4 and "c" 0.4217.
  void configureParameters() override;
  void syncToTempo() override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  BoolAdaptor<&Model::setParamSync> sync_;
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamRate, &Model::getParamRate> rate_;
  EffectValueChangeAdaptor<int32_t, Model, &Model::setParamNotches, LinearValueConverter<int32_t>> notches_;
  FloatAdaptor<&Model::setParamColor> colour_;
  EffectGetValueAdaptor<float, Model, &Model::displayLfoLamp> lamp_;
  BoolAdaptor<&Model::setParamInvert> invert_;
  FloatAdaptor<&Model::setParamRotate> rotate_;
  FloatAdaptor<&Model::setParamDryWet> mix_;
  FloatAdaptor<&Model::setParamDepth> depth_;
  FloatAdaptor<&Model::setParamFrequency> frequency_;
};

class OrangePhaser : public Component {
 public:
  static constexpr uint32_t kTypeId = 75000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Dadeza Dedi"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  OrangePhaserAU* phaserAudio() const { return static_cast<OrangePhaserAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
