#include "rack/components/digital_lofi.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void LoFiHandAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("S0") != nullptr) return;
  createKnobParameter(*this, sRate_, "S-Rate", "S0", &hundredValueText);
  createKnobParameter(*this, smooth_, "Smooth", "S1", &hundredValueText);
  createKnobParameter(*this, crush_, "Crush", "B2", &hundredValueText);
  createKnobParameter(*this, mix_, "Mix", "D3", &hundredValueText);
  createSwitchParameter(*this, spread_, "Spread", "S4", &onOffValueText);
}

}  // namespace VL::ORA::COMP
