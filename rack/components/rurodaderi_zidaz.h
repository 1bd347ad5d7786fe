#pragma once

// "Rurodaderi Zidaz" (type 111000, in "Distortion"): the feedback drive,
// VL::DSP::MulhollandDrive processed in place on the channel pair.
// Parameters after "Pwr": "D0" Drive, "F1" Feedback, "T2" Tone, "D3" Mix
// (0.5 when new, shown as "%3.0f" of 100 x: "  0", " 50", "100"), "F4"
// "FB (-)" (switch, off) and "G5" Gate (switch, on in a new component; a
// stored state keeps its own). No version code.
//
// Switching the power off fades the mix out over 50 ms while the model
// keeps running; its per-block step turns it off when the fade has landed.

#include <string>

#include "dsp/models/mulholland_drive.h"
#include "rack/component/component_audio.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class MulhollandDriveAU : public ComponentAudio<MulhollandDriveAU, VL::DSP::MulhollandDrive, 2, ComponentAudioBase, 0> {
 public:
  using Model = VL::DSP::MulhollandDrive;
  void initialize() override;
  // A new component starts with its gate on.
  void configureParameters() override;

 private:
  EffectValueChangeAdaptor<float, Model, &Model::setParamDrive> drive_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamFeedback> feedback_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamTone> tone_;
  EffectValueChangeAdaptor<float, Model, &Model::setParamDW> mix_;
  EffectValueChangeAdaptor<bool, Model, &Model::setParamFB> polarity_;
  EffectValueChangeAdaptor<bool, Model, &Model::setParamGate> gate_;
};

class MulhollandDrive : public DrivePedal<MulhollandDriveAU, 111000, false> {
 public:
  std::string typeName() const override { return "Rurodaderi Zidaz"; }
};

}  // namespace VL::ORA::COMP
