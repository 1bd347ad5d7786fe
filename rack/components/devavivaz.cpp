#include "rack/components/devavivaz.h"

#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/tables/parameter_tables.h"

namespace VL::ORA::COMP {

RectifierAU::RectifierAU() { mode_.hi = 3.0f; }

void RectifierAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Mast") != nullptr) return;
  createKnobParameter(*this, master_, "Master", "Mast", &knobElevenValueText);
  Parameter<float>* gain = createKnobParameter(*this, gain_, "Gain", "Gn", &knobElevenValueText);
  gain->setStreamConverter(new RectifierGainStreamConverter(), true);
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
  setLegacyParameterIds(&devavivazLegacyIds());
}

void RectifierAU::configureParameters() {
  setInitialValue(*this, "M", 0);
  setInitialValue(*this, "Hz", true);
}

std::unique_ptr<ComponentAudioBase> Rectifier::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<RectifierAU>();
}

}  // namespace VL::ORA::COMP
