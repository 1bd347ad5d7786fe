#include "rack/components/vov_ozer.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void BigFuzzPsiAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, sustain_, "Sustain", "S", &knobValueText);
  createKnobParameter(*this, tone_, "Tone", "T", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "R", &knobValueText);
  setParameterVersion(4, 11, 16, 10, 21);
}

}  // namespace VL::ORA::COMP
