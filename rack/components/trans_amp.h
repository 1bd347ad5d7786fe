#pragma once

// "TransAmp" (type 45000, in "Distortion"): the amp-simulator pedal, a
// stereo pair of VL::DSP::SansAmp on the drive pedals' audio half
// (drive_pedals.h) with the "Stereo" switch ("CASSt") and a drive lamp
// ("L": the mean of both models while the pair runs in stereo, else the
// first model's; never stored, never automated).
//
// Parameters after "Pwr" and "CASSt": "V" Volume, "T" Treble, "B" Bass,
// "D" Drive (ten-scale knobs), "L" Lamp (on/off), "A" Amp (the voicing
// blend, "100% Tweed   0% Brit" .. "  0% Brit 100% Calif"), "C" Clean
// (switch, off), "CM" Cab & Mic (switch, on in a new component), "MP" Mic
// Pos ("%4.1f %%"), "H" Hot (ten-scale knob); knobs 0.5 when new. Every
// parameter carries the version code 411291124.

#include <string>

#include "dsp/models/sans_amp.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

// The Amp knob's voicing text: with y = 2 x, "%3.0f%% Tweed %3.0f%% Brit"
// of (1 - y) 100 and y 100 below 1, else "%3.0f%% Brit %3.0f%% Calif" of
// (2 - y) 100 and (y - 1) 100.
void transAmpVoicingText(float normalizedValue, std::string& out, Component* owner);

class SansAmpAU : public DrivePedalAU<SansAmpAU, VL::DSP::SansAmp> {
 public:
  void initialize() override;
  // A new component starts with "Cab & Mic" on.
  void configureParameters() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamDrive> drive_;
  LampAdaptor<&Model::displayDriveLamp> lamp_;
  FloatAdaptor<&Model::setParamAmp> amp_;
  BoolAdaptor<&Model::setParamCleanOn> clean_;
  BoolAdaptor<&Model::setParamCabOn> cab_;
  FloatAdaptor<&Model::setParamMicPos> micPos_;
  FloatAdaptor<&Model::setParamHot> hot_;
};

class SansAmp : public DrivePedal<SansAmpAU, 45000, true> {
 public:
  std::string typeName() const override { return "TransAmp"; }
};

}  // namespace VL::ORA::COMP
