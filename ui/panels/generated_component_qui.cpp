#include "ui/panels/generated_component_qui.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"

namespace vl::ampora::qt {

namespace {

// The component's C++ class name without its namespaces ("Tuner").
QString className(const VL::ORA::COMP::Component& component) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled != nullptr ? demangled : typeid(component).name());
  std::free(demangled);
  const int colon = name.lastIndexOf(QStringLiteral("::"));
  return colon >= 0 ? name.mid(colon + 2) : name;
}

}  // namespace

QGeneratedComponentUI::QGeneratedComponentUI(VL::ORA::COMP::Component* component) : QComponentUI(component) {
  if (component == nullptr) return;
  name_ = className(*component);
  const VL::ORA::COMP::ComponentAudioBase* audio = component->audio();
  if (audio == nullptr) return;
  for (const auto& parameter : audio->parameters()) {
    const std::string& id = parameter->id();
    if (id == "Pwr") continue;
    if (parameter->isBool()) {
      addBoolParameter(id);
      parameterKinds_.push_back(QStringLiteral("bool"));
    } else if (parameter->isInt()) {
      addIntParameter(id);
      parameterKinds_.push_back(QStringLiteral("int"));
    } else {
      addFloatParameter(id);
      parameterKinds_.push_back(QStringLiteral("float"));
    }
    parameterIds_.push_back(QString::fromStdString(id));
  }
}

bool QGeneratedComponentUI::suits(const VL::ORA::COMP::Component& component) {
  return component.audio() != nullptr && !component.isContainer();
}

QString QGeneratedComponentUI::qmlPath() const {
  return QStringLiteral("qrc:///Ampora/rack/components/GeneratedComponentTemplate.qml");
}

}  // namespace vl::ampora::qt
