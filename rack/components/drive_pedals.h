#pragma once

// The stage-table drive pedals as rack components, all in "Distortion":
// "Scorcher" (15000), "Cat" (42000), "Demon" (44000), "Distortion"
// (17000), "Zuroruzeduza" (84000) and "ZeRavu" (46000). Each runs a stereo
// pair of its DSP model (EffectBaseStereo<D>) with the "Stereo" switch
// ("CASSt"): off, the first model processes the mono mix of the pair; on,
// each side has a model of its own, and the second model's gain ramps in
// and out over 20 ms so the switch does not click. Every control reaches
// both models through their setters.
//
// Scorcher, Cat and Demon show a drive lamp ("Lmp", "L", "L"): a read-out
// of the models (the mean of both while the pair runs in stereo, else the
// first model's), never stored, never automated; writing it changes
// nothing.
//
// Parameter lists, after "Pwr" and "CASSt" (knobs 0..1, 0.5 when new,
// switches off):
//   Scorcher      "Vol" "Tn" "Dr" "Lmp" "Bs" "Cl" "Br"
//   Cat           "V" "D" "F" "B" "Bl" "T" "O" "L"             stamp 411161020
//   Demon         "V" "G" "B" "M" "T" "S" "O" "BO" "FB" "FM" "R" "FR" "L"
//                                                               stamp 411161022
//   Distortion    "tn" "vol" "Dst" "Bs" "M" "T"
//   Zuroruzeduza  "g" "v" "b" "t" "c" "f" "m"                  stamp 706011506
//   ZeRavu        "V" "B" "M" "MF" "T" "D" "PB" "PQ" "PM" "PT"  stamp 412061016
// (a stamp is the version code every parameter of the component carries,
// "Pwr" and "CASSt" included).
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/cat.h"
#include "dsp/models/demon.h"
#include "dsp/models/distortion.h"
#include "dsp/models/jackhammer.h"
#include "dsp/models/scorcher.h"
#include "dsp/models/zone.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

// The ZeRavu's own value texts (the others are the shared ones).
void zeRavuVolumeText(float normalizedValue, std::string& out, Component* owner);      // 40 x - 20 dB
void zeRavuBandText(float normalizedValue, std::string& out, Component* owner);        // 30 x - 15 dB
void zeRavuMidFreqText(float normalizedValue, std::string& out, Component* owner);     // 200 .. 5000 Hz
void zeRavuDistortionText(float normalizedValue, std::string& out, Component* owner);  // 40 x dB
void zeRavuPreBassText(float normalizedValue, std::string& out, Component* owner);     // 48 (x - 1) dB
void zeRavuPreMidFreqText(float normalizedValue, std::string& out, Component* owner);  // 250 .. 1000 Hz
void zeRavuPreTrebleText(float normalizedValue, std::string& out, Component* owner);   // 40 (x - 1) dB

// A drive lamp row: a float read-out through its adaptor, flags binary,
// modulatable, controllable and undoable (not stored, not automatable).
Parameter<float>* createLampParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                      const char* id, ValueTextFunction valueText);

// The audio half of a drive pedal over a stereo pair of D; the pair runs
// the stereo frame's click-free block (ComponentAudioStereo::processBlock).
template <class XAU, class D>
class DrivePedalAU : public ComponentAudioStereo<XAU, D, 2, ComponentAudioBase> {
 public:
  using Model = D;
  using Pair = VL::DSP::EffectBaseStereo<D>;

 protected:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;
  template <auto getter>
  using LampAdaptor = EffectGetValueAdaptorStereo<float, Pair, getter>;
};

class ScorcherAU : public DrivePedalAU<ScorcherAU, VL::DSP::Scorcher> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamTone> tone_;
  FloatAdaptor<&Model::setParamDrive> drive_;
  LampAdaptor<&Model::displayDriveLamp> lamp_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamClean> clean_;
  FloatAdaptor<&Model::setParamBright> bright_;
};

class CatAU : public DrivePedalAU<CatAU, VL::DSP::Cat> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamDistortion> distortion_;
  FloatAdaptor<&Model::setParamFilter> filter_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamBalls> balls_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamTone> tone_;
  LampAdaptor<&Model::displayDriveLamp> lamp_;
};

class DemonAU : public DrivePedalAU<DemonAU, VL::DSP::Demon> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamGain> gain_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  BoolAdaptor<&Model::setParamScoop> scoop_;
  FloatAdaptor<&Model::setParamBottomF> bottom_;
  FloatAdaptor<&Model::setParamBoostF> boost_;
  FloatAdaptor<&Model::setParamBassF> bassFreq_;
  FloatAdaptor<&Model::setParamMidF> midFreq_;
  FloatAdaptor<&Model::setParamTrebleF> trebleFreq_;
  FloatAdaptor<&Model::setParamBrightF> bright_;
  LampAdaptor<&Model::displayDriveLamp> lamp_;
};

class DistortionAU : public DrivePedalAU<DistortionAU, VL::DSP::Distortion> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamTone> tone_;
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamDrive> drive_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamTreble> treble_;
};

class ZuroruZeduzaAU : public DrivePedalAU<ZuroruZeduzaAU, VL::DSP::JackHammer> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamGain> gain_;
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamContour> contour_;
  FloatAdaptor<&Model::setParamFrequency> frequency_;
  BoolAdaptor<&Model::setParamMode> mode_;
};

class ZeRavuAU : public DrivePedalAU<ZeRavuAU, VL::DSP::Zone> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamMidFreq> midFreq_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamDistortion> distortion_;
  FloatAdaptor<&Model::setParamPreBass> preBass_;
  FloatAdaptor<&Model::setParamPreMidQ> preMidQ_;
  FloatAdaptor<&Model::setParamPreMidFreq> preMidFreq_;
  FloatAdaptor<&Model::setParamPreTreble> preTreble_;
};

// The component halves: the type, its registry name and its views.
template <class AU, uint32_t kId, bool kBig>
class DrivePedal : public Component {
 public:
  static constexpr uint32_t kTypeId = kId;
  uint32_t typeId() const override { return kTypeId; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return kBig; }
  AU* pedalAudio() const { return static_cast<AU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override {
    (void)rack;
    return std::make_unique<AU>();
  }
};

class Scorcher : public DrivePedal<ScorcherAU, 15000, true> {
 public:
  std::string typeName() const override { return "Scorcher"; }
};
class Cat : public DrivePedal<CatAU, 42000, true> {
 public:
  std::string typeName() const override { return "Cat"; }
};
class Demon : public DrivePedal<DemonAU, 44000, true> {
 public:
  std::string typeName() const override { return "Demon"; }
};
class Distortion : public DrivePedal<DistortionAU, 17000, true> {
 public:
  std::string typeName() const override { return "Distortion"; }
};
class ZuroruZeduza : public DrivePedal<ZuroruZeduzaAU, 84000, false> {
 public:
  std::string typeName() const override { return "Zuroruzeduza"; }
};
class ZeRavu : public DrivePedal<ZeRavuAU, 46000, true> {
 public:
  std::string typeName() const override { return "ZeRavu"; }
};

}  // namespace VL::ORA::COMP
