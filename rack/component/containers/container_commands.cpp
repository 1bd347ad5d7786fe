#include "rack/component/containers/container_commands.h"

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/component_list.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/rack_lock.h"

namespace VL::ORA::COMP {

bool listAccepts(const VL::ORA::DB::ComponentContainer& list, const Component& component) {
  const auto* container = dynamic_cast<const ComponentContainer*>(list.listOwner());
  return container == nullptr || container->acceptsType(component.typeId());
}

// ---------------------------------------------------------------------------
// Insert

ComponentContainerInsertCommand::ComponentContainerInsertCommand(ComponentContainer& container, Component* component,
                                                                 Component* reference, bool after)
    : container_(container), component_(component), reference_(reference), after_(after) {
  setName("Container Insert Component");
}

bool ComponentContainerInsertCommand::perform(bool forward, int mode) {
  (void)mode;
  ContainerRack* rack = container_.containerRack();
  VL::ORA::DB::RackAccessLock access;
  if (rack != nullptr) rack->lockForContainer(access, 1);
  if (forward) {
    container_.putBack(component_, reference_, after_, false);
  } else {
    container_.takeOut(component_);
    if (rack != nullptr) rack->forgetContainerComponent(component_);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Remove

ComponentContainerRemoveComponent::ComponentContainerRemoveComponent(ContainerRack& rack,
                                                                     VL::ORA::DB::ComponentContainer& list,
                                                                     Component* component, Component* reference)
    : rack_(rack), list_(list), component_(component), reference_(reference) {
  setName("Container Remove Component");
}

bool ComponentContainerRemoveComponent::perform(bool forward, int mode) {
  (void)mode;
  VL::ORA::DB::RackAccessLock access;
  rack_.lockForContainer(access, 1);
  if (forward) {
    if (list_.holds(component_)) {
      wasRunning_ = list_.takeOut(component_);
      rack_.forgetContainerComponent(component_);
    }
  } else if (!list_.holds(component_)) {
    list_.putBack(component_, reference_, false, wasRunning_);
    if (component_->audio() != nullptr) component_->audio()->reapplyParameters();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Move

ComponentContainerMoveComponentCommand::ComponentContainerMoveComponentCommand(ContainerRack& rack,
                                                                               std::vector<Component*> components,
                                                                               VL::ORA::DB::ComponentContainer& source,
                                                                               VL::ORA::DB::ComponentContainer& target,
                                                                               Component* reference, int32_t position)
    : rack_(rack), source_(source), target_(target), reference_(reference), position_(position) {
  // What the target may not hold stays where it is (no nesting through a
  // move).
  for (Component* c : components)
    if (c != nullptr && (&source_ == &target_ || listAccepts(target_, *c))) entries_.emplace_back(c, c->next);
  if (&source_ != &target_)
    for (auto& entry : entries_) rack_.removeListConnections(source_, *entry.first);
}

void ComponentContainerMoveComponentCommand::carry(Component* c, VL::ORA::DB::ComponentContainer& from,
                                                   VL::ORA::DB::ComponentContainer& to, Component* reference,
                                                   int32_t position) {
  from.remove(c, false);
  ComponentAudioBase* audio = c->audio();
  if (audio != nullptr) {
    audio->removeModulationSources();
    audio->unregisterHostAutomation();
  }
  c->setContainer(&to);
  if (audio != nullptr) {
    audio->registerHostAutomation();
    audio->addModulationSources();
  }
  // A reference that is not in the target cannot be a neighbour.
  if (reference == nullptr || !to.holds(reference))
    to.append(c, false);
  else
    to.insert(c, reference, position != 0, false);
  c->followContainerPower();
}

bool ComponentContainerMoveComponentCommand::perform(bool forward, int mode) {
  (void)mode;
  VL::ORA::DB::RackAccessLock access;
  rack_.lockForContainer(access, 1);
  const bool sameList = &source_ == &target_;
  if (forward) {
    Component* reference = reference_;
    int32_t position = position_;
    for (auto& [c, next] : entries_) {
      (void)next;
      if (c == reference) continue;
      if (sameList) {
        if (reference != nullptr && source_.holds(reference))
          source_.move(c, reference, position, true);
        else
          source_.move(c, nullptr, 1, true);
      } else if (source_.holds(c)) {
        carry(c, source_, target_, reference, position);
      }
      reference = c;
      position = 1;
    }
    return true;
  }
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    auto [c, next] = *it;
    if (sameList) {
      if (next != nullptr && source_.holds(next))
        source_.move(c, next, 0, true);
      else if (source_.last() != c)
        source_.move(c, source_.last(), 1, true);
    } else if (target_.holds(c)) {
      carry(c, target_, source_, next, 0);
    }
  }
  return true;
}

}  // namespace VL::ORA::COMP
