#pragma once

// The undo commands that change the set and the order of the rack's
// components. The rack's operations (rack.h) compose them into named undo
// transactions; the undo buffer owns them once they are executed.
//
//   InsertComponent     links a component (next to a neighbour, or at the
//                       end of its list); undo unlinks it again
//   RemoveComponent     unlinks a component, remembering its place, whether
//                       its DSP ran and its whole state; undo puts it back
//                       as it was
//   MoveComponent       moves a top-level component; each perform moves it
//                       back where it came from
//   RememberComponent   a component the rack configured: when its creation
//                       was undone and the buffer drops the step for good,
//                       the component goes to the deletion ring
//   ComponentSnapshot   swaps a component's state with a recorded one
//   SurpressCompilation one end of a batch: raises or lowers the rack's
//                       suppress counter (the reverse when undone); the
//                       rack compiles when it reaches 0
// (The deletion itself, ComponentsDatabase::DeleteComponent, lives with the
// components database.)
//
// Ownership of a component follows the commands: in a list it belongs to
// the rack tree, after a remove to the RemoveComponent, after a delete that
// the buffer dropped while it stands to the deletion ring, which destroys it
// once the audio rack swapped to lists built without it.
//
// Threads: the commands run on the user-interface thread under the undo
// buffer's lock; list changes take the rack access lock of kind 1 (the undo
// buffer and the engine's exclusive hold). Discards may run on the undo
// buffer's worker thread, under the buffer's lock.

#include <cstdint>
#include <string>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/undo.h"

namespace VL::ORA::DB {

class Rack;

// The work of InsertComponent and RemoveComponent.
class ManipulateRack : public VL::PM::UndoCommand {
 public:
  VL::ORA::COMP::Component* component() const { return component_; }
  // Where the component goes back: next to the neighbour (before it with
  // insertBefore), or at the end of its list without one.
  VL::ORA::COMP::Component* neighbour() const { return neighbour_; }
  bool insertBefore() const { return insertBefore_; }
  // The component's DSP ran when it was last taken out.
  bool wasRunning() const { return wasRunning_; }

 protected:
  ManipulateRack(Rack& rack, VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* neighbour,
                 bool insertBefore);
  // Under the rack access lock of kind 1. insert: links the component (and
  // switches it on when it ran before); remove: remembers its place and
  // running state, then unlinks it. Then the rack compiles (nothing while
  // suppressed). True.
  bool manipulate(bool insert);

  Rack& rack_;
  VL::ORA::COMP::Component* component_;
  VL::ORA::COMP::Component* neighbour_;
  bool insertBefore_;
  bool wasRunning_ = false;
};

class InsertComponent : public ManipulateRack {
 public:
  // Before the reference (before = true) or after it; a null reference: at
  // the end of the component's list.
  InsertComponent(Rack& rack, VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool before);
  bool perform(bool forward, int mode) override;
};

class RemoveComponent : public ManipulateRack {
 public:
  RemoveComponent(Rack& rack, VL::ORA::COMP::Component* component);
  // Captures the component's state (its preset and bank names and its
  // component chunk) before the first removal.
  bool prepare() override;
  // Forward removes, backward puts the component back and, unless it is a
  // container (whose children are commands of their own), restores the
  // captured state.
  bool perform(bool forward, int mode) override;
  const VL::ORA::COMP::ComponentStateRecord& savedState() const { return savedState_; }
  const std::string& savedBank() const { return savedBank_; }

 private:
  VL::ORA::COMP::ComponentStateRecord savedState_;
  std::string savedBank_;
  uint32_t savedPack_ = VL::ORA::COMP::kPackUndefined;
};

class MoveComponent : public VL::PM::UndoCommand {
 public:
  // Before the reference (before = true) or after it; a null reference: at
  // the end of the rack's list.
  MoveComponent(Rack& rack, VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool before);
  // The same work in both directions, under the rack access lock of kind
  // 1: the component moves next to the reference, and the command then
  // remembers where it came from (before its old next component, or the
  // end), so the next perform moves it back. Does not compile (the caller's
  // batch does).
  bool perform(bool forward, int mode) override;

 private:
  Rack& rack_;
  VL::ORA::COMP::Component* component_;
  VL::ORA::COMP::Component* reference_;
  bool insertBefore_;
};

class RememberComponent : public VL::PM::UndoCommand {
 public:
  RememberComponent(Rack& rack, VL::ORA::COMP::Component* component);
  // Dropped while not applied (the creation was undone and its redo step is
  // dropped): the component's real-time control references go and the
  // component is queued for destruction.
  bool discard() override;

 private:
  Rack& rack_;
  VL::ORA::COMP::Component* component_;
};

class ComponentSnapshot : public VL::PM::UndoCommand {
 public:
  ComponentSnapshot(Rack& rack, VL::ORA::COMP::Component* component);
  // Under a shared engine hold: writes the component's chunk; from the
  // second perform on, the component first reads back the state recorded
  // before. So the first execution only records, every later perform swaps
  // the live state with the recorded one.
  bool perform(bool forward, int mode) override;
  bool discard() override;
  int memorySize() const override { return kDefaultMemorySize + int(stored_.size()); }

 private:
  Rack& rack_;
  VL::ORA::COMP::Component* component_;
  std::vector<uint8_t> stored_;
  bool hasStored_ = false;
};

class SurpressCompilation : public VL::PM::UndoCommand {
 public:
  SurpressCompilation(Rack& rack, bool begin);
  // +1 when (forward and begin) or (backward and not begin), else -1; the
  // rack compiles (signalling the change) when the counter is then 0.
  bool perform(bool forward, int mode) override;

 private:
  Rack& rack_;
  bool begin_;
};

}  // namespace VL::ORA::DB
