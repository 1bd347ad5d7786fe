#pragma once

// What a component sees of the list it lies in: the rack's own list, the
// list of the global effects, or the list of a container component. The
// component model needs only these answers (which list, whose, its
// modulation database).
//
// The intrusive list itself (VL::ORA::DB::ComponentContainer) lives here too,
// below the rack database, so that the rack and the container components
// share one list class and one link/unlink core for their undo commands.

#include <cstdint>
#include <memory>

namespace VL::ORA::COMP {

class Component;
class ModulationRegistry;

class ComponentList {
 public:
  virtual ~ComponentList() = default;
  // The container component whose list this is; null for the rack's own.
  virtual Component* listOwner() const = 0;
  // True for a container component's list, false for the rack's own.
  virtual bool isSubContainer() const = 0;
  // The list's modulation database; null while it has none.
  virtual ModulationRegistry* modulationDatabase() const { return nullptr; }
};

}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

// The intrusive list; it does not own its components. With `notify`,
// linking calls the component's aboutToBeAdded before and attachToRack
// after (the component is first given this list), unlinking calls
// detachFromRack before and removedFromContainer after, a move
// aboutToBeMoved before and followContainerPower after. Every operation
// ends with changed().
class ComponentContainer : public VL::ORA::COMP::ComponentList {
 public:
  ~ComponentContainer() override = default;
  // A new component of the type for this list; null in the base.
  virtual std::unique_ptr<VL::ORA::COMP::Component> createComponent(uint32_t typeId);
  virtual void append(VL::ORA::COMP::Component* component, bool notify = true);
  // Unlinks the component; its own links are left as they were.
  virtual void remove(VL::ORA::COMP::Component* component, bool notify = true);
  // After the reference (after = true) or before it; a null reference
  // appends.
  virtual void insert(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool after,
                      bool notify = true);
  // Unlinks the component and links it again: where 0 before the
  // reference, 1 after it (a null reference: at the end); any other value
  // leaves it unlinked.
  virtual void move(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, int32_t where,
                    bool notify = true);
  // Unlinks every component from the end, without hooks.
  virtual void clear();
  virtual void changed() {}
  int32_t componentCount() const;
  VL::ORA::COMP::Component* first() const { return first_; }
  VL::ORA::COMP::Component* last() const { return last_; }
  // Whether the component is linked in this list (a walk from first).
  bool holds(const VL::ORA::COMP::Component* component) const;
  // Whether the links agree: first and last are the ends, every next has
  // its previous pointing back, and the walk ends (no cycle).
  bool linksConsistent() const;

  // The link/unlink core of every undo command that takes a component out
  // of a list and puts it back (the rack's and the container components'):
  // takeOut unlinks a component the list holds, with notifications, and
  // answers whether its processing ran (false, nothing done, when the list
  // does not hold it); putBack links it with notifications next to the
  // reference (before it, or after it with `after`; a null reference
  // appends, and so does a reference the list no longer holds) and, when
  // it ran before, switches its power on again (with a fade). putBack does
  // nothing for a component the list already holds.
  bool takeOut(VL::ORA::COMP::Component* component);
  void putBack(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool after, bool wasRunning);

  // The rack's own list: no owning component.
  VL::ORA::COMP::Component* listOwner() const override { return nullptr; }
  bool isSubContainer() const override { return false; }

 protected:
  void link(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool after);
  void unlink(VL::ORA::COMP::Component* component);
  VL::ORA::COMP::Component* first_ = nullptr;
  VL::ORA::COMP::Component* last_ = nullptr;
};

}  // namespace VL::ORA::DB
