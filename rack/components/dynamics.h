#pragma once

// The dynamics components that run one model on the channel pair in place,
// all in "Dynamics":
//   "Noise Gate"       (19000) VL::DSP::NoiseGate with threshold learning
//   "Noise Reduction"  (67000) VL::DSP::NoiseReduction with threshold
//                              learning and a hiss filter
//   "Limiter"          (18000) VL::DSP::OraLimiter
//   "Volume Pedal"     (14000) VL::DSP::SmoothVolume
//
// Parameter lists after "Pwr" (knobs 0..1, 0.5 when new; switches off):
//   Noise Gate       "T" Threshold, "H" Hold, "A" Attack, "R" Release,
//                    "L" Learn, "G" Gate (lamp)
//   Noise Reduction  "T" Threshold, "H" De-Hiss, "R" Release, "L" Learn,
//                    "G" Gate (lamp); every parameter, "Pwr" included,
//                    carries the version code 510051016
//   Limiter          "Lm" Limit, "R" Release, "H" Hold, "L" Lamp, "V" Input
//   Volume Pedal     "Pd" Gain, "Vol" Volume, "Min" Min, "Mid" Half
//
// Learning. "Learn" on starts half a second of learning (on again restarts
// it; off does nothing) and reads back whether the model still learns, so
// it falls back to off by itself. "Threshold" reads back the model's value:
// a learnt threshold shows, and is saved, with no editor open. "Learn" and
// the lamps are never stored; the lamps are never automated and read 0
// while the component is off.
//
// The noise reduction's threshold scale changed from -60 .. +10 dB to
// -80 .. +10 dB: a stored threshold without its "threshold-stream-converter"
// element (or chunk block) is converted, (7 v + 2) / 9; each read decides
// from its own stored form.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <string>

#include "dsp/models/noise_gate.h"
#include "dsp/models/noise_reduction.h"
#include "dsp/models/ora_limiter.h"
#include "dsp/models/smooth_volume.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/versioned_stream_converter.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// The value texts of the three (x the normalised value).
void noiseGateThresholdText(float x, std::string& out, Component* owner);  // "%+5.1fdB" of 60 x - 63
void noiseGateHoldText(float x, std::string& out, Component* owner);       // "%.2g s", 0.1 s .. 30 s
void noiseGateAttackText(float x, std::string& out, Component* owner);     // "%5.1fms", 0.1 ms .. 1000 ms
void noiseGateReleaseText(float x, std::string& out, Component* owner);    // "%.2g s", 0.001 s .. 10 s
void reductionThresholdText(float x, std::string& out, Component* owner);  // "%+5.1fdB" of 90 x - 80
void reductionReleaseText(float x, std::string& out, Component* owner);    // "%4.0fms", 201 ms .. 3185 ms
void limiterLimitText(float x, std::string& out, Component* owner);        // "%+5.1fdB" of 80 x - 40
void limiterReleaseText(float x, std::string& out, Component* owner);      // "%.2g s", 0.1 s .. 10 s
void limiterInputText(float x, std::string& out, Component* owner);        // "%+5.1fdB" of 40 x - 20
void volumePedalMinText(float x, std::string& out, Component* owner);      // "%+5.1fdB" of 80 x - 80

// A learn row: a switch that is never stored (binary, meta parameter,
// automatable, controllable).
Parameter<bool>* createLearnParameter(ComponentAudioBase& audio, ValueAdaptor<bool>& adaptor, const char* id);

// --- Noise Gate -------------------------------------------------------------------------

// The gate with the component's threshold, learn and lamp operations.
class alignas(64) NoiseGateAudioData : public VL::DSP::NoiseGate {
 public:
  using CopiedAsImage = NoiseGateAudioData;
  void setThreshold(float x) noexcept { setThresholdLevel(x); }
  // The value the threshold setter maps to the power threshold: the last
  // one set, or the one a learn ended with (within 0..1).
  float getThreshold() const noexcept { return getThresholdValue(); }
  void learnThreshold(bool on) noexcept {
    if (on) startLearning();
  }
  bool getLearnButtonState() const noexcept { return isLearning(); }
};

class NoiseGateAU : public ComponentAudio<NoiseGateAU, NoiseGateAudioData, 2, ComponentAudioBase, 0> {
 public:
  using Model = NoiseGateAudioData;
  void initialize() override;
  static void rampBlock(Model& gate) noexcept { gate.advanceHold(); }

 private:
  EffectValueChangeAdaptorDouble<float, Model, &Model::setThreshold, &Model::getThreshold, LinearValueConverter<float>>
      threshold_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamHold> hold_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamAttack> attack_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamRelease> release_;
  EffectValueChangeAdaptorDouble<bool, Model, &Model::learnThreshold, &Model::getLearnButtonState> learn_;
  EffectGetValueAdaptor<float, Model, &Model::displayGateLamp> lamp_;
};

class NoiseGate : public DrivePedal<NoiseGateAU, 19000, false> {
 public:
  std::string typeName() const override { return "Noise Gate"; }
};

// --- Noise Reduction --------------------------------------------------------------------

// Thresholds stored on the old scale (-60 .. +10 dB over 0..1) are moved to
// the same level on the new one (-80 .. +10 dB): (7 v + 2) / 9. Version 1 is
// the old scale (a stored form without the element or block); any other
// version is taken as it is.
class ThresholdStreamConverter : public VersionedStreamConverter<float> {
 public:
  ThresholdStreamConverter() : VersionedStreamConverter<float>("threshold-stream-converter", 2, true) {}
  float fromStored(const float& v) const override { return version() == 1 ? 0.7777778f * v + 0.22222222f : v; }
};

class alignas(64) NoiseReductionAudioData : public VL::DSP::NoiseReduction {
 public:
  using CopiedAsImage = NoiseReductionAudioData;
  void learnThreshold(bool on) noexcept {
    if (on) startLearning();
  }
  bool getLearnButtonState() const noexcept { return isLearning(); }
  // How far the expander reduces (1 - its gain); 0 while off.
  float gateLamp() const noexcept { return isProcessing() ? getGain() : 0.0f; }
};

class NoiseReductionAU : public ComponentAudio<NoiseReductionAU, NoiseReductionAudioData, 2, ComponentAudioBase, 0> {
 public:
  using Model = NoiseReductionAudioData;
  void initialize() override;
  static void rampBlock(Model& reduction) noexcept { reduction.advanceLearnCountdown(); }

 private:
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamThreshold, &Model::thresholdValue,
                                 LinearValueConverter<float>>
      threshold_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamHissFilter> hiss_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamRelease> release_;
  EffectValueChangeAdaptorDouble<bool, Model, &Model::learnThreshold, &Model::getLearnButtonState> learn_;
  EffectGetValueAdaptor<float, Model, &Model::gateLamp> lamp_;
};

class NoiseReduction : public DrivePedal<NoiseReductionAU, 67000, true> {
 public:
  std::string typeName() const override { return "Noise Reduction"; }
};

// --- Limiter ----------------------------------------------------------------------------

class LimiterAU : public ComponentAudio<LimiterAU, VL::DSP::OraLimiter, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::OraLimiter;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamLimit> limit_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamRelease> release_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamHold> hold_;
  EffectGetValueAdaptor<float, Model, &Model::displayLimitingLamp> lamp_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamVolume> input_;
};

class Limiter : public DrivePedal<LimiterAU, 18000, false> {
 public:
  std::string typeName() const override { return "Limiter"; }
};

// --- Volume Pedal -----------------------------------------------------------------------

class VolumePedalAU : public ComponentAudio<VolumePedalAU, VL::DSP::SmoothVolume, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::SmoothVolume;
  void initialize() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamPedal> pedal_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamVolume> volume_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamMin> minimum_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamMid> half_;
};

class VolumePedal : public DrivePedal<VolumePedalAU, 14000, true> {
 public:
  std::string typeName() const override { return "Volume Pedal"; }
};

}  // namespace VL::ORA::COMP
