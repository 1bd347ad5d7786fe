// Component presets loaded from the preset browser onto the rack.

#include <memory>

#include "rack/component/component.h"
#include "rack/database/component_commands.h"
#include "rack/database/component_order.h"
#include "rack/database/components_database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;

Component* Rack::loadComponentPresetFromBrowser(uint32_t typeId, const std::string& presetName,
                                                const std::string& bankName) {
  if (database_ == nullptr || database_->componentsDatabase() == nullptr) return nullptr;
  LocalPresetsDB& presets = database_->componentsDatabase()->localPresets();
  // A damaged preset is refused before anything is removed, inserted or
  // recorded: a component of the type that no rack holds reads it first
  // (the Global FX, loaded in place, refuses it itself).
  if (typeId != kGlobalFxType && !presetName.empty()) {
    if (const PresetModuleRef location = presets.findPresetModule(typeId, presetName, bankName)) {
      const std::unique_ptr<Component> reader = createComponent(typeId);
      if (reader && !presets.acceptsPreset(*reader, location)) return nullptr;
    }
  }
  VL::PM::ScopedUndoTransaction transaction(this, "Insert Component");
  SurpressCompilationScope batch(*this);

  const auto applyStereo = [this](Component* component) {
    if (component != nullptr && takesStereoInput(component->typeId())) component->setStereo(true);
  };
  // A new component takes its initial preset unless the named one exists.
  const bool withPreset = !presetName.empty() && presets.findPresetModule(typeId, presetName, bankName);
  // A new component of the type before `reference` (the automatic place
  // without one), loaded as asked.
  const auto insertNew = [&](Component* reference, bool selectIt) -> Component* {
    std::unique_ptr<Component> made = createComponent(typeId);
    if (!made) return nullptr;
    Component* component = made.release();
    insertComponent(component, true, reference, reference == nullptr, true, true, !withPreset);
    if (withPreset) presets.loadPreset(*component, presetName, bankName);
    applyStereo(component);
    if (selectIt) {
      clearSelection();
      select(component, false, false);
    }
    return component;
  };

  // A selection inside a container: the container puts the new component
  // in place of one child (with its group) or of several; the named preset
  // is loaded into it afterwards (the container starts it from its initial
  // preset only without one).
  const auto replaceInContainer = [&](const std::vector<Component*>& selected) -> Component* {
    auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(selected.front()->containerComponent());
    if (container == nullptr) return nullptr;
    const std::string given = withPreset ? presetName : std::string();
    Component* component = selected.size() == 1 ? container->swapComponent(selected.front(), typeId, bankName, given)
                                                : container->replaceComponents(selected, typeId, bankName, given);
    if (component == nullptr) return nullptr;
    if (withPreset) presets.loadPreset(*component, presetName, bankName);
    applyStereo(component);
    clearSelection();
    select(component, false, false);
    return component;
  };

  if (typeId == kLoopMachineType && loopMachineCount() > 0) return nullptr;
  if (typeId == kGlobalFxType) {
    Component* global = fixedComponent(kGlobalFx);
    if (global == nullptr || presetName.empty()) return nullptr;
    presets.loadPreset(*global, presetName, bankName);
    applyStereo(global);
    return global;
  }

  revalidateSelection();
  std::vector<Component*> groups;
  for (Component* c : selection())
    if (leaderOf(c) == c) groups.push_back(c);
  sortInComponentOrder(componentOrderIndex(*this), groups);

  if (groups.size() == 1 && groups.front()->typeId() == typeId) {
    Component* component = groups.front();
    if (presetName.empty()) {
      // The initial preset is read without a step of its own: the snapshot
      // before it makes it undoable.
      execute(std::make_unique<ComponentSnapshot>(*this, component), 0);
      component->loadInitPreset();
    } else
      presets.loadPreset(*component, presetName, bankName);
    applyStereo(component);
    return component;
  }
  if (!groups.empty()) {
    // Groups that stand one after the other in the rack's own list are
    // replaced where they stood; a selection inside a container is the
    // container's to replace.
    bool run = true;
    for (size_t i = 0; i < groups.size() && run; ++i) {
      run = holds(groups[i]) && !groups[i]->isFix();
      if (run && i + 1 < groups.size()) run = lastOfGroup(groups[i])->next == groups[i + 1];
    }
    if (!run) return replaceInContainer(groups);
    Component* after = lastOfGroup(groups.back())->next;
    for (Component* c : groups) removeComponent(c, true);
    return insertNew(after, true);
  }
  return insertNew(nullptr, false);
}

}  // namespace VL::ORA::DB
