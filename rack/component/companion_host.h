#pragma once

// What a component that keeps companions of its own (a head and its
// sub-cabinets) asks of the rack that holds it: a new companion inserted
// right after a component of its list, and a companion removed and deleted,
// each as the rack's own undoable insertion and removal. The rack implements
// it; the component reaches it through its rack.
//
// Threads: the user-interface thread.

namespace VL::ORA::COMP {

class Component;

class CompanionHost {
 public:
  // Inserts `component` (new, owned by the rack afterwards) right after
  // `after`, switched on, without companions or an initial preset.
  virtual void insertCompanion(Component* component, Component* after) = 0;
  // Removes `component` from its list and deletes it.
  virtual void removeCompanion(Component* component) = 0;

 protected:
  ~CompanionHost() = default;
};

}  // namespace VL::ORA::COMP
