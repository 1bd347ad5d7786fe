#pragma once

// The equalisers as rack components, all in "EQ", each one DSP model
// processing the channel pair in place:
//   "EQ Shelving"   (25000) VL::DSP::EQ_Shelf    "Vol" "F1" "G1" "F2" "G2"
//   "EQ Parametric" (26000) VL::DSP::EQ_Param    "Vol" "F1" "G1" "Q1" "F2" "G2" "Q2"
//   "EQ Graphic"    (32000) EQ_GraphicAudioData  "V" "mi" "ma" "r" "b1".."b8"
//   "Custom EQ"     (86000) VL::DSP::CustomEQ    "t" "v" "f" "s"  (stamp 706241545)
// after "Pwr". Knobs are 0..1 at 0.5 when new; the shelving and parametric
// equalisers start with "F1" at 0.4 and "F2" at 0.6.
//
// The panels draw the response curves through the operations below; each
// takes the DSP object through the edit access (the running copy while the
// component is processed, else the embedded one) and does nothing (or
// answers "changed", so the panel asks again) when it cannot have it.
//
// Threads: as every audio half (component_audio_base.h); the curve
// operations run on the editing side.

#include <cstdint>
#include <string>

#include "dsp/models/custom_eq.h"
#include "dsp/models/eq_graphic.h"
#include "dsp/models/eq_param.h"
#include "dsp/models/eq_shelf.h"
#include "rack/component/component_audio.h"
#include "rack/component/rack_lock.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// Texts that need the owning component (empty without one): "%+5.1fdB" of
// 40 x - 20; the parametric, low-shelf and high-shelf frequencies; the
// graphic's lowest and highest band and gain range.
void eqGainText(float x, std::string& out, Component* owner);
void eqParametricFrequencyText(float x, std::string& out, Component* owner);
void eqShelfLowFrequencyText(float x, std::string& out, Component* owner);
void eqShelfHighFrequencyText(float x, std::string& out, Component* owner);
void eqGraphicMinFrequencyText(float x, std::string& out, Component* owner);
void eqGraphicMaxFrequencyText(float x, std::string& out, Component* owner);
void eqGraphicRangeText(float x, std::string& out, Component* owner);
// "%1.2f" of x (the parametric Q knobs).
void eqQText(float x, std::string& out, Component* owner);
// Custom EQ: "+%2.0f dB" of 40 x - 20 above 0.5, else "%2.0f dB"; its
// "Freq" as "%.0f Hz", left unchanged without a component.
void customEqOutputText(float x, std::string& out, Component* owner);
void customEqFrequencyText(float x, std::string& out, Component* owner);

// The model an edit reaches, handed to `f`; false when there is none.
template <class AU, class F>
bool editEqualiser(AU& audio, F&& f) {
  VL::ORA::DB::RackAccessLock lock;
  VL::DSP::EffectBase* effect = audio.audioDataForEdit(lock);
  if (effect == nullptr) return false;
  f(*static_cast<typename AU::Dsp*>(audio.dspAddress(effect)));
  return true;
}

// The curve operations of the shelving, parametric and graphic audio halves.
template <class XAU>
class EqualiserCurves {
 public:
  // True when the curve changed since the last fill, or without a model.
  bool responseCurveChanged() {
    bool changed = true;
    editEqualiser(self(), [&](auto& m) { changed = m.responseChanged(); });
    return changed;
  }
  // Fills `columns` rows of a plot `height` rows high and clears the flag.
  void fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) {
    editEqualiser(self(), [&](auto& m) { m.fillResponseCurve(rows, columns, height); });
  }

 private:
  XAU& self() { return static_cast<XAU&>(*this); }
};

class EQ_ShelfAU : public ComponentAudio<EQ_ShelfAU, VL::DSP::EQ_Shelf, 2, ComponentAudioBase, 0>,
                   public EqualiserCurves<EQ_ShelfAU> {
 public:
  using Model = VL::DSP::EQ_Shelf;
  void initialize() override;
  void configureParameters() override;

 private:
  template <auto S>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, S>;
  FloatAdaptor<&Model::setVolume> volume_;
  FloatAdaptor<&Model::setFreq_1> lowFrequency_;
  FloatAdaptor<&Model::setGain_1> lowGain_;
  FloatAdaptor<&Model::setFreq_2> highFrequency_;
  FloatAdaptor<&Model::setGain_2> highGain_;
};

class EQ_ParamAU : public ComponentAudio<EQ_ParamAU, VL::DSP::EQ_Param, 2, ComponentAudioBase, 0>,
                   public EqualiserCurves<EQ_ParamAU> {
 public:
  using Model = VL::DSP::EQ_Param;
  void initialize() override;
  void configureParameters() override;

 private:
  template <auto S>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, S>;
  FloatAdaptor<&Model::setVolume> volume_;
  FloatAdaptor<&Model::setFreq_1> frequency1_;
  FloatAdaptor<&Model::setGain_1> gain1_;
  FloatAdaptor<&Model::setBandwidth_1> q1_;
  FloatAdaptor<&Model::setFreq_2> frequency2_;
  FloatAdaptor<&Model::setGain_2> gain2_;
  FloatAdaptor<&Model::setBandwidth_2> q2_;
};

// The graphic model with one setter per band for the value adaptors.
class alignas(64) EQ_GraphicAudioData : public VL::DSP::EQ_Graphic {
 public:
  using CopiedAsImage = EQ_GraphicAudioData;
  void setBand_1(float v) noexcept { setBand(0, v); }
  void setBand_2(float v) noexcept { setBand(1, v); }
  void setBand_3(float v) noexcept { setBand(2, v); }
  void setBand_4(float v) noexcept { setBand(3, v); }
  void setBand_5(float v) noexcept { setBand(4, v); }
  void setBand_6(float v) noexcept { setBand(5, v); }
  void setBand_7(float v) noexcept { setBand(6, v); }
  void setBand_8(float v) noexcept { setBand(7, v); }
};

class EQ_GraphicAU : public ComponentAudio<EQ_GraphicAU, EQ_GraphicAudioData, 2, ComponentAudioBase, 0>,
                     public EqualiserCurves<EQ_GraphicAU> {
 public:
  using Model = EQ_GraphicAudioData;
  void initialize() override;

  // Whether the band frequencies moved (never cleared here); true without
  // a model.
  bool bandLabelsChanged();
  // Band 0..7's centre as frequencyLabel; empty outside 0..7 or without a
  // model.
  void bandFrequencyText(std::string& out, int band);

 private:
  template <auto S>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, S>;
  FloatAdaptor<&Model::setVolume> volume_;
  FloatAdaptor<&Model::setPitchMin> pitchMin_;
  FloatAdaptor<&Model::setPitchMax> pitchMax_;
  FloatAdaptor<&Model::setGainRange> gainRange_;
  FloatAdaptor<&Model::setBand_1> band1_;
  FloatAdaptor<&Model::setBand_2> band2_;
  FloatAdaptor<&Model::setBand_3> band3_;
  FloatAdaptor<&Model::setBand_4> band4_;
  FloatAdaptor<&Model::setBand_5> band5_;
  FloatAdaptor<&Model::setBand_6> band6_;
  FloatAdaptor<&Model::setBand_7> band7_;
  FloatAdaptor<&Model::setBand_8> band8_;
};

class ToneEQAU : public ComponentAudio<ToneEQAU, VL::DSP::CustomEQ, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::CustomEQ;
  void initialize() override;

 private:
  template <auto S>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, S>;
  FloatAdaptor<&Model::setParamTone> tone_;
  FloatAdaptor<&Model::setParamLevel> level_;
  FloatAdaptor<&Model::setParamPitch> pitch_;
  FloatAdaptor<&Model::setParamNotch> notch_;
};

class EQ_Shelf : public DrivePedal<EQ_ShelfAU, 25000, true> {
 public:
  std::string typeName() const override { return "EQ Shelving"; }
};
class EQ_Param : public DrivePedal<EQ_ParamAU, 26000, true> {
 public:
  std::string typeName() const override { return "EQ Parametric"; }
};
class EQ_Graphic : public DrivePedal<EQ_GraphicAU, 32000, false> {
 public:
  std::string typeName() const override { return "EQ Graphic"; }
};
class ToneEQ : public DrivePedal<ToneEQAU, 86000, false> {
 public:
  std::string typeName() const override { return "Custom EQ"; }
};

}  // namespace VL::ORA::COMP
