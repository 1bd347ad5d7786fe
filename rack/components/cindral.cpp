#include "rack/components/cindral.h"

#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/tables/parameter_tables.h"

namespace VL::ORA::COMP {

RectifierSignatureAU::RectifierSignatureAU() { mode_.hi = 3.0f; }

void RectifierSignatureAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Mast") != nullptr) return;
  createKnobParameter(*this, master_, "Master", "Mast", &knobElevenValueText);
  createKnobParameter(*this, gain_, "Gain", "Gn", &knobElevenValueText);
  createKnobParameter(*this, bass_, "Bass", "Bs", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "Mid", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "Trb", &knobValueText);
  createKnobParameter(*this, presence_, "Presence", "Prs", &knobValueText);
  createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  Parameter<int32_t>* mode = createIntParameter(*this, &mode_, "Mode", "M", &intRangeValueText<0, 3>, true, false);
  mode->addFlags(ParameterBase::kDefaultFlags);
  mode->setStepCount(4);
  createKnobParameter(*this, bias_, "Bias", "Bias", &knobValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Hz", &mainsFrequencyValueText);
}

void RectifierSignatureAU::configureParameters() {
  setInitialValue(*this, "M", 0);
  setInitialValue(*this, "Hz", true);
}

std::unique_ptr<ComponentAudioBase> RectifierSignature::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<RectifierSignatureAU>();
}

}  // namespace VL::ORA::COMP
