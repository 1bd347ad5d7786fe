#pragma once

// "Quad Delay" (type 23000): a four-tap delay with diffusion, feedback, a
// modulation of the taps, treble and bass filters in the delay path, an
// inverted-feedback switch, an input mute, tap tempo and two sync switches
// ("Sync" puts the time on note values of the host tempo, "Sync Delays"
// locks the four tap LFOs together), on one QuadDelay model
// (dsp/models/quad_delay.h).
//
// Parameters after "Pwr": "TS" Sync, "DS" Sync Delays, "T" Time, "W" Mix,
// "F" Feedback, "D" Diffusion, "Inv" Invert, "HP" Treble, "LP" Bass, "MRt"
// Rate, "MDt" Depth, "TTap" Tap Tempo, "iM" Mute (version 503021649).
// Floats are normalised 0..1, 0.5 when new except "F", "D" and "MDt" (0).
//
// "T" reads back the model's time (taps and the tempo move it). After a
// state chunk is read and after every rebuild of the processing lists the
// binding re-applies "T" as it stands (syncToTempo): with "Sync" off the
// time stays as the user set it, with "Sync" on it sits on the note value
// of the control at the current tempo.
//
// "TTap" is a momentary button: never stored, not modulatable, no undo.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/quad_delay.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

class TonarxDelayAU : public ComponentAudio<TonarxDelayAU, VL::DSP::QuadDelay, 2> {
 public:
  using Model = VL::DSP::QuadDelay;
  static constexpr int32_t kMuteVersion = 503021649;

  void initialize() override;
  // "F", "D" and "MDt" start at 0.
  void configureParameters() override;
  void syncToTempo() override;

  // The "Time" text at x: the note value while synced, else "%4.0f ms".
  std::string timeText(float x);

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;

  BoolAdaptor<&Model::setParamTempoSync> tempoSync_;
  BoolAdaptor<&Model::setParamDelaySync> delaySync_;
  EffectValueChangeAdaptorDouble<float, Model, &Model::setParamDelayTime, &Model::getParamDelayTime> time_;
  FloatAdaptor<&Model::setParamWet> mix_;
  FloatAdaptor<&Model::setParamFeedback> feedback_;
  FloatAdaptor<&Model::setParamDiffusion> diffusion_;
  BoolAdaptor<&Model::setParamInvert> invert_;
  FloatAdaptor<&Model::setParamLpf> treble_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamModRate> rate_;
  FloatAdaptor<&Model::setParamModDepth> depth_;
  BoolAdaptor<&Model::onTap> tap_;
  BoolAdaptor<&Model::setParamInputMute> mute_;
};

class TonarxDelay : public Component {
 public:
  static constexpr uint32_t kTypeId = 23000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Quad Delay"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  TonarxDelayAU* quadDelayAudio() const { return static_cast<TonarxDelayAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
