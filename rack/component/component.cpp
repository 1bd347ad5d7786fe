#include "rack/component/component.h"

#include <sys/random.h>

#include <cstring>
#include <random>

#include "platform/xml.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

Uuid newUuid() {
  Uuid id{};
  size_t got = 0;
  while (got < id.size()) {
    const ssize_t n = getrandom(id.data() + got, id.size() - got, 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got < id.size()) {
    std::random_device device;
    for (auto& b : id) b = uint8_t(device());
  }
  id[6] = uint8_t((id[6] & 0x0F) | 0x40);
  id[8] = uint8_t((id[8] & 0x3F) | 0x80);
  return id;
}

Component::Component() : uuid_(newUuid()) {}

Component::~Component() = default;

void Component::createAudioHalf() {
  if (audio_) return;
  audio_ = createAudio();
  if (!audio_) return;
  audio_->setOwner(this);
  audio_->initialize();
  attachChild(*audio_);
}

void Component::parameterValueChanged(ParameterBase& parameter) {
  if (audio_) audio_->parameterValueSet(parameter);
}

void Component::setViewMode(int32_t mode) {
  if (mode == 4) {
    if (viewMode_ != 4) return;
    if (hasMidView()) {
      viewMode_ = storedViewMode_ = 1;
    } else if (hasBigView()) {
      viewMode_ = storedViewMode_ = 2;
    } else if (hasSmallView()) {
      viewMode_ = 0;
    }
    return;
  }
  viewMode_ = mode;
  storedViewMode_ = hasMidView() ? 1 : (hasBigView() ? 2 : 4);
}

void Component::databaseChanged() {
  if (audio_) attachChild(*audio_);
}

void Component::suspend() {
  if (audio_) audio_->setSuspended(true);
}

void Component::resume() {
  if (audio_) audio_->setSuspended(false);
}

XmlNode Component::writeXml(XmlNode& parent) const {
  XmlNode element = parent.appendChildElement("component");
  if (element.isNull()) return element;
  element.setAttribute("name", typeName());
  element.setAttribute("id", XmlValue::fromUInt(typeId()));
  element.setAttribute("uuid", XmlValue::fromBinary(uuid_.data(), uuid_.size()));
  XmlNode gui = element.appendChildElement("component-gui");
  XmlNode view = gui.appendChildElement("view");
  view.setAttribute("view-mode", XmlValue::fromInt(viewMode_));
  view.setAttribute("stored-view-mode", XmlValue::fromInt(storedViewMode_));
  view.setAttribute("visible", visible_ ? "true" : "false");
  view.setAttribute("component-template-name", templateName_);
  view.setAttribute("component-template-bank", templateBank_);
  if (audio_) audio_->writeXml(element);
  return element;
}

void Component::readXml(const XmlNode& element) {
  if (!element.hasName("component")) return;
  std::string text;
  if (adoptStoredUuid_ && element.getAttribute("uuid", text)) {
    uint8_t bytes[64] = {};
    size_t length = 0;
    if (XmlValue::toBinary(text, bytes, sizeof bytes, &length)) {
      const size_t start = text.size() == 28 ? 4 : (text.size() == 32 ? 8 : 0);
      if (length >= start + 16) std::memcpy(uuid_.data(), bytes + start, 16);
    }
  }
  XmlNode gui = element;
  if (!gui.firstChildElement()) return;
  while (!gui.hasName("component-gui"))
    if (!gui.nextSiblingElement()) return;
  XmlNode view = gui;
  if (!view.firstChildElement()) return;
  while (!view.hasName("view"))
    if (!view.nextSiblingElement()) return;
  int32_t mode = 1, stored = 1;
  if (view.getAttribute("view-mode", text)) mode = XmlValue::toInt(text);
  if (view.getAttribute("stored-view-mode", text)) stored = XmlValue::toInt(text);
  if (view.getAttribute("visible", text)) visible_ = text == "true";
  if (audio_) audio_->readXml(element);
  viewMode_ = mode == 4 ? 0 : mode;
  storedViewMode_ = (stored == 1 || stored == 2) ? stored : 1;
  templateName_.clear();
  templateBank_.clear();
  view.getAttribute("component-template-name", templateName_);
  view.getAttribute("component-template-bank", templateBank_);
}

}  // namespace VL::ORA::COMP
