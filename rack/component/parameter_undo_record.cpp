#include "rack/component/parameter_undo_record.h"

#include "rack/component/component.h"

namespace VL::ORA::GUI {

ParameterUndoRecordBase::ParameterUndoRecordBase(VL::ORA::COMP::ParameterBase& parameter) : parameter_(parameter) {
  VL::ORA::COMP::Component* component = parameter.component();
  setName((component != nullptr ? component->typeName() : std::string()) + " " + parameter.name());
}

bool ParameterUndoRecordBase::canMergeWith(const VL::PM::UndoCommand& next) const {
  if (next.mergeKind() != kMergeKind || next.name() != name()) return false;
  const auto* record = dynamic_cast<const ParameterUndoRecordBase*>(&next);
  return record != nullptr && &record->parameter_ == &parameter_;
}

}  // namespace VL::ORA::GUI
