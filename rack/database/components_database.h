#pragma once

// The registry of component types: each type id maps to a descriptor that
// names the type and creates its components. The product registers its
// types at start-up; the rack creates its components through it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "rack/database/database_owner.h"

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class ComponentsDatabase : public DatabaseOwner {
 public:
  using Factory = std::function<std::unique_ptr<VL::ORA::COMP::Component>()>;

  struct Descriptor {
    uint32_t typeId = 0;
    std::string category;
    std::string name;
    Factory create;
  };

  ComponentsDatabase();
  ~ComponentsDatabase() override;

  // Registers the product's types (the built-in ones and every type
  // registered process-wide with registerComponentType), then marks the
  // database started.
  void startUp();
  // Forgets the types.
  void reset();
  bool started() const { return started_; }

  void registerType(Descriptor descriptor);
  const Descriptor* findDescriptor(uint32_t typeId) const;
  std::string descriptorName(uint32_t typeId) const;
  // A new component of the type (owning database set, audio half created),
  // or null when no descriptor has the type id.
  std::unique_ptr<VL::ORA::COMP::Component> createComponent(uint32_t typeId) const;

 private:
  std::map<uint32_t, Descriptor> descriptors_;
  bool started_ = false;
};

// Process-wide registrations added to every components database at its
// start-up (component types of other libraries, and tests).
void registerComponentType(ComponentsDatabase::Descriptor descriptor);
void unregisterComponentType(uint32_t typeId);

}  // namespace VL::ORA::DB
