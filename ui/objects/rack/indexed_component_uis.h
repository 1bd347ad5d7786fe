#pragma once

// The row list the rack connector hands to the rack model and to the
// container panels: pairs of a component's position in its container's list
// (for the rack: its whole list, fixed and hidden components counted, so the
// visible rows' indices have gaps) and the component's panel, in ascending
// order of position. The list does not own the panels.
//
// A panel is held through a guarded pointer: a component destroyed on
// another thread detaches its panel and has it deleted later from the event
// loop, so a row may outlive its panel by a tick; the models drop such rows
// before QML reads them.
// Threads: the user-interface thread.

#include <QMetaType>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

struct IndexedQComponentUI {
  int32_t index = 0;
  QPointer<QComponentUI> panel;

  bool operator==(const IndexedQComponentUI& other) const {
    return index == other.index && panel.data() == other.panel.data();
  }
  bool operator!=(const IndexedQComponentUI& other) const { return !(*this == other); }
};

using IndexedQComponentUIs = std::vector<IndexedQComponentUI>;

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::IndexedQComponentUIs)
