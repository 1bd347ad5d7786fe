#include "rack/components/global_fx.h"

#include "platform/xml.h"
#include "rack/component/component_registries.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"

namespace VL::ORA::COMP {

// ---------------------------------------------------------------------------
// Audio half

void GlobalFxAudio::initializeDsp() {
  ComponentAudio::initializeDsp();
  setAutomationFlag(true);
}

void GlobalFxAudio::readXml(const VL::GP::XmlNode& componentElement) {
  ComponentAudio::readXml(componentElement);
  setAutomationFlag(true);
}

void GlobalFxAudio::switchOff(bool fade) {
  ComponentAudio::switchOff(fade);
  auto* container = dynamic_cast<ComponentContainer*>(owner());
  if (container == nullptr) return;
  for (Component* child = container->first(); child != nullptr; child = child->next) child->switchAudioOff();
}

void GlobalFxAudio::applyPower(bool fade) {
  ComponentAudio::applyPower(fade);
  auto* container = dynamic_cast<ComponentContainer*>(owner());
  if (container == nullptr || !powerParameterOn()) return;
  // Each child as its own switch says (the container's is on now).
  for (Component* child = container->first(); child != nullptr; child = child->next) child->followContainerPower();
}

// ---------------------------------------------------------------------------
// Model half

std::unique_ptr<ComponentAudioBase> GlobalFx::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<GlobalFxAudio>();
}

namespace {

// Through the registry interface: a virtual call, so this library links
// without the database's.
HostAutomationRegistry* hostAutomationOf(VL::ORA::DB::Database* database) {
  VL::ORA::DB::RealTimeControlDatabase* realTime = database != nullptr ? database->realTimeControlDatabase() : nullptr;
  return realTime != nullptr ? &realTime->hostAutomation() : nullptr;
}

}  // namespace

VL::GP::XmlNode GlobalFx::writeXml(VL::GP::XmlNode& parent) const {
  VL::GP::XmlNode element = ComponentContainer::writeXml(parent);
  if (element.isNull()) return element;
  if (HostAutomationRegistry* automation = hostAutomationOf(database_)) automation->writeGlobalPart(element);
  return element;
}

void GlobalFx::readXml(const VL::GP::XmlNode& element) {
  ComponentContainer::readXml(element);
  if (!element.hasName("component")) return;
  if (HostAutomationRegistry* automation = hostAutomationOf(database_)) automation->readGlobalPart(element);
}

bool GlobalFx::isOff() const { return first() == nullptr || ComponentContainer::isOff(); }

int32_t GlobalFx::takeChangeCount() {
  const int32_t count = changeCount_;
  changeCount_ = 0;
  return count;
}

void GlobalFx::changed() {
  ComponentContainer::changed();
  ++changeCount_;
}

}  // namespace VL::ORA::COMP
