#pragma once

// "Voduzi Vevove" (type 20000, "Modulation"): the feedback phaser of
// dsp/models/ora_phaser_bt.h with 1 to 5 notches, four colour strengths,
// movable sweep ends, Rotate, tempo sync and an LFO lamp. No version code.
//
// Parameters after "Pwr": "Sy" Sync (int 0/1), "Not" Notches (int 1..5, 2
// when new), "Rt" Rate, "Cl" Color, "CS" Mode (the colour strength: float
// 0..3, positions "Low", "Medium", "Normal", "High"; "Medium" when new),
// "DW" Mix, "F1" Sweep Min, "F2" Sweep Max, "Rot" Rotate (float -1..1, 0
// when new), "In" Invert, "Lm" Lamp. "Lm" is a read-out of the model: never
// stored, never automated.
//
// "CS" is stored as the strength itself (0.15, 0.40, 0.74, 0.85: "Medium"
// is written 0.400000) and read back as the position of the nearest
// strength; a stored value that is not a number reads as "Medium".
//
// "Rt" reads back the model's position; syncToTempo applies it again after
// a state chunk was read and after every rebuild of the processing lists.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/ora_phaser_bt.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// "CS": the name of the position its converter hands the model (3 x,
// halves to even): "Low", "Medium", "Normal", "High".
void colourStrengthValueText(float normalizedValue, std::string& out, Component* owner);

// The model with the component's four setters.
class PhaserBTAudioData : public VL::DSP::OraPhaserBT {
 public:
  using CopiedAsImage = PhaserBTAudioData;
  void setSync(int32_t on) noexcept { setParamSync(on != 0); }
  void setParamNotches(int32_t count) noexcept { requestSections(count); }
  // -1..1: half a cycle of phase between the sides at either end.
  void setRotate(float v) noexcept { setSpread(v); }
  // A position 0..3 (rounded, halves to even; NaN ignored).
  void setColorStrength(float v) noexcept {
    if (!std::isnan(v)) setColourStrengthIndex(roundToInt(v));
  }
};

class PhaserBTAU : public ComponentAudio<PhaserBTAU, PhaserBTAudioData, 2> {
 public:
  using Model = PhaserBTAudioData;

  // The stored form of "CS": the strength of a position and the position
  // nearest a stored strength (the lower one on a tie). One instance serves
  // every "Voduzi Vevove"; no parameter owns it.
  class ColorStrengthStreamConverter : public StreamValueConverter<float> {
   public:
    float toStored(const float& position) const override;
    float fromStored(const float& stored) const override;
  };
  static ColorStrengthStreamConverter& colorStrengthConverter();

  PhaserBTAU();
  void initialize() override;
  // "CS" 1 ("Medium"), "Cl" off, "Rot" 0, "Not" 2.
  void configureParameters() override;
  void syncToTempo() override;
  // A "CS" whose stored value is not a number becomes "Medium".
  void readParameterXml(const VL::GP::XmlNode& element) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using RangeAdaptor = EffectValueChangeAdaptor<float, Model, setter, LinearValueConverter<float>>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  EffectValueChangeAdaptor<int32_t, Model, &Model::setSync> sync_;
  EffectValueChangeAdaptor<int32_t, Model, &Model::setParamNotches, LinearValueConverter<int32_t>> notches_;
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamRate, &Model::getParamRate> rate_;
  BoolAdaptor<&Model::setParamColor> colour_;
  RangeAdaptor<&Model::setColorStrength> strength_;
  FloatAdaptor<&Model::setParamDryWet> mix_;
  FloatAdaptor<&Model::setParamFreq1> sweepMin_;
  FloatAdaptor<&Model::setParamFreq2> sweepMax_;
  RangeAdaptor<&Model::setRotate> rotate_;
  BoolAdaptor<&Model::setParamInvert> invert_;
  EffectGetValueAdaptor<float, Model, &Model::getLFOLamp> lamp_;
};

class PhaserBT : public Component {
 public:
  static constexpr uint32_t kTypeId = 20000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Voduzi Vevove"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  PhaserBTAU* phaserAudio() const { return static_cast<PhaserBTAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
