#include "rack/components/talk_wah.h"

#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

void TalkWahAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("M") != nullptr) return;
  createKnobParameter(*this, mouth_, "Wah", "M", &percentValueText);
  createKnobParameter(*this, size_, "Size", "S", &knobValueText);
  createKnobParameter(*this, level_, "Output", "L", &knobValueText);
  // The switch reads like the knobs beside it: "0.00" off, "10.00" on.
  createSwitchParameter(*this, bright_, "Bright", "B", &knobValueText);
}

}  // namespace VL::ORA::COMP
