#pragma once

// The undo commands of a container component's list changes: linking a
// component into the container, unlinking it, and moving components within
// one list or between two (the rack's own list and a container's count
// alike). Each is created inside an open undo transaction, executed at once
// through the rack under the rack access lock of kind 1, and performed
// again backward (undo) and forward (redo) by the undo buffer; every later
// perform takes the same lock.
//
// Insert and remove share the rack's link/unlink core
// (ComponentContainer::takeOut and putBack in component_list.h). The
// commands change only links and the bookkeeping that goes with them:
// creating and deleting the component objects is left to the "Remember
// Component" and "Delete Component" steps of the same transactions, which
// keep every component alive while a command may still point at it. None
// of the commands owns a component or a list.

#include <cstdint>
#include <utility>
#include <vector>

#include "rack/component/undo.h"

namespace VL::ORA::DB {
class ComponentContainer;
}

namespace VL::ORA::COMP {

class Component;
class ComponentContainer;
class ContainerRack;

class ComponentContainerInsertCommand : public VL::PM::UndoCommand {
 public:
  // Next to the reference (after it with `after`); a null reference
  // appends.
  ComponentContainerInsertCommand(ComponentContainer& container, Component* component, Component* reference,
                                  bool after);
  // Forward links with notifications; backward unlinks with notifications.
  bool perform(bool forward, int mode) override;

 private:
  ComponentContainer& container_;
  Component* component_;
  Component* reference_;
  bool after_;
};

class ComponentContainerRemoveComponent : public VL::PM::UndoCommand {
 public:
  // The reference is the component's next sibling when the command is made
  // (null when it is the last).
  ComponentContainerRemoveComponent(ContainerRack& rack, VL::ORA::DB::ComponentContainer& list, Component* component,
                                    Component* reference);
  // Forward remembers whether the component ran and unlinks it; backward
  // links it before the reference (or appends it), switches it on when it
  // ran, and applies its parameters to its DSP object again.
  bool perform(bool forward, int mode) override;
  bool wasRunning() const { return wasRunning_; }

 private:
  ContainerRack& rack_;
  VL::ORA::DB::ComponentContainer& list_;
  Component* component_;
  Component* reference_;
  bool wasRunning_ = false;
};

class ComponentContainerMoveComponentCommand : public VL::PM::UndoCommand {
 public:
  // Records each component with its next sibling (a component the target
  // list may not hold is left out). Between two lists it
  // removes, for every moved component, the connections of the source
  // list's modulation database to and from it, recording them in the open
  // transaction. position: 0 before the reference, 1 after it; a null
  // reference appends.
  ComponentContainerMoveComponentCommand(ContainerRack& rack, std::vector<Component*> components,
                                         VL::ORA::DB::ComponentContainer& source,
                                         VL::ORA::DB::ComponentContainer& target, Component* reference,
                                         int32_t position);
  // Forward moves the entries in order so they end up adjacent; backward
  // puts each back before its recorded next sibling, the last first.
  // Between lists a component leaves the source's modulation database and
  // host automation and joins the target's, then follows its new
  // container's power.
  bool perform(bool forward, int mode) override;

 private:
  void carry(Component* component, VL::ORA::DB::ComponentContainer& from, VL::ORA::DB::ComponentContainer& to,
             Component* reference, int32_t position);

  ContainerRack& rack_;
  std::vector<std::pair<Component*, Component*>> entries_;
  VL::ORA::DB::ComponentContainer& source_;
  VL::ORA::DB::ComponentContainer& target_;
  Component* reference_;
  int32_t position_;
};

// Whether the list may hold the component: a container's list refuses
// what its container does not accept; the rack's list takes anything.
bool listAccepts(const VL::ORA::DB::ComponentContainer& list, const Component& component);

}  // namespace VL::ORA::COMP
