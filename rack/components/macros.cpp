#include "rack/components/macros.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/xml.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

void knobText(float value, std::string& out, Component*) {
  char text[32];
  std::snprintf(text, sizeof text, "%1.2f", double(value));
  out = text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Audio half

void MacrosAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("MCR1") != nullptr) return;
  // The host's indices 0-15 are the knobs; the switch stays out of them.
  if (ParameterBase* power = powerParameter()) power->clearFlags(ParameterBase::kAutomatable);
  for (int32_t i = 0; i < kMacroCount; ++i) {
    const std::string number = std::to_string(i + 1);
    Parameter<float>* knob =
        createFloatParameter(*this, &knobs_[i], "Control " + number, "MCR" + number, &knobText, true, false);
    knob->setDefaultValue(0.5f);
    knob->setValue(0.5f);
    knob->addFlags(ParameterBase::kAutomatable);
    knob->clearFlags(ParameterBase::kModulatable);
  }
  setNumMacroControls(kDefaultShown);
}

void MacrosAU::initializeDsp() {
  ComponentAudio::initializeDsp();
  setAutomationFlag(true);
}

void MacrosAU::setNumMacroControls(int32_t n) {
  if (n < 0) n = 0;
  if (n > kMacroCount) n = kMacroCount;
  // The assignments of the macros at and beyond the count stop acting once
  // the rack's macro controls exist.
  numMacroControls_.store(n, std::memory_order_relaxed);
}

int32_t MacrosAU::parseCount(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t digits = i;
  if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
  if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) return kDefaultShown;
  errno = 0;
  const long long value = std::strtoll(text.c_str() + i, nullptr, 10);
  if (value < 0) return 0;
  if (value > kMacroCount || errno == ERANGE) return kMacroCount;
  return int32_t(value);
}

void MacrosAU::readXml(const XmlNode& componentElement) {
  ComponentAudioBase::readXml(componentElement);
  int32_t n = kDefaultShown;
  XmlNode child;
  std::string text;
  if (findXmlChildByName("macros-audio", componentElement, child) && child.getAttribute("num-macrocontrols", text))
    n = parseCount(text);
  setNumMacroControls(n);
  setAutomationFlag(true);
}

void MacrosAU::writeXml(XmlNode& componentElement) const {
  ComponentAudioBase::writeXml(componentElement);
  XmlNode macros = componentElement.appendChildElement("macros-audio");
  if (!macros.isNull()) macros.setAttribute("num-macrocontrols", XmlValue::fromInt(numMacroControls()));
}

// ---------------------------------------------------------------------------
// Model

std::unique_ptr<ComponentAudioBase> Macros::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<MacrosAU>();
}

bool Macros::isOff() const {
  const ComponentAudioBase* half = audio();
  return half == nullptr || half->isSuspended() || !half->powerParameterOn();
}

ParameterBase* Macros::macroParameter(uint32_t index) const {
  if (audio() == nullptr || index >= uint32_t(MacrosAU::kMacroCount)) return nullptr;
  return audio()->findParameter("MCR" + std::to_string(index + 1));
}

bool Macros::hasRackMacro(uint32_t index) const {
  const ParameterBase* p = macroParameter(index);
  return p != nullptr && p->isBinary();
}

void Macros::setRackMacroMode(uint32_t index, uint32_t mode) {
  ParameterBase* p = macroParameter(index);
  if (p == nullptr) return;
  if (mode == 1) {
    p->addFlags(ParameterBase::kBinary);
    // A button starts cleanly on or off.
    p->setNormalizedValue(p->normalizedValue() >= 0.5f ? 1.0f : 0.0f);
  } else {
    p->clearFlags(ParameterBase::kBinary);
  }
}

XmlNode Macros::writeXml(XmlNode& parent) const {
  XmlNode element = Component::writeXml(parent);
  XmlNode macros = element.appendChildElement("macros");
  if (macros.isNull()) return element;
  for (uint32_t i = 0; i < uint32_t(MacrosAU::kMacroCount); ++i)
    macros.setAttribute("controllermode" + std::to_string(i), XmlValue::fromUInt(hasRackMacro(i) ? 1 : 0));
  return element;
}

void Macros::readXml(const XmlNode& element) {
  Component::readXml(element);
  XmlNode macros;
  if (!findXmlChildByName("macros", element, macros)) return;
  for (uint32_t i = 0; i < uint32_t(MacrosAU::kMacroCount); ++i) {
    std::string text;
    if (macros.getAttribute("controllermode" + std::to_string(i), text)) setRackMacroMode(i, XmlValue::toUInt(text));
  }
}

void Macros::readPresetPartXml(const XmlNode& element) {
  const bool visible = isVisible();
  const int32_t mode = viewMode();
  readXml(element);
  setVisible(visible);
  changeViewMode(mode, false);
}

}  // namespace VL::ORA::COMP
