#include "rack/components/rezu_800.h"

#include "platform/xml.h"
#include "rack/component/legacy_switch.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void Lead800AU::initialize() {
  // "Boost" keeps the standard flags without `binary`.
  if (!createLeadRows("Boost", false)) return;
  createSwitchParameter(*this, aq4Mode_, "AQ4 Mode", "A4M", &onOffValueText);
  ParameterBase* aq4 = findParameter("A4M");
  aq4->clearFlags(ParameterBase::kModulatable);
  aq4->setVersionCode(kAq4ModeVersion);
}

void Lead800AU::configureParameters() { findParameter("A4M")->setDefaultValue(false); }

void Lead800AU::readXml(const VL::GP::XmlNode& componentElement) {
  LeadHeadAU::readXml(componentElement);
  if (savedBeforeSwitch(componentElement, "A4M")) findParameter("A4M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> Lead800::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<Lead800AU>();
}

}  // namespace VL::ORA::COMP
