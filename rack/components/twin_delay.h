#pragma once

// "Twin Delay" (type 98000): the stereo delay with a time, pre-delay, level
// and feedback per side, cross feedback, width, mix, tempo sync of the
// delay times and of the pre-delays, a tap button and an input mute, on
// one DualDelay model (dsp/models/dual_delay.h).
//
// Parameters after "Pwr": "s" Sync, "p" Sync Pre, "tl"/"tr" Time L/R,
// "ll"/"lr" Level L/R, "fl"/"fr" Feedback L/R, "pl"/"pr" Predelay L/R, "c"
// X-FB (0 when new), "w" Stereo Width, "m" Mix, "tp" Tap Tempo, "mu" Mute.
// Floats are normalised 0..1 and 0.5 when new.
//
// The times, pre-delays and feedbacks read back what the model holds (a
// synced time moves with the tempo, a tap sets both times, the cross
// feedback is limited by the feedbacks), so the panel and the host see the
// model's value. Their texts are the model's helpers' note values while
// synced, else the period in ms.
//
// "tp" is a momentary button: never stored, not modulatable, no undo step;
// a stored "tp" is ignored. A tap reaches the model on whichever thread
// sets it (the host may automate it) and neither locks nor allocates.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/dual_delay.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

class DualDelayAU : public ComponentAudio<DualDelayAU, VL::DSP::DualDelay, 2> {
 public:
  using Model = VL::DSP::DualDelay;

  void initialize() override;
  // "c" (X-FB) starts at 0.
  void configureParameters() override;

  // The text of a time control ("tl", "tr", "pl", "pr") at x.
  std::string timeText(const std::string& id, float x);

 private:
  template <auto setter>
  using FloatAdaptor = EffectValueChangeAdaptor<float, Model, setter>;
  template <auto setter>
  using BoolAdaptor = EffectValueChangeAdaptor<bool, Model, setter>;
  template <auto setter, auto getter>
  using ReadBack = EffectValueChangeAdaptorDouble<float, Model, setter, getter>;

  BoolAdaptor<&Model::setParamSync> sync_;
  BoolAdaptor<&Model::setParamPreSync> preSync_;
  ReadBack<&Model::setParamTimeLeft, &Model::getParamTimeLeft> timeLeft_;
  ReadBack<&Model::setParamTimeRight, &Model::getParamTimeRight> timeRight_;
  FloatAdaptor<&Model::setParamLevelLeft> levelLeft_;
  FloatAdaptor<&Model::setParamLevelRight> levelRight_;
  ReadBack<&Model::setParamFeedbackLeft, &Model::getParamFeedbackLeft> feedbackLeft_;
  ReadBack<&Model::setParamFeedbackRight, &Model::getParamFeedbackRight> feedbackRight_;
  ReadBack<&Model::setParamPreDelayLeft, &Model::getParamPreDelayLeft> preDelayLeft_;
  ReadBack<&Model::setParamPreDelayRight, &Model::getParamPreDelayRight> preDelayRight_;
  ReadBack<&Model::setParamCrossFeedback, &Model::getParamCrossFeedback> crossFeedback_;
  FloatAdaptor<&Model::setParamWidth> width_;
  FloatAdaptor<&Model::setParamMix> mix_;
  BoolAdaptor<&Model::onTap> tap_;
  BoolAdaptor<&Model::setParamInputMute> mute_;
};

class DualDelay : public Component {
 public:
  static constexpr uint32_t kTypeId = 98000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Twin Delay"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  DualDelayAU* dualDelayAudio() const { return static_cast<DualDelayAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

// The flags of the tap buttons: a momentary, automatable, controllable
// switch that is never stored, modulated or undone.
constexpr uint32_t kTapParameterFlags =
    ParameterBase::kBinary | ParameterBase::kMomentary | ParameterBase::kAutomatable | ParameterBase::kControllable;

}  // namespace VL::ORA::COMP
