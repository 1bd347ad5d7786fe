#pragma once

// The panel base of the splitter and crossover components: a panel that
// answers true to `isSplitComponent` (the rack's drop area never replaces
// such a component by a browser drop). It adds nothing else and is never
// made by itself.
// Threads: the user-interface thread.

#include <QObject>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

class QSplitComponentUI : public QComponentUI {
  Q_OBJECT

 public:
  explicit QSplitComponentUI(VL::ORA::COMP::Component* component) : QComponentUI(component) {}

  bool isSplitComponent() const override { return true; }
};

}  // namespace vl::ampora::qt
