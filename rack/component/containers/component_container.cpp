#include "rack/component/containers/component_container.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/stream.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/containers/container_commands.h"
#include "rack/component/content_locations.h"
#include "rack/component/undo.h"
#include "rack/database/rack.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

// The root of a copied container's content.
constexpr const char* kCopyRoot = "container-copy";

// The first child element of an element (null when there is none).
XmlNode firstElementOf(const XmlNode& element) {
  XmlNode child = element;
  return child.firstChildElement() ? child : XmlNode();
}

// Swaps a saved document with the one it holds, in every perform: the
// undoable removal of saved connections (it shares the document, so it
// outlives the container's modulation object).
class SwapSavedModulation : public VL::PM::UndoCommand {
 public:
  explicit SwapSavedModulation(std::shared_ptr<VL::GP::Document> saved) : saved_(std::move(saved)) {
    setName("Remove All Connections");
  }
  bool perform(bool forward, int mode) override {
    (void)forward;
    (void)mode;
    std::swap(*saved_, held_);
    return true;
  }

 private:
  std::shared_ptr<VL::GP::Document> saved_;
  VL::GP::Document held_;
};

// The modulation connections as they were read, written back unchanged:
// what a container keeps while its rack offers no modulation database.
class SavedModulation : public ContainerModulation {
 public:
  explicit SavedModulation(const ComponentContainer& owner) : owner_(owner) {}
  void removeAllConnections(bool record) override {
    ContainerRack* rack = owner_.containerRack();
    if (record && rack != nullptr && !saved_->isEmpty()) {
      rack->executeContainerCommand(std::make_unique<SwapSavedModulation>(saved_), 1);
      return;
    }
    saved_->clear();
  }
  void removeConnectionsToComponent(Component& component) override { (void)component; }
  void writeXml(XmlNode& parent) const override {
    const XmlNode saved = saved_->isEmpty() ? XmlNode() : firstElementOf(saved_->rootElement());
    if (!saved.isNull() && !parent.appendCopyOf(saved).isNull()) return;
    XmlNode empty = parent.appendChildElement("modulationdb");
    empty.setAttribute("num-connections", XmlValue::fromInt(0));
  }
  void readXml(const XmlNode& element) override {
    XmlNode found;
    if (element.hasName("modulationdb"))
      found = element;
    else if (!findXmlChildByName("modulationdb", element, found))
      return;
    // A document of its own holds the copy under a holder root.
    saved_->clear();
    if (!saved_->create("saved-modulation")) return;
    XmlNode holder = saved_->rootElement();
    if (holder.appendCopyOf(found).isNull()) saved_->clear();
  }

 private:
  const ComponentContainer& owner_;
  std::shared_ptr<VL::GP::Document> saved_ = std::make_shared<VL::GP::Document>();
};

// Reports its counter back when it ends (also when a read throws).
class DirectBatch {
 public:
  explicit DirectBatch(ContainerRack* rack) : rack_(rack) {
    if (rack_ != nullptr) rack_->beginContainerBatch();
  }
  ~DirectBatch() {
    if (rack_ != nullptr) rack_->endContainerBatch();
  }
  DirectBatch(const DirectBatch&) = delete;
  DirectBatch& operator=(const DirectBatch&) = delete;

 private:
  ContainerRack* rack_;
};

// The undoable compilation bracket for the scope.
class UndoableBatch {
 public:
  explicit UndoableBatch(ContainerRack& rack) : rack_(rack) { rack_.suppressContainerCompilation(true); }
  ~UndoableBatch() {
    try {
      rack_.suppressContainerCompilation(false);
    } catch (...) {
      // The counter was lowered before the compile that failed.
    }
  }
  UndoableBatch(const UndoableBatch&) = delete;
  UndoableBatch& operator=(const UndoableBatch&) = delete;

 private:
  ContainerRack& rack_;
};

}  // namespace

ComponentContainer::ComponentContainer() : modulation_(std::make_unique<SavedModulation>(*this)) {}

ComponentContainer::~ComponentContainer() {
  for (Component* c : setAside_)
    if (!holds(c)) {
      c->deleteChildren();
      delete c;
    }
  while (Component* c = last_) {
    unlink(c);
    c->deleteChildren();
    delete c;
  }
}

ContainerRack* ComponentContainer::containerRack() const {
  return rack() != nullptr ? static_cast<ContainerRack*>(rack()) : nullptr;
}

void ComponentContainer::setContainerModulation(std::unique_ptr<ContainerModulation> modulation) {
  if (modulation_) modulation_->setRegistered(false);
  modulation_ = modulation != nullptr ? std::move(modulation) : std::make_unique<SavedModulation>(*this);
  modulationChosen_ = true;
}

void ComponentContainer::ensureContainerModulation() {
  if (modulationChosen_) return;
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return;
  modulationChosen_ = true;
  std::unique_ptr<ContainerModulation> made = rack->createContainerModulation(*this);
  if (made == nullptr) return;
  // The connections kept as read go over into the database once the
  // children's sources have joined it.
  VL::GP::Document kept;
  const bool haveKept = kept.create("kept-modulation");
  if (haveKept) {
    XmlNode holder = kept.rootElement();
    modulation_->writeXml(holder);
  }
  modulation_ = std::move(made);
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c->audio() != nullptr) c->audio()->addModulationSources();
  if (haveKept) modulation_->readXml(kept.rootElement());
}

ModulationRegistry* ComponentContainer::modulationDatabase() const { return modulation_->registry(); }

bool ComponentContainer::containsChild(const Component* component) const { return holds(component); }

bool ComponentContainer::acceptsType(uint32_t typeId) const {
  if (typeId == kGlobalFxType) return false;
  return !(typeId == kContainerType && this->typeId() == kContainerType);
}

bool ComponentContainer::acceptsChild(const Component& component) const {
  if (!acceptsType(component.typeId())) return false;
  // A container of another kind would nest without bound.
  return !component.isContainer() || component.typeId() == kContainerType;
}

// ---------------------------------------------------------------------------
// Component notifications

void ComponentContainer::databaseChanged() {
  Component::databaseChanged();
  for (Component* c = first_; c != nullptr; c = c->next) attachChild(*c);
}

void ComponentContainer::releaseAudio() {
  deleteChildren();
  Component::releaseAudio();
}

void ComponentContainer::enterProcessingList() {
  Component::enterProcessingList();
  for (Component* c = first_; c != nullptr; c = c->next) c->enterProcessingList();
}

void ComponentContainer::leaveProcessingList() {
  Component::leaveProcessingList();
  for (Component* c = first_; c != nullptr; c = c->next) c->leaveProcessingList();
}

bool ComponentContainer::inProcessingList() const { return first_ == nullptr; }

bool ComponentContainer::notInProcessingList() const { return first_ != nullptr; }

std::vector<Component*> ComponentContainer::takeSetAside() {
  std::vector<Component*> taken;
  for (Component* c : setAside_)
    if (!holds(c)) taken.push_back(c);
  setAside_.clear();
  return taken;
}

void ComponentContainer::rememberOnce(Component* component) {
  const auto found = std::find(unremembered_.begin(), unremembered_.end(), component);
  if (found == unremembered_.end()) return;
  unremembered_.erase(found);
  if (ContainerRack* rack = containerRack()) rack->rememberContainerComponent(component);
}

void ComponentContainer::deleteChildren() {
  ContainerRack* rack = containerRack();
  // Each child leaves this container before deferred deletion takes it:
  // its references go while the container's database still serves it, and
  // the deletion, which may run after the container is gone, never reaches
  // the container through it.
  auto dispose = [&](Component* c) {
    c->previous = nullptr;
    c->next = nullptr;
    if (rack == nullptr) {
      c->deleteChildren();
      delete c;
      return;
    }
    rack->forgetContainerComponent(c);
    rack->detachContainerComponent(*c);
    c->setContainer(nullptr);
    rack->deleteContainerComponent(c, false, nullptr);
  };
  for (Component* c : takeSetAside()) dispose(c);
  while (Component* c = last_) {
    unlink(c);
    dispose(c);
  }
  changed();
}

void ComponentContainer::detachFromRack() {
  // The children's detach drops their sources and with them the
  // connections; the next attach reads them back (an undone removal of the
  // container brings its inner connections with it).
  if (modulation_->registry() != nullptr) {
    auto held = std::make_unique<VL::GP::Document>();
    if (held->create("detached-modulation")) {
      XmlNode holder = held->rootElement();
      modulation_->writeXml(holder);
      detachedModulation_ = std::move(held);
    }
  }
  for (Component* c = first_; c != nullptr; c = c->next) c->detachFromRack();
  Component::detachFromRack();
  if (ContainerRack* rack = containerRack()) rack->forgetContainerComponent(this);
}

void ComponentContainer::aboutToBeAdded() {
  Component::aboutToBeAdded();
  for (Component* c = first_; c != nullptr; c = c->next) c->aboutToBeAdded();
}

void ComponentContainer::attachToRack() {
  ensureContainerModulation();
  modulation_->setRegistered(true);
  for (Component* c = first_; c != nullptr; c = c->next) {
    c->attachToRack();
    if (c->audio() != nullptr) c->audio()->reapplyParameters();
  }
  if (detachedModulation_ != nullptr) {
    modulation_->readXml(detachedModulation_->rootElement());
    detachedModulation_.reset();
  }
  Component::attachToRack();
}

void ComponentContainer::removedFromContainer() {
  for (Component* c = first_; c != nullptr; c = c->next) c->removedFromContainer();
  Component::removedFromContainer();
  modulation_->setRegistered(false);
}

void ComponentContainer::setStereo(bool on) {
  for (Component* c = first_; c != nullptr; c = c->next) c->setStereo(on);
}

bool ComponentContainer::isOff() const {
  if (audio() != nullptr && audio()->audioDataForRead() != nullptr) return Component::isOff();
  return hasOnOffSwitch() && !isPowered();
}

bool ComponentContainer::hasOnOffSwitch() const { return audio() != nullptr && audio()->powerParameter() != nullptr; }

// ---------------------------------------------------------------------------
// Creating and attaching

std::unique_ptr<Component> ComponentContainer::createComponent(uint32_t typeId) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr || !acceptsType(typeId)) return nullptr;
  // The children's sources join the container's own database.
  ensureContainerModulation();
  std::unique_ptr<Component> created = rack->createContainerComponent(typeId);
  if (created == nullptr || !acceptsChild(*created)) return nullptr;
  attachComponent(created.get());
  return created;
}

void ComponentContainer::attachComponent(Component* component) {
  if (component == nullptr) return;
  // The rack's instance counter, never the object's address: the low bits
  // of two live objects' addresses may be equal.
  if (ContainerRack* rack = containerRack()) component->setSerial(rack->nextInstanceSerial());
  if (component->database() != database_) attachChild(*component);
  component->setContainer(this);
  component->setRack(rack());
  component->configure(rack());
  unremembered_.push_back(component);
}

// ---------------------------------------------------------------------------
// Insert and remove

void ComponentContainer::insertComponent(Component* component, Component* reference, bool after, bool withCompanions) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr || component == nullptr || component == reference || holds(component)) return;
  // A component another list still holds is moved, never linked twice.
  if (auto* other = dynamic_cast<VL::ORA::DB::ComponentContainer*>(component->container()))
    if (other != this && other->holds(component)) return;
  if (!acceptsChild(*component)) return;
  if (reference != nullptr && !holds(reference)) reference = nullptr;
  if (component->rack() == nullptr) attachComponent(component);
  VL::PM::ScopedUndoTransaction transaction(&rack->containerUndoSubscriber(),
                                            "Insert Component: " + rack->containerTypeName(component->typeId()));
  UndoableBatch batch(*rack);
  rememberOnce(component);
  rack->executeContainerCommand(std::make_unique<ComponentContainerInsertCommand>(*this, component, reference, after),
                                1);
  if (!withCompanions) return;
  Component* previous = component;
  for (int32_t i = 0; i < component->companionCount(); ++i) {
    Component* companion = component->companionAt(i);
    if (companion == nullptr || holds(companion)) continue;
    if (companion->rack() == nullptr) attachComponent(companion);
    insertComponent(companion, previous, true, false);
    if (companion->audio() != nullptr) companion->audio()->initializeParameters();
    previous = companion;
  }
  insertAutoInserts(component);
}

void ComponentContainer::insertAutoInserts(Component* component) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr || !component->wantsAutoInserts()) return;
  // As in the rack's own list: behind the component's last companion, each
  // after the one before.
  const int32_t companions = component->companionCount();
  Component* previous = companions > 0 ? component->companionAt(companions - 1) : nullptr;
  if (previous == nullptr || !holds(previous)) previous = component;
  for (int32_t i = 0; i < component->autoInsertCount(); ++i) {
    std::unique_ptr<Component> created = createComponent(component->autoInsertType(i));
    if (created == nullptr) continue;
    Component* added = created.release();
    insertComponent(added, previous, true, false);
    previous = added;
    if (added->audio() != nullptr) added->audio()->initializeParameters();
    component->setUpAutoInsert(i, added);
    if (rack->containerTakesStereo(added->typeId())) added->setStereo(true);
    added->switchAudioOn();
  }
}

void ComponentContainer::removeComponent(Component* component, bool withCompanions) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr || component == nullptr || !holds(component)) return;
  VL::PM::ScopedUndoTransaction transaction(&rack->containerUndoSubscriber(),
                                            "Remove " + rack->containerTypeName(component->typeId()));
  UndoableBatch batch(*rack);
  if (withCompanions && component->owner() != nullptr && holds(component->owner())) component = component->owner();
  // One member of the group: its references, its unlinking, its deletion.
  auto removeOne = [&](Component* c) {
    if (!holds(c)) return;
    rack->unregisterContainerComponent(*c, modulationDatabase());
    rack->executeContainerCommand(std::make_unique<ComponentContainerRemoveComponent>(*rack, *this, c, c->next), 1);
    rack->deleteContainerComponent(c, true, modulationDatabase());
  };
  if (withCompanions)
    for (int32_t i = component->companionCount() - 1; i >= 0; --i)
      if (Component* companion = component->companionAt(i)) removeOne(companion);
  removeOne(component);
}

// ---------------------------------------------------------------------------
// Replace and swap

void ComponentContainer::setUpNewComponent(Component* component, const std::string& presetPath,
                                           const std::string& presetName) {
  (void)presetPath;
  if (component->audio() != nullptr) component->audio()->initializeParameters();
  // A named preset is applied by the caller that knows the preset library;
  // without one the component starts from its initial preset.
  if (presetName.empty()) component->loadInitPreset();
  if (ContainerRack* rack = containerRack())
    if (rack->containerTakesStereo(component->typeId())) component->setStereo(true);
}

Component* ComponentContainer::replaceComponents(std::vector<Component*> selection, uint32_t typeId,
                                                 const std::string& presetPath, const std::string& presetName) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return nullptr;
  // The selection in list order (the direct children only).
  std::vector<Component*> ordered;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (std::find(selection.begin(), selection.end(), c) != selection.end()) ordered.push_back(c);
  std::unique_ptr<Component> created = createComponent(typeId);
  if (created == nullptr) return nullptr;
  Component* added = created.release();
  VL::PM::ScopedUndoTransaction transaction(&rack->containerUndoSubscriber(),
                                            "Create Component: " + rack->containerTypeName(typeId));
  UndoableBatch batch(*rack);
  rememberOnce(added);
  // The earliest selected child's group starts at its owner.
  Component* previous = nullptr;
  if (!ordered.empty()) {
    Component* earliest = ordered.front();
    if (earliest->owner() != nullptr && holds(earliest->owner())) earliest = earliest->owner();
    previous = earliest->previous;
  }
  for (Component* c : ordered)
    if (holds(c)) removeComponent(c, true);
  // The noted neighbour may have gone with a group; fall back to the front.
  if (previous != nullptr && !holds(previous)) previous = nullptr;
  if (previous != nullptr)
    insertComponent(added, previous, true, true);
  else
    insertComponent(added, first_, false, true);
  setUpNewComponent(added, presetPath, presetName);
  return added;
}

Component* ComponentContainer::swapComponent(Component* old, uint32_t typeId, const std::string& presetPath,
                                             const std::string& presetName) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr || old == nullptr || !holds(old)) return nullptr;
  std::unique_ptr<Component> created = createComponent(typeId);
  if (created == nullptr) return nullptr;
  Component* added = created.release();
  VL::PM::ScopedUndoTransaction transaction(&rack->containerUndoSubscriber(),
                                            "Create Component: " + rack->containerTypeName(typeId));
  UndoableBatch batch(*rack);
  rememberOnce(added);
  {
    VL::PM::ScopedUndoTransaction swap(&rack->containerUndoSubscriber(), "Component Swap");
    UndoableBatch inner(*rack);
    // The old component goes with its whole group, so the neighbour is
    // taken outside the group: a split part's companions never serve as
    // the reference (they leave with it).
    Component* group = old->owner() != nullptr && holds(old->owner()) ? old->owner() : old;
    Component* last = group;
    for (int32_t i = 0; i < group->companionCount(); ++i)
      if (Component* companion = group->companionAt(i))
        if (holds(companion)) last = companion;
    Component* reference = last->next;
    const bool after = reference == nullptr;
    if (after) reference = group->previous;
    removeComponent(group, true);
    if (reference != nullptr && !holds(reference)) reference = nullptr;
    insertComponent(added, reference, after, true);
  }
  setUpNewComponent(added, presetPath, presetName);
  return added;
}

// ---------------------------------------------------------------------------
// Clearing

void ComponentContainer::clearContainer() {
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return;
  VL::PM::ScopedUndoTransaction transaction(&rack->containerUndoSubscriber(), "Clear Container");
  UndoableBatch batch(*rack);
  modulation_->removeAllConnections(true);
  for (Component* c = first_; c != nullptr;) {
    if (c->isFix()) {
      c = c->next;
      continue;
    }
    Component* after = c->next;
    removeComponent(c, true);
    // A component that could not go is stepped over.
    c = holds(c) ? after : first_;
  }
  setTemplateNames(std::string(), std::string(), kPackUser);
}

void ComponentContainer::clearContainerAssignments(VL::PM::UndoSubscriber& subscriber) {
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return;
  VL::PM::ScopedUndoTransaction transaction(&subscriber, "Clear Container Assignments");
  UndoableBatch batch(*rack);
  modulation_->removeAllConnections(true);
  unregisterChildren();
}

void ComponentContainer::clearContent() {
  ContainerRack* rack = containerRack();
  DirectBatch batch(rack);
  for (Component* c = first_; c != nullptr;) {
    if (c->isFix()) {
      c = c->next;
      continue;
    }
    Component* group = c->owner() != nullptr && holds(c->owner()) ? c->owner() : c;
    auto takeOutOne = [&](Component* member) {
      if (!holds(member)) return;
      if (rack != nullptr) {
        rack->detachContainerComponent(*member);
        rack->forgetContainerComponent(member);
      }
      remove(member, true);
      member->previous = nullptr;
      member->next = nullptr;
      if (std::find(setAside_.begin(), setAside_.end(), member) == setAside_.end()) setAside_.push_back(member);
    };
    for (int32_t i = group->companionCount() - 1; i >= 0; --i)
      if (Component* companion = group->companionAt(i)) takeOutOne(companion);
    takeOutOne(group);
    if (holds(c)) takeOutOne(c);
    c = first_;
  }
  modulation_->removeAllConnections(false);
  setTemplateNames(std::string(), std::string(), kPackUser);
  if (rack != nullptr) rack->containerContentModified();
}

void ComponentContainer::unregisterChildren() {
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) rack->unregisterContainerComponent(*c, modulationDatabase());
}

void ComponentContainer::detachChildren() {
  ContainerRack* rack = containerRack();
  if (rack == nullptr) return;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) rack->detachContainerComponent(*c);
}

// ---------------------------------------------------------------------------
// State

XmlNode ComponentContainer::writeXml(XmlNode& parent) const {
  XmlNode element = Component::writeXml(parent);
  if (element.isNull()) return element;
  writeOwnXml(element);
  writeContainerXml(element);
  return element;
}

void ComponentContainer::readXml(const XmlNode& element) {
  if (!element.hasName("component")) return;
  readContent(element, false);
}

void ComponentContainer::writePresetXml(XmlNode& element) const {
  Component::writePresetXml(element);
  writeOwnXml(element);
  writeContainerXml(element);
}

void ComponentContainer::readPresetXml(const XmlNode& element) { readContent(element, true); }

void ComponentContainer::readContent(const XmlNode& element, bool preset) {
  DirectBatch batch(containerRack());
  clearContent();
  if (preset)
    Component::readPresetXml(element);
  else
    Component::readXml(element);
  readOwnXml(element);
  if (!preset) {
    readContainerXml(element);
    return;
  }
  // A preset's children are copies of what was saved, perhaps from a
  // container that still stands in the rack: they take identifiers of their
  // own (a child reused from an earlier load keeps the one it has).
  readContainerXmlAsCopy(element);
}

void ComponentContainer::readContainerXmlAsCopy(const XmlNode& element) {
  UuidTranslation fresh;
  freshUuids_ = &fresh;
  struct Reset {
    UuidTranslation*& pointer;
    ~Reset() { pointer = nullptr; }
  } reset{freshUuids_};
  readContainerXml(element);
}

void ComponentContainer::writeContainerXml(XmlNode& parent) const {
  XmlNode content = parent.appendChildElement("component-container");
  if (content.isNull()) return;
  content.setAttribute("num-components", XmlValue::fromInt(componentCount()));
  for (Component* c = first_; c != nullptr; c = c->next) {
    XmlNode data = content.appendChildElement("component-data");
    data.setAttribute("component-id", XmlValue::fromInt(int32_t(c->typeId())));
    c->writeXml(data);
  }
  content.setAttribute("content-visibility", contentVisible_ ? "1" : "0");
  modulation_->writeXml(parent);
}

bool ComponentContainer::readContainerXml(const XmlNode& element) {
  ContainerRack* rack = containerRack();
  DirectBatch batch(rack);
  std::vector<Component*> reuse;
  reuse.swap(reuseList_);
  XmlNode content;
  if (element.hasName("component-container"))
    content = element;
  else if (!findXmlChildByName("component-container", element, content))
    return true;
  std::string text;
  if (!content.getAttribute("num-components", text)) return true;
  const uint32_t count = uint32_t(XmlValue::toInt(text));
  XmlNode entry = firstElementOf(content);
  if (entry.isNull()) return true;
  if (!reuse.empty() && reuse.size() != count) reuse.clear();
  for (uint32_t i = 0; i < count && !entry.isNull(); ++i) {
    XmlNode current = entry;
    if (!entry.nextSiblingElement()) entry = XmlNode();
    std::string id;
    // An entry without its type ends the read: what was read stays, the
    // rest (and the visibility and connections) is not read.
    if (!current.getAttribute("component-id", id)) return false;
    const uint32_t typeId = uint32_t(XmlValue::toInt(id));
    // One loop machine per rack; a second one is dropped.
    if (typeId == kLoopMachineType && rack != nullptr && rack->rackLoopMachine() != nullptr) continue;
    // Nesting the rack does not allow (a file that nests containers deeper
    // is read without its inner containers, never recursively without
    // bound).
    if (!acceptsType(typeId)) continue;
    Component* component = nullptr;
    bool reused = false;
    if (i < reuse.size() && reuse[i] != nullptr && reuse[i]->typeId() == typeId && !holds(reuse[i])) {
      component = reuse[i];
      reused = true;
      setAside_.erase(std::remove(setAside_.begin(), setAside_.end(), component), setAside_.end());
    } else {
      std::unique_ptr<Component> created = createComponent(typeId);
      component = created.release();
    }
    if (component == nullptr) continue;
    // Owned by the list from now on.
    unremembered_.erase(std::remove(unremembered_.begin(), unremembered_.end(), component), unremembered_.end());
    component->previous = nullptr;
    component->next = nullptr;
    append(component, true);
    if (component->audio() != nullptr) component->audio()->initializeParameters();
    const XmlNode state = firstElementOf(current);
    const Uuid kept = component->uuid();
    if (!state.isNull()) component->readXml(state);
    if (freshUuids_ != nullptr) {
      const Uuid stored = component->uuid();
      component->setUuid(reused ? kept : newUuid());
      (*freshUuids_)[stored] = component->uuid();
    }
  }
  if (content.getAttribute("content-visibility", text)) contentVisible_ = XmlValue::toUInt(text) != 0;
  if (freshUuids_ != nullptr) translateConnectionIds(element, *freshUuids_);
  modulation_->readXml(element);
  return true;
}

// ---------------------------------------------------------------------------
// Copies

bool ComponentContainer::writeChunkForCopy(VL::GP::Stream& stream) const {
  writeChunk(stream);
  VL::GP::Document document;
  if (!document.create(kCopyRoot)) throw VL::ORA::DB::ChunkBlockError("the container's content cannot be copied");
  XmlNode root = document.rootElement();
  writeOwnXml(root);
  writeContainerXml(root);
  if (!document.write(stream, true) || !stream.good())
    throw VL::ORA::DB::ChunkBlockError("the container's content cannot be copied");
  return true;
}

bool ComponentContainer::readChunkFromCopy(VL::GP::Stream& stream, int64_t end) {
  if (!readChunk(stream)) return false;
  if (stream.tell() >= end) return true;
  VL::GP::Document document;
  if (!document.readFromStream(stream)) return false;
  const XmlNode root = document.rootElement();
  if (root.isNull() || !root.hasName(kCopyRoot)) return false;
  DirectBatch batch(containerRack());
  clearContent();
  readOwnXml(root);
  readContainerXmlAsCopy(root);
  return true;
}

}  // namespace VL::ORA::COMP
