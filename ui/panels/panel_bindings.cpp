#include "ui/panels/panel_bindings.h"

#include <string>

namespace vl::ampora::qt {

void bindParameters(QComponentUI& panel, const Binding* table, size_t count) {
  VL::ORA::COMP::Component* component = panel.component();
  for (size_t i = 0; i < count; ++i) {
    const std::string id = table[i].id != nullptr ? table[i].id : "";
    switch (table[i].kind) {
      case BindingKind::Float:
        panel.addFloatParameter(id);
        break;
      case BindingKind::FloatReadOnly:
        panel.addFloatReadOnlyParameter(id);
        break;
      case BindingKind::FloatLatch:
        panel.addFloatLatchParameter(id);
        break;
      case BindingKind::Bool:
        panel.addBoolParameter(id);
        break;
      case BindingKind::BoolFloat:
        panel.addBoolFloatParameter(id);
        break;
      case BindingKind::Int:
        panel.addIntParameter(id);
        break;
      case BindingKind::IntLatch:
        panel.addIntLatchParameter(id);
        break;
      case BindingKind::Stereo:
        if (component != nullptr && component->isStereoSwitchable())
          panel.addBoolParameter(component->stereoParameterId());
        break;
    }
  }
}

}  // namespace vl::ampora::qt
