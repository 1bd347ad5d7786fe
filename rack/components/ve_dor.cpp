#include "rack/components/ve_dor.h"

#include <fmt/format.h>

#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void knobValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f}", n * 10.0f);
}

void tremoloSpeedValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f} Hz", n * 5.0f + 2.0f);
}

void variacValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:3.0f} VAC", n * 220.0f);
}

void mainsFrequencyValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = n >= 0.5f ? "60 Hz" : "50 Hz";
}

namespace {

constexpr uint32_t kControlFlags = ParameterBase::kStored | ParameterBase::kDefaultFlags;

Parameter<float>* addKnob(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name, const char* id,
                          ValueTextFunction text) {
  Parameter<float>* p = createFloatParameter(audio, &adaptor, name, id, text, true, false);
  p->setFlags(kControlFlags);
  p->setDefaultValue(0.5f);
  return p;
}

Parameter<bool>* addSwitch(ComponentAudioBase& audio, ValueAdaptor<bool>& adaptor, const char* name, const char* id,
                           ValueTextFunction text) {
  Parameter<bool>* p = createBoolParameter(audio, &adaptor, name, id, text, true, false);
  p->setFlags(kControlFlags | ParameterBase::kBinary);
  p->setDefaultValue(false);
  return p;
}

}  // namespace

void AC30AU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Vol") != nullptr) return;
  addKnob(*this, normalVolume_, "N Volume", "Vol", &knobValueText);
  addKnob(*this, brilliantVolume_, "B Volume", "Br", &knobValueText);
  addKnob(*this, treble_, "Treble", "Tb", &knobValueText);
  addKnob(*this, bass_, "Bass", "Bs", &knobValueText);
  addKnob(*this, toneCut_, "Tone Cut", "Tc", &knobValueText);
  addKnob(*this, tremoloSpeed_, "Speed", "TSp", &tremoloSpeedValueText);
  addKnob(*this, tremoloDepth_, "Depth", "TDt", &knobValueText);
  addSwitch(*this, mainsFrequency_, "Power", "Hz", &mainsFrequencyValueText);
  addKnob(*this, variac_, "VAC", "Vr", &variacValueText);
  addKnob(*this, sag_, "Sag", "Sg", &knobValueText);
  addKnob(*this, response_, "Response", "Rsp", &knobValueText);
  addKnob(*this, bias_, "Bias", "Bia", &knobValueText);
  Parameter<bool>* aq5 = addSwitch(*this, aq5Mode_, "AQ5 Mode", "A5M", &onOffValueText);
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
  VL::GP::XmlNode audio;
  VL::GP::XmlNode parameters;
  if (!findXmlChildByName("component-audio", componentElement, audio) ||
      !findXmlChildByName("parameters", audio, parameters))
    return;
  VL::GP::XmlNode entry = parameters;
  if (entry.firstChildElement()) {
    do {
      std::string id;
      if (entry.hasName("parameter") && entry.getAttribute("id", id) && id == "A5M") return;
    } while (entry.nextSiblingElement());
  }
  findParameter("A5M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> AC30::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<AC30AU>();
}

}  // namespace VL::ORA::COMP
