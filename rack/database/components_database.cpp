#include "rack/database/components_database.h"

#include <mutex>

#include "rack/component/component.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"

namespace VL::ORA::DB {

namespace {

std::mutex& registrationMutex() {
  static std::mutex m;
  return m;
}

std::map<uint32_t, ComponentsDatabase::Descriptor>& registrations() {
  static std::map<uint32_t, ComponentsDatabase::Descriptor> r;
  return r;
}

}  // namespace

void registerComponentType(ComponentsDatabase::Descriptor descriptor) {
  std::lock_guard<std::mutex> lock(registrationMutex());
  registrations()[descriptor.typeId] = std::move(descriptor);
}

void unregisterComponentType(uint32_t typeId) {
  std::lock_guard<std::mutex> lock(registrationMutex());
  registrations().erase(typeId);
}

ComponentsDatabase::ComponentsDatabase() = default;
ComponentsDatabase::~ComponentsDatabase() = default;

void ComponentsDatabase::startUp() {
  registerType({VL::ORA::COMP::InOutProcessorComp::kTypeId, "Hidden", "Rack",
                [] { return std::make_unique<VL::ORA::COMP::InOutProcessorComp>(); }});
  registerType({VL::ORA::COMP::Metronom::kTypeId, "Hidden", "Metronome",
                [] { return std::make_unique<VL::ORA::COMP::Metronom>(); }});
  {
    std::lock_guard<std::mutex> lock(registrationMutex());
    for (const auto& entry : registrations()) descriptors_[entry.first] = entry.second;
  }
  started_ = true;
}

void ComponentsDatabase::reset() {
  descriptors_.clear();
  started_ = false;
}

void ComponentsDatabase::registerType(Descriptor descriptor) {
  descriptors_[descriptor.typeId] = std::move(descriptor);
}

const ComponentsDatabase::Descriptor* ComponentsDatabase::findDescriptor(uint32_t typeId) const {
  auto it = descriptors_.find(typeId);
  return it == descriptors_.end() ? nullptr : &it->second;
}

std::string ComponentsDatabase::descriptorName(uint32_t typeId) const {
  const Descriptor* d = findDescriptor(typeId);
  return d != nullptr ? d->name : std::string();
}

std::unique_ptr<VL::ORA::COMP::Component> ComponentsDatabase::createComponent(uint32_t typeId) const {
  const Descriptor* d = findDescriptor(typeId);
  if (d == nullptr || !d->create) return nullptr;
  std::unique_ptr<VL::ORA::COMP::Component> component = d->create();
  if (!component) return nullptr;
  attachChild(*component);
  component->createAudioHalf();
  return component;
}

}  // namespace VL::ORA::DB
