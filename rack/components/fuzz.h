#pragma once

// "Fuzz" (type 41000, in "Distortion"): the single-ended fuzz pedal, a
// stereo pair of VL::DSP::FuzzAce on the drive pedals' audio half
// (drive_pedals.h) with the "Stereo" switch ("CASSt") and a drive lamp
// ("L": the mean of both models while the pair runs in stereo, else the
// first model's; never stored, never automated).
//
// Parameters after "Pwr" and "CASSt": "V" Volume, "F" Fuzz, "B" Bass,
// "T" Treble (ten-scale knobs, 0.5 when new), "L" Lamp (on/off). Every
// parameter carries the version code 411161018.

#include "dsp/models/fuzz_ace.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class FuzzAceAU : public DrivePedalAU<FuzzAceAU, VL::DSP::FuzzAce> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamFuzz> fuzz_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamTreble> treble_;
  LampAdaptor<&Model::displayDriveLamp> lamp_;
};

class FuzzAce : public DrivePedal<FuzzAceAU, 41000, true> {
 public:
  std::string typeName() const override { return "Fuzz"; }
};

}  // namespace VL::ORA::COMP
