#include "rack/database/realtime_control_database.h"

#include <cmath>
#include <cstdio>

#include "host/core/parameter_info.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

std::string HostAutomationDatabase::parameterName(int32_t index) const {
  char text[16];
  std::snprintf(text, sizeof text, "P%03d", index + 1);
  return text;
}

void HostAutomationDatabase::parameterProperties(int32_t index, VL::AB::ParameterInfo& info) const {
  info.name = info.nameLength == 0 ? std::string() : parameterName(index);
  info.label.clear();
  info.flags = 0;
  info.minimum = 0.0f;
  info.maximum = 1.0f;
  info.defaultValue = 0.0f;
  info.step = 0.0f;
  info.index = index;
}

float HostAutomationDatabase::value(int32_t index) const {
  if (index < 0 || index >= kParameterCount) return 0.0f;
  return values_[size_t(index)].load(std::memory_order_relaxed);
}

bool HostAutomationDatabase::parameterDisplay(int32_t index, float value, std::string& text) const {
  (void)value;
  if (index < 0 || index >= kParameterCount) return false;
  text = "unused";
  return true;
}

void HostAutomationDatabase::setParameter(int32_t index, float value) noexcept {
  if (index < 0 || index >= kParameterCount || std::isnan(value)) return;
  values_[size_t(index)].store(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), std::memory_order_relaxed);
}

RealTimeControlDatabase::RealTimeControlDatabase() = default;

void RealTimeControlDatabase::handleEvent(const VL::ORA::AUDIO::Event& event) noexcept {
  handled_.fetch_add(1, std::memory_order_relaxed);
  if (event.sourceType() == 4) {
    const auto& automation = static_cast<const VL::ORA::AUDIO::ABAutomationEvent&>(event);
    hostAutomation_.setParameter(int32_t(automation.parameterNumber()), automation.value());
  }
}

void RealTimeControlDatabase::endOfBlockUpdate() noexcept { endOfBlocks_.fetch_add(1, std::memory_order_relaxed); }

void RealTimeControlDatabase::writeXml(XmlNode& root) const {
  XmlNode element = root.appendChildElement("realtimecontroldb");
  if (element.isNull()) return;
  element.setAttribute("version", XmlValue::fromInt(1));
  XmlNode layer = element.appendChildElement("aelayer");
  layer.setAttribute("num-controller", XmlValue::fromInt(int32_t(controlTargets_.size())));
  for (const ControlTarget& target : controlTargets_) {
    XmlNode t = layer.appendChildElement("controltarget");
    t.setAttribute("slot", XmlValue::fromInt(target.slot));
  }
  element.appendChildElement("modulationdb");
  XmlNode remote = element.appendChildElement("remotecontroldb");
  remote.appendChildElement("snapshots");
  element.appendChildElement("host-automationdb");
}

void RealTimeControlDatabase::readXml(const XmlNode& root) {
  // Nothing of the controller layer is kept yet; the element is accepted.
  (void)root;
}

void RealTimeControlDatabase::unregisterComponent(VL::ORA::COMP::Component& component,
                                                  VL::ORA::COMP::ModulationRegistry* modulation) {
  (void)component;
  (void)modulation;
}

void RealTimeControlDatabase::dropComponent(VL::ORA::COMP::Component& component) {
  if (VL::ORA::COMP::ComponentAudioBase* audio = component.audio()) audio->unregisterHostAutomation();
}

bool RealTimeControlDatabase::readChunk(VL::GP::Stream& stream, bool skipRemoteControl) {
  (void)skipRemoteControl;
  const uint32_t version = stream.readUInt32();
  if (!stream.good() || version != 1) return false;
  ChunkBlockRead block(stream);
  return block.skipToEnd();
}

}  // namespace VL::ORA::DB
