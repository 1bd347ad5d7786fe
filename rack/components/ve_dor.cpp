#include "rack/components/ve_dor.h"

#include <fmt/format.h>

#include "platform/xml.h"
#include "rack/component/legacy_switch.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void tremoloSpeedValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f} Hz", n * 5.0f + 2.0f);
}

void AC30AU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Vol") != nullptr) return;
  createKnobParameter(*this, normalVolume_, "N Volume", "Vol", &knobValueText);
  createKnobParameter(*this, brilliantVolume_, "B Volume", "Br", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "Tb", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "Bs", &knobValueText);
  createKnobParameter(*this, toneCut_, "Tone Cut", "Tc", &knobValueText);
  createKnobParameter(*this, tremoloSpeed_, "Speed", "TSp", &tremoloSpeedValueText);
  createKnobParameter(*this, tremoloDepth_, "Depth", "TDt", &knobValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Hz", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "Vr", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "Bia", &knobValueText);
  Parameter<bool>* aq5 = createSwitchParameter(*this, aq5Mode_, "AQ5 Mode", "A5M", &onOffValueText);
  aq5->clearFlags(ParameterBase::kModulatable);
  aq5->setVersionCode(kAq5ModeVersion);
}

void AC30AU::configureParameters() {
  findParameter("A5M")->setDefaultValue(false);
  findParameter("Vol")->setDefaultValue(0.0f);
  findParameter("Tc")->setDefaultValue(0.0f);
  findParameter("TDt")->setDefaultValue(0.0f);
}

void AC30AU::readXml(const VL::GP::XmlNode& componentElement) {
  ComponentAudioStereo::readXml(componentElement);
  if (savedBeforeSwitch(componentElement, "A5M")) findParameter("A5M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> AC30::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<AC30AU>();
}

}  // namespace VL::ORA::COMP
