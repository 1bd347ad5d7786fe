#include "rack/components/digital_lofi.h"

#include <fmt/format.h>

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void lofiPercentText(float n, std::string& out, Component*) { out = fmt::format("{:3.0f}", 100.0f * n); }

void LoFiHandAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("S0") != nullptr) return;
  createKnobParameter(*this, sRate_, "S-Rate", "S0", &lofiPercentText);
  createKnobParameter(*this, smooth_, "Smooth", "S1", &lofiPercentText);
  createKnobParameter(*this, crush_, "Crush", "B2", &lofiPercentText);
  createKnobParameter(*this, mix_, "Mix", "D3", &lofiPercentText);
  createSwitchParameter(*this, spread_, "Spread", "S4", &onOffValueText);
}

}  // namespace VL::ORA::COMP
