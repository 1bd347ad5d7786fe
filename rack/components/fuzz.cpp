#include "rack/components/fuzz.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void FuzzAceAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, fuzz_, "Fuzz", "F", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  setParameterVersion(4, 11, 16, 10, 18);
}

}  // namespace VL::ORA::COMP
