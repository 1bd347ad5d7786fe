#pragma once

// "Wahwah" (type 21000): the configurable wah over a stereo pair of its
// model (EffectBaseStereo<WahWah>) with the "Stereo" switch ("CASSt"):
// off, one wah filters the mean of both inputs and plays it on both sides;
// on, each side has a wah of its own. The pair runs the stereo frame's
// click-free block, so switching "Stereo" off crossfades the right output
// back to the left wah's result instead of stepping to it.
//
// Parameters after "Pwr" and "CASSt" (knobs 0..1, 0.5 when new, no
// version stamps): "Pd" Wah, "LBP" Mode, "D" Dry, "PMin"/"PMid"/"PMax"
// Freq Min/Mid/Max, "RMin"/"RMid"/"RMax" Res Min/Mid/Max, "LMin"/"LMid"/
// "LMax" Level Min/Mid/Max. Every knob reaches both wahs unchanged.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <string>

#include "dsp/models/ora_baby.h"
#include "dsp/models/wah_mccoy.h"
#include "dsp/models/wah_wah.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// "Mode": "%3.0f%% LPF / %3.0f%% BPF" below the middle, "%3.0f%% BPF /
// %3.0f%% HPF" from it on ("100% BPF /   0% HPF" at 0.5).
void wahModeValueText(float normalizedValue, std::string& out, Component* owner);
// "Dry": the dry level as "%+5.1fdB", "-Inf dB" below -100 dB (so at 0).
void wahDryValueText(float normalizedValue, std::string& out, Component* owner);
// "Freq Min" (147 to 2637 Hz) and "Freq Max" (466 to 8372 Hz): "%3.0f Hz".
void wahFrequencyMinValueText(float normalizedValue, std::string& out, Component* owner);
void wahFrequencyMaxValueText(float normalizedValue, std::string& out, Component* owner);
// "Res Min"/"Res Max": "%2.2f" of 0.6..0.95.
void wahResonanceValueText(float normalizedValue, std::string& out, Component* owner);
// "Level Min"/"Level Max": "%2.2f dB" of 0..10 dB.
void wahLevelValueText(float normalizedValue, std::string& out, Component* owner);

class WahAU : public DrivePedalAU<WahAU, VL::DSP::WahWah> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamPedal> pedal_;
  FloatAdaptor<&Model::setParamLpBpHp> mode_;
  FloatAdaptor<&Model::setParamDry> dry_;
  FloatAdaptor<&Model::setParamPitchMin> pitchMin_;
  FloatAdaptor<&Model::setParamPitchMid> pitchMid_;
  FloatAdaptor<&Model::setParamPitchMax> pitchMax_;
  FloatAdaptor<&Model::setParamResMin> resMin_;
  FloatAdaptor<&Model::setParamResMid> resMid_;
  FloatAdaptor<&Model::setParamResMax> resMax_;
  FloatAdaptor<&Model::setParamLvlMin> levelMin_;
  FloatAdaptor<&Model::setParamLvlMid> levelMid_;
  FloatAdaptor<&Model::setParamLvlMax> levelMax_;
};

class Wah : public DrivePedal<WahAU, 21000, true> {
 public:
  std::string typeName() const override { return "Wahwah"; }
};

// The circuit wahs, one binding with two members: "Zid Iva" (OraBaby) and
// "Vere Zov" (WahMcCoy). After "Pwr" and "CASSt" one knob, "Pd" Wah
// (0.5 when new, "%4.1f %%"), which reaches both wahs; all three rows carry
// the member's version stamp. The pair runs the stereo frame's click-free
// block, as the "Wahwah" does.
template <class D, int32_t kVersion>
class CircuitWahAU : public DrivePedalAU<CircuitWahAU<D, kVersion>, D> {
 public:
  using Model = D;
  static constexpr int32_t kVersionCode = kVersion;
  void initialize() override;

 private:
  typename DrivePedalAU<CircuitWahAU<D, kVersion>, D>::template FloatAdaptor<&D::setParamPedal> pedal_;
};

using CryBabyAU = CircuitWahAU<VL::DSP::OraBaby, 510051008>;
using VoxWahWahAU = CircuitWahAU<VL::DSP::WahMcCoy, 511051018>;

class CryBaby : public DrivePedal<CryBabyAU, 71000, false> {
 public:
  std::string typeName() const override { return "Zid Iva"; }
};

class VoxWahWah : public DrivePedal<VoxWahWahAU, 72000, false> {
 public:
  std::string typeName() const override { return "Vere Zov"; }
};

}  // namespace VL::ORA::COMP
