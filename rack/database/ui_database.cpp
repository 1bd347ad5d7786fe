#include "rack/database/ui_database.h"

#include "platform/xml.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

void UIDatabase::writeXml(XmlNode& root) const {
  XmlNode element = root.appendChildElement("uidatabase");
  if (element.isNull()) return;
  element.setAttribute("formmanager", "false");
  element.setAttribute("viewsize", XmlValue::fromUInt(uint32_t(viewSize_)));
  element.setAttribute("editorheight", XmlValue::fromUInt(uint32_t(editorHeight_)));
  element.setAttribute("browservisible", browserVisible_ ? "true" : "false");
}

void UIDatabase::readXml(const XmlNode& root) {
  XmlNode element = root;
  if (!element.firstChildElement()) return;
  while (!element.hasName("uidatabase"))
    if (!element.nextSiblingElement()) return;
  std::string text;
  if (!element.getAttribute("formmanager", text)) return;
  if (text == "true") {
    formManagerDataPending_ = true;
    return;
  }
  if (element.getAttribute("viewsize", text)) viewSize_ = int32_t(XmlValue::toUInt(text));
  if (element.getAttribute("editorheight", text)) editorHeight_ = int32_t(XmlValue::toUInt(text));
  if (element.getAttribute("browservisible", text)) browserVisible_ = text == "true";
}

void UIDatabase::addMessageListener(int32_t key, MessageListener listener) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  listeners_[key] = std::move(listener);
}

void UIDatabase::removeMessageListener(int32_t key) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  listeners_.erase(key);
}

void UIDatabase::postMessage(const std::string& text, const std::string& title) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  for (auto& entry : listeners_)
    if (entry.second) entry.second(text, title);
}

}  // namespace VL::ORA::DB
