#include "rack/component/parameter_undo_record.h"

#include "rack/component/component.h"

namespace VL::ORA::GUI {

ParameterUndoRecordBase::ParameterUndoRecordBase(VL::ORA::COMP::ParameterBase& parameter) : parameter_(parameter) {
  VL::ORA::COMP::Component* component = parameter.component();
  setName((component != nullptr ? component->typeName() : std::string()) + " " + parameter.name());
}

}  // namespace VL::ORA::GUI
