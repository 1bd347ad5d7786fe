#pragma once

// "Bass Vuz" (type 54000): the tube bass head as a rack component. Its DSP
// object is a stereo pair of OraSVT models (dsp/models/svt.h); the
// controls reach both models through their setters, the "Stereo" switch
// ("CASSt") switches the pair between the mono sum and one model per side.
// Inserted into a rack it brings the matched cabinet (type 156000) with
// "Cab" 1 and the cabinet's factory preset "Bass Vuz" (ComponentAmp).
//
// Parameters, after "Pwr" and "CASSt": "V" Master, "G" Gain, "D" Drive,
// "B" Bass, "M" Mid, "mF" Mid Freq, "T" Treble, the switches "uL" Ultra Lo,
// "br" Bright, "uH" Ultra Hi and "gE" Graphic EQ, the nine graphic bands
// "40", "90", "180", "300", "500", "1", "2", "4", "10", "eQv" EQ Volume and
// "A4M" AQ4 Mode. Knobs are normalised 0..1 (0.5 when new), switches off
// and binary. "A4M" is not modulatable and alone carries a version (the
// one that added it); a stored state whose "parameters" hold no "A4M" was
// saved before the switch existed and loads with "AQ4 Mode" on.
//
// The graphic bands read a nominal -12.0dB to 12.0dB; the bands
// themselves reach 10.3 dB to 12.4 dB (each its own, OraSVT).
//
// Threads: as every audio half (component_audio_base.h); edits of a
// processed component take the rack's hand-off, so the models never run
// with a half-written coefficient set.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/svt.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

// The value texts of the head's own laws.
void bassVuzMasterText(float x, std::string& out, Component* owner);    // "+17.0dB" at 1, " +0.0dB" at 0.5
void bassVuzGainText(float x, std::string& out, Component* owner);      // "-15.6dB" at 0.5
void bassVuzDriveText(float x, std::string& out, Component* owner);     // "%5.1fdB" of 18 x
void bassVuzBassText(float x, std::string& out, Component* owner);      // "%5.1fdB" of 30 x - 15
void bassVuzMidText(float x, std::string& out, Component* owner);       // "-16.0dB" .. " 10.7dB"
void bassVuzMidFreqText(float x, std::string& out, Component* owner);   // " 200 Hz" .. "3200 Hz"
void bassVuzTrebleText(float x, std::string& out, Component* owner);    // "%5.1fdB" of 38 x - 19
void bassVuzBandText(float x, std::string& out, Component* owner);      // "-12.0dB" .. " 12.0dB"
void bassVuzEqVolumeText(float x, std::string& out, Component* owner);  // "-10.0dB" .. "  8.0dB"

class SVTAU : public ComponentAudioStereo<SVTAU, VL::DSP::OraSVT, 2, ComponentAudioAmpStereo<VL::DSP::OraSVT>> {
 public:
  using Model = VL::DSP::OraSVT;
  // The stamp of "A4M": the version that added it.
  static constexpr int32_t kAq4ModeVersion = 1108221114;

  // "Pwr" and "CASSt" (the bases), then the twenty-two controls.
  void initialize() override;
  // "A4M" off, as value and initial value.
  void configureParameters() override;
  // After the base: a state saved before "A4M" existed loads with it on.
  void readXml(const VL::GP::XmlNode& componentElement) override;

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptorStereo<float, Pair, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptorStereo<bool, Pair, setter>;

  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamGain> gain_;
  FloatAdaptor<&Model::setParamDrive> drive_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamMid> mid_;
  FloatAdaptor<&Model::setParamMidFreq> midFrequency_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  BoolAdaptor<&Model::setParamUltraLo> ultraLo_;
  BoolAdaptor<&Model::setParamBright> bright_;
  BoolAdaptor<&Model::setParamUltraHi> ultraHi_;
  BoolAdaptor<&Model::setParamGraphicOn> graphicOn_;
  FloatAdaptor<&Model::setParamGraphic40Hz> graphic40_;
  FloatAdaptor<&Model::setParamGraphic90Hz> graphic90_;
  FloatAdaptor<&Model::setParamGraphic180Hz> graphic180_;
  FloatAdaptor<&Model::setParamGraphic300Hz> graphic300_;
  FloatAdaptor<&Model::setParamGraphic500Hz> graphic500_;
  FloatAdaptor<&Model::setParamGraphic1kHz> graphic1k_;
  FloatAdaptor<&Model::setParamGraphic2kHz> graphic2k_;
  FloatAdaptor<&Model::setParamGraphic4kHz> graphic4k_;
  FloatAdaptor<&Model::setParamGraphic10kHz> graphic10k_;
  FloatAdaptor<&Model::setParamGraphicVolume> graphicVolume_;
  BoolAdaptor<&Model::setParamAQ4Mode> aq4Mode_;
};

class SVT : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 54000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Bass Vuz"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  SVTAU* svtAudio() const { return static_cast<SVTAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
