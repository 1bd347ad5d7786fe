#include "rack/component/component_descriptor.h"

#include "rack/component/component.h"

namespace VL::ORA::COMP {

std::unique_ptr<Component> FactoryComponentDescriptor::create() const {
  return factory_ ? factory_() : std::unique_ptr<Component>();
}

}  // namespace VL::ORA::COMP
