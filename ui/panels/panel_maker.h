#pragma once

// The table of component panels: which panel class each component type
// has, keyed by the component's type id, and the process-wide panel maker
// built on it that the rack's components ask (VL::ORA::COMP::setPanelMaker;
// the rack layer cannot name the panel classes). The user interface
// installs it once at start-up (the product's QML registrations);
// Component::panel keeps the first panel made.
//
// A type without a row whose component has an audio half and is no
// container gets the generated default panel (QGeneratedComponentUI); any
// other type without a row gets no panel; so does a component whose class
// is not the one its type id names (logged). Making a panel may throw (a
// parameter object that cannot be allocated): the exception passes on and
// no panel is left.
// Threads: the user-interface thread (the panels are that thread's
// objects); installing is thread-safe.

#include <cstdint>
#include <memory>

#include "rack/component/component.h"
#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

// Makes the panel of one component type.
using PanelFactory = std::unique_ptr<QComponentUI> (*)(VL::ORA::COMP::Component& component);

struct PanelRow {
  uint32_t typeId;
  PanelFactory make;
};

// The panel of the component's type; null when its type has none.
std::unique_ptr<QComponentUI> makeComponentPanel(VL::ORA::COMP::Component& component);
// The factory of a type id; null for a type without a panel.
PanelFactory panelFactory(uint32_t typeId);
// Installs makeComponentPanel as the rack's panel maker; again: the same.
void installComponentPanelMaker();

}  // namespace vl::ampora::qt
