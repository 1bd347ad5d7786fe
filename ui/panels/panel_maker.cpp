#include "ui/panels/panel_maker.h"

#include <QtDebug>

#include "rack/components/global_fx.h"
#include "rack/components/preset_volume_component.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/components/ve_dor.h"
#include "ui/panels/ac30_qui.h"
#include "ui/panels/generated_component_qui.h"
#include "ui/panels/global_fx_qui.h"
#include "ui/panels/matched_cabinet_qui.h"
#include "ui/panels/preset_volume_component_qui.h"

namespace vl::ampora::qt {

namespace {

// The panel class Panel of component class Model, for a component of that
// class; a component of another class gets none.
template <class Panel, class Model>
std::unique_ptr<QComponentUI> makePanel(VL::ORA::COMP::Component& component) {
  auto* model = dynamic_cast<Model*>(&component);
  if (model == nullptr) {
    qWarning("no panel: component type %u is not a %s", unsigned(component.typeId()),
             Panel::staticMetaObject.className());
    return nullptr;
  }
  return std::make_unique<Panel>(model);
}

// One row per component type with a panel, in type-id order.
constexpr PanelRow kPanelRows[] = {
    {VL::ORA::COMP::AC30::kTypeId, &makePanel<AC30QUI, VL::ORA::COMP::AC30>},
    {VL::ORA::COMP::GlobalFx::kTypeId, &makePanel<GlobalFxQUI, VL::ORA::COMP::GlobalFx>},
    {VL::ORA::COMP::RurudozAzaruzuRur::kTypeId, &makePanel<RurudozAzaruzuRurQUI, VL::ORA::COMP::RurudozAzaruzuRur>},
    {VL::ORA::COMP::PresetVolumeComponent::kTypeId,
     &makePanel<PresetVolumeComponentQUI, VL::ORA::COMP::PresetVolumeComponent>},
};

std::unique_ptr<VL::ORA::COMP::ComponentPanel> rackPanelMaker(VL::ORA::COMP::Component& component) {
  return makeComponentPanel(component);
}

}  // namespace

PanelFactory panelFactory(uint32_t typeId) {
  for (const PanelRow& row : kPanelRows)
    if (row.typeId == typeId) return row.make;
  return nullptr;
}

std::unique_ptr<QComponentUI> makeComponentPanel(VL::ORA::COMP::Component& component) {
  const PanelFactory make = panelFactory(component.typeId());
  if (make != nullptr) return make(component);
  // No designed panel: the generated one, so the component never shows as
  // an empty row.
  if (QGeneratedComponentUI::suits(component)) return std::make_unique<QGeneratedComponentUI>(&component);
  return nullptr;
}

void installComponentPanelMaker() { VL::ORA::COMP::setPanelMaker(&rackPanelMaker); }

}  // namespace vl::ampora::qt
