#include "rack/components/ravirire.h"

#include "platform/xml.h"
#include "rack/component/legacy_switch.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void BassmanAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("VB") != nullptr) return;
  createKnobParameter(*this, bright_, "Bright", "VB", &oneToTwelveValueText);
  createKnobParameter(*this, normal_, "Normal", "VN", &oneToTwelveValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &oneToTwelveValueText);
  createKnobParameter(*this, mid_, "Mid", "M", &oneToTwelveValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &oneToTwelveValueText);
  createKnobParameter(*this, presence_, "Presence", "Pr", &oneToTwelveValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Pw", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "Bi", &knobValueText);
  createSwitchParameter(*this, aq4Mode_, "AQ4 Mode", "A4M", &onOffValueText);
  ParameterBase* aq4 = findParameter("A4M");
  aq4->clearFlags(ParameterBase::kModulatable);
  aq4->setVersionCode(kAq4ModeVersion);
}

void BassmanAU::configureParameters() { findParameter("A4M")->setDefaultValue(false); }

void BassmanAU::readXml(const VL::GP::XmlNode& componentElement) {
  ComponentAudioStereo::readXml(componentElement);
  if (savedBeforeSwitch(componentElement, "A4M")) findParameter("A4M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> Bassman::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<BassmanAU>();
}

}  // namespace VL::ORA::COMP
