#include "rack/component/component_list.h"

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;

std::unique_ptr<Component> ComponentContainer::createComponent(uint32_t typeId) {
  (void)typeId;
  return nullptr;
}

void ComponentContainer::append(Component* c, bool notify) { insert(c, nullptr, true, notify); }

void ComponentContainer::insert(Component* c, Component* ref, bool after, bool notify) {
  if (c == nullptr || c == ref) return;
  if (notify) {
    c->setContainer(this);
    c->aboutToBeAdded();
  }
  link(c, ref, after);
  if (notify) c->attachToRack();
  changed();
}

void ComponentContainer::link(Component* c, Component* ref, bool after) {
  if (ref == nullptr) {
    c->previous = last_;
    c->next = nullptr;
    if (last_ != nullptr)
      last_->next = c;
    else
      first_ = c;
    last_ = c;
    return;
  }
  if (after) {
    c->previous = ref;
    c->next = ref->next;
    if (ref->next != nullptr)
      ref->next->previous = c;
    else
      last_ = c;
    ref->next = c;
  } else {
    c->next = ref;
    c->previous = ref->previous;
    if (ref->previous != nullptr)
      ref->previous->next = c;
    else
      first_ = c;
    ref->previous = c;
  }
}

void ComponentContainer::unlink(Component* c) {
  if (c->previous != nullptr)
    c->previous->next = c->next;
  else if (first_ == c)
    first_ = c->next;
  if (c->next != nullptr)
    c->next->previous = c->previous;
  else if (last_ == c)
    last_ = c->previous;
}

void ComponentContainer::remove(Component* c, bool notify) {
  if (c == nullptr) return;
  if (notify) c->detachFromRack();
  unlink(c);
  if (notify) c->removedFromContainer();
  changed();
}

void ComponentContainer::move(Component* c, Component* ref, int32_t where, bool notify) {
  if (c == nullptr || c == ref) return;
  if (notify) c->aboutToBeMoved();
  unlink(c);
  if (where == 0)
    link(c, ref, false);
  else if (where == 1)
    link(c, ref, true);
  if (notify) c->followContainerPower();
  changed();
}

void ComponentContainer::clear() {
  while (last_ != nullptr) {
    Component* c = last_;
    last_ = c->previous;
    if (last_ != nullptr) last_->next = nullptr;
  }
  first_ = nullptr;
  changed();
}

int32_t ComponentContainer::componentCount() const {
  int32_t n = 0;
  for (Component* c = first_; c != nullptr; c = c->next) ++n;
  return n;
}

bool ComponentContainer::holds(const Component* component) const {
  if (component == nullptr) return false;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c == component) return true;
  return false;
}

bool ComponentContainer::linksConsistent() const {
  if ((first_ == nullptr) != (last_ == nullptr)) return false;
  if (first_ != nullptr && (first_->previous != nullptr || last_->next != nullptr)) return false;
  // A walk longer than any list can be ends the check: a cycle.
  size_t steps = 0;
  const Component* previous = nullptr;
  for (const Component* c = first_; c != nullptr; c = c->next) {
    if (c->previous != previous || ++steps > (size_t(1) << 24)) return false;
    previous = c;
  }
  return previous == last_;
}

bool ComponentContainer::takeOut(Component* component) {
  if (!holds(component)) return false;
  const bool wasRunning = !component->isOff();
  remove(component, true);
  return wasRunning;
}

void ComponentContainer::putBack(Component* component, Component* reference, bool after, bool wasRunning) {
  if (component == nullptr || holds(component)) return;
  // A reference that left this list since cannot be a neighbour: linking
  // next to it would splice the component into another list.
  if (reference != nullptr && !holds(reference)) reference = nullptr;
  if (reference == nullptr)
    append(component, true);
  else
    insert(component, reference, after, true);
  if (wasRunning && component->audio() != nullptr) component->audio()->applyPower(true);
}

}  // namespace VL::ORA::DB
