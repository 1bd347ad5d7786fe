#pragma once

// The program's component types: every type's id, display name, category
// and model class, in registration order (category by category, then
// "Legacy", then "Hidden"). The ids are a file format (presets, chunks and
// the clipboard store them), so they never change; a stored id that is not
// here is not created. Names and categories compare byte for byte.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VL::ORA::COMP {
class ComponentDescriptor;
}

namespace VL::ORA::DB {

struct ComponentType {
  const char* category;
  uint32_t typeId;
  const char* name;
  // The model class of the type (the panels name themselves after it).
  const char* modelClass;
  // One of the rack's fixed components.
  bool fixed = false;
};

// The table, in registration order.
const ComponentType* componentTypes();
size_t componentTypeCount();
// The row of a type id; null when the id is none of the table's.
const ComponentType* findComponentType(uint32_t typeId);

// The descriptor of a row: of its model class where the class has behaviour
// of its own, else of a plain component of the row's identity.
std::unique_ptr<VL::ORA::COMP::ComponentDescriptor> describeComponentType(const ComponentType& type);
// Registers the component types' readers of stored component data
// (readComponentData); the registry does it when it starts.
void registerComponentTypeReaders();

}  // namespace VL::ORA::DB
