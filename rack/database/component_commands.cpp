#include "rack/database/component_commands.h"

#include <utility>

#include "platform/stream.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/rack_lock.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;

namespace {

// The list that holds (or held) the component: its container, or the
// rack's own list.
ComponentContainer& listOf(Rack& rack, const Component* component) {
  if (auto* list = dynamic_cast<ComponentContainer*>(component->container())) return *list;
  return rack;
}

// The component's chunk (empty when it cannot be written).
std::vector<uint8_t> chunkOf(const Component& component, uint64_t growth) {
  try {
    VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, growth);
    component.writeChunk(out);
    return out.writtenBytes();
  } catch (const ChunkBlockError&) {
    return {};
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Insert and remove

ManipulateRack::ManipulateRack(Rack& rack, Component* component, Component* neighbour, bool insertBefore)
    : rack_(rack), component_(component), neighbour_(neighbour), insertBefore_(insertBefore) {}

bool ManipulateRack::manipulate(bool insert) {
  RackAccessLock access;
  rack_.lock(access, 1);
  ComponentContainer& list = listOf(rack_, component_);
  if (insert) {
    list.putBack(component_, neighbour_, !insertBefore_, wasRunning_);
  } else if (list.holds(component_)) {
    neighbour_ = component_->next;
    insertBefore_ = true;
    wasRunning_ = list.takeOut(component_);
    rack_.forgetSelected(component_);
  }
  rack_.compile(true);
  return true;
}

InsertComponent::InsertComponent(Rack& rack, Component* component, Component* reference, bool before)
    : ManipulateRack(rack, component, reference, before) {
  setName("Insert Component");
}

bool InsertComponent::perform(bool forward, int mode) {
  (void)mode;
  return manipulate(forward);
}

RemoveComponent::RemoveComponent(Rack& rack, Component* component) : ManipulateRack(rack, component, nullptr, true) {
  setName("RemoveComponent");
}

bool RemoveComponent::prepare() {
  savedState_.name = component_->templateName();
  savedBank_ = component_->templateBank();
  savedPack_ = component_->packId();
  // The component's own chunk: everything it saves, its power state
  // included (a preset document would switch it on when read back).
  savedState_.format = 0;
  savedState_.data = chunkOf(*component_, 1024);
  return true;
}

bool RemoveComponent::perform(bool forward, int mode) {
  (void)mode;
  const bool done = manipulate(!forward);
  if (done && !forward && !component_->isContainer() && !savedState_.data.empty()) {
    component_->loadState(savedState_);
    component_->setTemplateNames(savedState_.name, savedBank_, savedPack_);
  }
  return done;
}

// ---------------------------------------------------------------------------
// Move

MoveComponent::MoveComponent(Rack& rack, Component* component, Component* reference, bool before)
    : rack_(rack), component_(component), reference_(reference), insertBefore_(before) {
  setName("Move Component");
}

bool MoveComponent::perform(bool forward, int mode) {
  (void)forward;
  (void)mode;
  if (component_ == nullptr || component_ == reference_) return true;
  RackAccessLock access;
  rack_.lock(access, 1);
  Component* oldNext = component_->next;
  rack_.move(component_, reference_, reference_ == nullptr || !insertBefore_ ? 1 : 0, true);
  // The next perform puts it back: before its old next, or at the end.
  reference_ = oldNext;
  insertBefore_ = true;
  return true;
}

// ---------------------------------------------------------------------------
// Remember

RememberComponent::RememberComponent(Rack& rack, Component* component) : rack_(rack), component_(component) {
  setName("Remember Component");
}

bool RememberComponent::discard() {
  if (applied() || component_ == nullptr) return true;
  Database* db = rack_.database();
  if (db != nullptr && db->componentsDatabase() != nullptr) {
    if (RealTimeControlDatabase* realTime = db->realTimeControlDatabase()) realTime->dropComponent(*component_);
    db->componentsDatabase()->queueForDeletion(component_);
  }
  component_ = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Snapshot

ComponentSnapshot::ComponentSnapshot(Rack& rack, Component* component) : rack_(rack), component_(component) {
  setName("Component Snapshot");
}

bool ComponentSnapshot::perform(bool forward, int mode) {
  (void)forward;
  (void)mode;
  if (component_ == nullptr) return true;
  RackAccessLock access;
  rack_.lock(access, 0);
  std::vector<uint8_t> now = chunkOf(*component_, 128);
  if (hasStored_ && !stored_.empty()) {
    VL::GP::MemoryStream in;
    if (in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(stored_.data()), stored_.size()))
      component_->readChunk(in);
  }
  stored_ = std::move(now);
  hasStored_ = true;
  return true;
}

bool ComponentSnapshot::discard() {
  stored_.clear();
  stored_.shrink_to_fit();
  hasStored_ = false;
  return true;
}

// ---------------------------------------------------------------------------
// Suppress

SurpressCompilation::SurpressCompilation(Rack& rack, bool begin) : rack_(rack), begin_(begin) {
  setName("Suppress Compilation");
}

bool SurpressCompilation::perform(bool forward, int mode) {
  (void)mode;
  rack_.stepSuppressCount(forward == begin_ ? 1 : -1);
  return true;
}

}  // namespace VL::ORA::DB
