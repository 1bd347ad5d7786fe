#include "rack/components/plex.h"

#include "platform/xml.h"
#include "rack/component/legacy_switch.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void PlexiAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V1") != nullptr) return;
  createKnobParameter(*this, volume1_, "Volume I", "V1", &knobValueText);
  createKnobParameter(*this, volume2_, "Volume II", "V2", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createKnobParameter(*this, presence_, "Presence", "Pr", &knobValueText);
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

void PlexiAU::configureParameters() { findParameter("A4M")->setDefaultValue(false); }

void PlexiAU::readXml(const VL::GP::XmlNode& componentElement) {
  ComponentAudioStereo::readXml(componentElement);
  if (savedBeforeSwitch(componentElement, "A4M")) findParameter("A4M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> Plexi::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<PlexiAU>();
}

}  // namespace VL::ORA::COMP
