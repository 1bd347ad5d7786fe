#pragma once

// "Vov Ozer" (type 43000, in "Distortion"): the two-transistor fuzz, a
// stereo pair of VL::DSP::BigFuzzPsi on the drive pedals' audio half
// (drive_pedals.h) with the "Stereo" switch ("CASSt") and a lamp ("L": the
// mean of both models while the pair runs in stereo, else the first
// model's; never stored, never automated).
//
// Parameters after "Pwr" and "CASSt": "V" Volume, "S" Sustain, "T" Tone,
// "L" Lamp (on/off), "B" Bass, "R" Treble (ten-scale knobs, 0.5 when
// new). Every parameter carries the version code 411161021.

#include "dsp/models/big_fuzz_psi.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

class BigFuzzPsiAU : public DrivePedalAU<BigFuzzPsiAU, VL::DSP::BigFuzzPsi> {
 public:
  void initialize() override;

 private:
  FloatAdaptor<&Model::setParamVolume> volume_;
  FloatAdaptor<&Model::setParamSustain> sustain_;
  FloatAdaptor<&Model::setParamTone> tone_;
  LampAdaptor<&Model::getLamp> lamp_;
  FloatAdaptor<&Model::setParamBass> bass_;
  FloatAdaptor<&Model::setParamTreble> treble_;
};

class BigFuzzPsi : public DrivePedal<BigFuzzPsiAU, 43000, true> {
 public:
  std::string typeName() const override { return "Vov Ozer"; }
};

}  // namespace VL::ORA::COMP
