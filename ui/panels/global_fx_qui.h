#pragma once

// The panel of the rack's global-effects container (type 99000), drawn by
// the document "GlobalFx": a container panel whose `loadInitPreset` loads
// the component preset "INIT" of the bank "Factory" into the container.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include "rack/components/global_fx.h"
#include "ui/objects/panel/container_component_ui.h"

namespace vl::ampora::qt {

class GlobalFxQUI : public QContainerComponentUI {
  Q_OBJECT

 public:
  explicit GlobalFxQUI(VL::ORA::COMP::GlobalFx* component) : QContainerComponentUI(component) {}

  QString name() const override { return QStringLiteral("GlobalFx"); }

 public slots:
  void loadInitPreset() { loadComponentPreset(QStringLiteral("INIT"), QStringLiteral("Factory")); }
};

}  // namespace vl::ampora::qt
