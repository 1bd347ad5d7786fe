#pragma once

// The generated default panel: for a component type with an audio half, no
// designed panel class and no container role. It binds the audio half's
// parameters in their list order by kind (float, switch, whole number;
// "Pwr" is the base's), lists their ids in that order for the template
// document, names itself after the type's class name and draws with the
// template "qrc:///Ampora/rack/components/GeneratedComponentTemplate.qml".
// Threads: the user-interface thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

class QGeneratedComponentUI : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(QStringList parameterIds READ parameterIds CONSTANT)
  Q_PROPERTY(QStringList parameterKinds READ parameterKinds CONSTANT)

 public:
  explicit QGeneratedComponentUI(VL::ORA::COMP::Component* component);

  // True for a component the generated panel is for: it has an audio half
  // and is no container.
  static bool suits(const VL::ORA::COMP::Component& component);

  QString name() const override { return name_; }
  QString qmlPath() const override;
  // The bound parameters' ids in the audio half's order, without "Pwr".
  QStringList parameterIds() const { return parameterIds_; }
  // Per id: "float", "bool" or "int".
  QStringList parameterKinds() const { return parameterKinds_; }

 private:
  QString name_;
  QStringList parameterIds_;
  QStringList parameterKinds_;
};

}  // namespace vl::ampora::qt
