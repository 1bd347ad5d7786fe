#include "ui/objects/panel/container_component_ui.h"

#include "rack/component/containers/component_container.h"

namespace vl::ampora::qt {

bool QContainerComponentUI::contentVisible() {
  if (auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(component()))
    contentVisibleCache_ = container->contentVisible();
  return contentVisibleCache_;
}

void QContainerComponentUI::setContentVisible(bool visible) {
  if (visible == contentVisibleCache_) return;
  if (auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(component()))
    container->setContentVisible(visible);
  contentVisibleCache_ = visible;
  emit contentVisibleChanged();
}

void QContainerComponentUI::updateFromEngine() {
  QComponentUI::updateFromEngine();
  componentModel_.dropDeletedPanels();
  for (int i = 0; i < componentModel_.rowCount(); ++i)
    if (QComponentUI* child = componentModel_.panelAt(i)) child->updateFromEngine();
}

void QContainerComponentUI::prepareForPresetLoad() {
  componentModel_.updateModel({});
  emit modelUpdated();
}

void QContainerComponentUI::setChildComponents(const IndexedQComponentUIs& children) {
  componentModel_.updateModel(children);
  emit modelUpdated();
}

}  // namespace vl::ampora::qt
