#include "rack/components/rurodaderi_zidaz.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void MulhollandDriveAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("D0") != nullptr) return;
  createKnobParameter(*this, drive_, "Drive", "D0", &hundredValueText);
  createKnobParameter(*this, feedback_, "Feedback", "F1", &hundredValueText);
  createKnobParameter(*this, tone_, "Tone", "T2", &hundredValueText);
  createKnobParameter(*this, mix_, "Mix", "D3", &hundredValueText);
  createSwitchParameter(*this, polarity_, "FB (-)", "F4", &onOffValueText);
  createSwitchParameter(*this, gate_, "Gate", "G5", &onOffValueText);
}

void MulhollandDriveAU::configureParameters() {
  ParameterBase* gate = findParameter("G5");
  gate->setDefaultValue(true);
  gate->setValue(true);
}

}  // namespace VL::ORA::COMP
