#include "ui/objects/rack/rack_model.h"

#include <QQmlEngine>

#include "rack/component/component.h"
#include "ui/objects/panel/container_component_ui.h"

namespace vl::ampora::qt {

QRack::QRack(QComponentUI* macros, QObject* parent) : QContainer(parent), macros_(macros) {
  if (macros != nullptr) QQmlEngine::setObjectOwnership(macros, QQmlEngine::CppOwnership);
}

int QRack::getNumSelectedComponents() {
  int count = 0;
  for (const IndexedQComponentUI& row : rows_) {
    QComponentUI* panel = row.panel.data();
    if (panel == nullptr) continue;
    if (panel->component() != nullptr && panel->component()->isContainer()) {
      if (auto* container = qobject_cast<QContainerComponentUI*>(panel))
        count += container->componentModel()->getNumSelectedComponents();
    }
    if (panel->selected()) ++count;
  }
  return count;
}

int QRack::getNumberOfNonFixComponents() const {
  int count = 0;
  for (const IndexedQComponentUI& row : rows_) {
    const QComponentUI* panel = row.panel.data();
    if (panel != nullptr && panel->component() != nullptr && !panel->component()->isFix()) ++count;
  }
  return count;
}

bool QRack::containerSelected() const {
  for (const IndexedQComponentUI& row : rows_) {
    const QComponentUI* panel = row.panel.data();
    if (panel != nullptr && panel->component() != nullptr && panel->component()->isContainer() && panel->selected())
      return true;
  }
  return false;
}

void QRack::updateComponentUIs() {
  dropDeletedPanels();
  if (QComponentUI* macros = macros_.data()) macros->updateFromEngine();
  // A poll may run a panel's own code: the rows are read by position and
  // checked again at each step.
  for (int i = 0; i < rowCount(); ++i)
    if (QComponentUI* panel = panelAt(i)) panel->updateFromEngine();
}

void QRack::clearPresetMenuCaches(const std::vector<int>& typeIds) {
  for (int typeId : typeIds) {
    for (const IndexedQComponentUI& row : rows_) {
      QComponentUI* panel = row.panel.data();
      if (panel != nullptr && panel->component() != nullptr && int64_t(panel->component()->typeId()) == typeId)
        panel->presetMenu().clearCache();
    }
  }
}

}  // namespace vl::ampora::qt
