#include "rack/components/treble_booster.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void TrebleBoosterAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Bs") != nullptr) return;
  createKnobParameter(*this, boost_, "Boost", "Bs", &knobValueText);
  createKnobParameter(*this, bright_, "Bright", "Br", &knobValueText);
}

}  // namespace VL::ORA::COMP
