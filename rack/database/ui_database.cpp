#include "rack/database/ui_database.h"

#include "platform/registry.h"
#include "platform/stream.h"
#include "rack/component/chunk_block.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

bool readSwitch(const char* name, bool defaultValue) {
  bool value = defaultValue;
  VL::GP::registryReadBool(name, defaultValue, value, VL::GP::RegistryView::UserThenMachine);
  return value;
}

bool toggle(const char* name, bool defaultValue) {
  return VL::GP::registryWriteBool(name, !readSwitch(name, defaultValue));
}

}  // namespace

UIDatabase::UIDatabase() {
  int32_t style = 0;
  VL::GP::registryReadInt("VirtualXKStyle", 0, style, VL::GP::RegistryView::UserThenMachine);
  virtualXkStyle_ = style;
}

UIDatabase::~UIDatabase() = default;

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
    if (pendingFormManagerData_.isEmpty()) pendingFormManagerData_.create("pending-formmanager-data");
    XmlNode pendingRoot = pendingFormManagerData_.rootElement();
    const XmlNode copy = pendingFormManagerData_.importNode(element, true);
    if (!pendingRoot.isNull() && !copy.isNull()) pendingRoot.appendChild(copy);
    formManagerDataPending_ = true;
    return;
  }
  if (element.getAttribute("viewsize", text)) viewSize_ = int32_t(XmlValue::toUInt(text));
  if (element.getAttribute("editorheight", text)) editorHeight_ = int32_t(XmlValue::toUInt(text));
  if (element.getAttribute("browservisible", text)) browserVisible_ = text == "true";
}

void UIDatabase::writeChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 2);
  block.writeUInt8(0);
  block.finish();
}

void UIDatabase::readChunk(VL::GP::Stream& stream) {
  ChunkBlockRead block(stream);
  uint8_t unused = 0;
  if (block.version() > 1) block.read(unused);
}

bool UIDatabase::toggleShowTooltips() { return toggle("ShowTooltips", true); }
bool UIDatabase::toggleShowLegacyComponents() { return toggle("ShowLegacyComponents", false); }
bool UIDatabase::toggleShowSidechainInToolbar() { return toggle("ShowSidechainInToolbar", false); }
bool UIDatabase::toggleWheelForControls() { return toggle("WheelForControlsEnabled", false); }
bool UIDatabase::toggleTouchscreenMode() { return toggle("TouchscreenModeEnabled", false); }

bool readShowLegacyComponentsSetting() { return readSwitch("ShowLegacyComponents", false); }
bool readTouchscreenModeSetting() { return readSwitch("TouchscreenModeEnabled", false); }
bool readWheelForControlsSetting() { return readSwitch("WheelForControlsEnabled", false); }

void UIDatabase::addMessageListener(int32_t key, MessageListener listener) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  if (listener)
    listeners_[key] = std::move(listener);
  else
    listeners_.erase(key);
}

void UIDatabase::removeMessageListener(int32_t key) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  listeners_.erase(key);
}

void UIDatabase::postMessage(const std::string& text, const std::string& title) {
  std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
  // A listener may add or remove listeners while it runs: the walk goes by
  // key, never by an iterator the change could invalidate.
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    const int32_t key = it->first;
    MessageListener listener = it->second;
    const std::string textCopy = text;
    const std::string titleCopy = title;
    listener(textCopy, titleCopy);
    it = listeners_.upper_bound(key);
  }
}

}  // namespace VL::ORA::DB
