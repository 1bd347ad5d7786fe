#pragma once

// What a component sees of the list it lies in: the rack's own list, the
// list of the global effects, or the list of a container component. The
// rack database's component container implements it; the component model
// needs only these answers (which list, whose, its modulation database).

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
