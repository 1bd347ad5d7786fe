#pragma once

// "Talk Wah" (type 22000): the vowel wah over a stereo pair of its model
// (EffectBaseStereo<TalkWah>) with the "Stereo" switch ("CASSt"): off, one
// model filters the mean of both inputs and plays it on both sides; on,
// each side has a model of its own (a silent side stays silent). The pair
// runs the stereo frame's click-free block, so switching "Stereo" off
// crossfades the right output back to the left model's result instead of
// stepping to it.
//
// Parameters after "Pwr" and "CASSt" (no version stamps): "M" Wah (the
// mouth, "50.0 %"), "S" Size and "L" Output (knobs 0..1, 0.5 when new,
// "%2.2f" of 10 x), "B" Bright (a switch, off when new, shown as "0.00" /
// "10.00"). Every control reaches both models unchanged.
//
// Threads: as every audio half (component_audio_base.h).

#include <string>

#include "dsp/models/talk_wah.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class TalkWahAU : public DrivePedalAU<TalkWahAU, VL::DSP::TalkWah> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamMouth> mouth_;
  FloatAdaptor<&Model::setParamSize> size_;
  FloatAdaptor<&Model::setParamLevel> level_;
  BoolAdaptor<&Model::setParamTrbl> bright_;
};

class TalkWah : public DrivePedal<TalkWahAU, 22000, true> {
 public:
  std::string typeName() const override { return "Talk Wah"; }
};

}  // namespace VL::ORA::COMP
