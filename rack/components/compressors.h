#pragma once

// The compressors, all in "Dynamics", each with the rack's side-chain input
// (F = 1: the process callback gets main left, main right, side-chain left,
// side-chain right; the model writes the main pair):
//   "Stomp Compressor" (48000) VL::DSP::CompressorPedal
//   "Tube Compressor"  (24000) VL::DSP::TubeCompressor
//   "Fast Comp"        (131000) VL::DSP::FBCompLite
//
// Parameter lists after "Pwr":
//   Stomp Compressor  "V" Output, "S" Sustain, "A" Attack, "R" Release,
//                     "T" Threshold, "C" Sidechain; every parameter, "Pwr"
//                     included, carries the version code 1102081608
//   Tube Compressor   "Drv" Saturation, "In" Input, "Th" Threshold,
//                     "Rt" Ratio, "Kn" Knee, "Dyn" Dynamic, "Att" Attack,
//                     "Rl" Release, "Out" Output, "mtr" Meter, "S"
//                     Sidechain (a new one starts at Threshold 0.75, Ratio
//                     0.675, Knee 0.25, Dynamic 0.25, Attack 0, Release 0.33)
//   Fast Comp         "I0" Input, "O1" Makeup, "A2" Attack, "S5" Sidechain,
//                     "G6" GainMeter
// Knobs are 0..1 (0.5 when new), switches off. The meters are read-outs of
// the models: never stored, never automated. "Sidechain" is a plain switch
// on the Tube Compressor and the Fast Comp (no `binary`).
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <string>

#include "dsp/models/compressor_pedal.h"
#include "dsp/models/fb_comp_lite.h"
#include "dsp/models/tube_compressor.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// The value texts (x the normalised value).
void stompOutputText(float x, std::string& out, Component* owner);     // "%+5.1fdB" of 20 log10(2 x), "-Inf dB"
void stompAttackText(float x, std::string& out, Component* owner);     // "%5.1fms": 1.5 ms .. 100 ms
void stompReleaseText(float x, std::string& out, Component* owner);    // "%5.2fs": 0.10 s .. 20 s
void tubeDecibelText(float x, std::string& out, Component* owner);     // "%2.0f dB" of 96 x - 48
void tubeSaturationText(float x, std::string& out, Component* owner);  // "%2.0f dB" of 120 x - 60
void tubeThresholdText(float x, std::string& out, Component* owner);   // "%2.0f dB" of 60 x - 60
void tubeRatioText(float x, std::string& out, Component* owner);       // "%.1f : 1" of 1 / (1 - x), "inf : 1"
void tubeDynamicText(float x, std::string& out, Component* owner);     // "%1.0f" of 6 x
void fastInputText(float x, std::string& out, Component* owner);       // "%5.1fdB" of 40 x
void fastMakeupText(float x, std::string& out, Component* owner);      // "%5.1fdB", -24 dB .. +6 dB

// A meter row: a float read-out (modulatable, controllable, undoable; not
// stored, not automatable).
Parameter<float>* createMeterParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                       const char* id, ValueTextFunction valueText);

class CompPedalAU : public ComponentAudio<CompPedalAU, VL::DSP::CompressorPedal, 2, ComponentAudioBase, 1> {
 public:
  using Model = VL::DSP::CompressorPedal;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamVolume> volume_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamSustain> sustain_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamAttack> attack_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamRelease> release_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamThreshold> threshold_;
  EffectValueChangeAdaptor<bool, Model, &Model::setParamSideChain> sideChain_;
};

class CompPedal : public DrivePedal<CompPedalAU, 48000, true> {
 public:
  std::string typeName() const override { return "Stomp Compressor"; }
};

class TubeCompressorAU : public ComponentAudio<TubeCompressorAU, VL::DSP::TubeCompressor, 2, ComponentAudioBase, 1> {
 public:
  using Model = VL::DSP::TubeCompressor;
  void initialize() override;
  void configureParameters() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setDrive> drive_;
  EffectValueChangeAdaptor<float, Model, &Model::setInputGain> input_;
  EffectValueChangeAdaptor<float, Model, &Model::setThreshold> threshold_;
  EffectValueChangeAdaptor<float, Model, &Model::setRatio> ratio_;
  EffectValueChangeAdaptor<float, Model, &Model::setKnee> knee_;
  EffectValueChangeAdaptor<float, Model, &Model::setDynamic> dynamic_;
  EffectValueChangeAdaptor<float, Model, &Model::setAttack> attack_;
  EffectValueChangeAdaptor<float, Model, &Model::setRelease> release_;
  EffectValueChangeAdaptor<float, Model, &Model::setOutputGain> output_;
  EffectGetValueAdaptor<float, Model, &Model::getGainLevel> meter_;
  EffectValueChangeAdaptor<bool, Model, &Model::setSideChain> sideChain_;
};

class TubeCompressor : public DrivePedal<TubeCompressorAU, 24000, true> {
 public:
  std::string typeName() const override { return "Tube Compressor"; }
};

class FBCompLiteAU : public ComponentAudio<FBCompLiteAU, VL::DSP::FBCompLite, 2, ComponentAudioBase, 1> {
 public:
  using Model = VL::DSP::FBCompLite;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamInGain> input_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamOutGain> makeup_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamAttack> attack_;
  EffectValueChangeAdaptor<bool, Model, &Model::setParamSideChain> sideChain_;
  EffectGetValueAdaptor<float, Model, &Model::getGainMeter> meter_;
};

class FBCompLite : public DrivePedal<FBCompLiteAU, 131000, true> {
 public:
  std::string typeName() const override { return "Fast Comp"; }
};

}  // namespace VL::ORA::COMP
