#include "rack/database/rack.h"

#include <algorithm>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/containers/container_commands.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/parameter_undo_record.h"
#include "rack/database/component_commands.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using Uuid = std::array<uint8_t, 16>;

// ---------------------------------------------------------------------------
// Tree walk

Component* ComponentTreeIterator::step(Component* from) {
  Component* n = nullptr;
  const bool enter = from->isContainer() && !(mode_ == kSkipGlobalEffects && from->typeId() == Rack::kGlobalFxType);
  if (enter) {
    stack_.push_back(from);
    n = from->firstChild();
  } else {
    n = from->next;
  }
  // The end of a container's list: the walk resumes after the container.
  while (n == nullptr && !stack_.empty()) {
    Component* container = stack_.back();
    stack_.pop_back();
    n = container->next;
  }
  return n;
}

void ComponentTreeIterator::next() {
  if (current_ == nullptr) return;
  Component* n = step(current_);
  for (;;) {
    if (n == nullptr) break;
    if (mode_ == kLeavesOnly && n->isContainer()) {
      n = step(n);
      continue;
    }
    if (mode_ == kSkipGlobalEffects && n->typeId() == Rack::kGlobalFxType) {
      // Neither the container nor its insides.
      Component* after = n->next;
      while (after == nullptr && !stack_.empty()) {
        Component* container = stack_.back();
        stack_.pop_back();
        after = container->next;
      }
      n = after;
      continue;
    }
    break;
  }
  current_ = n;
}

// ---------------------------------------------------------------------------
// Rack

Rack::Rack() : audioRack_(this) {}

Rack::~Rack() {
  // Components still linked belong to the rack tree. The audio rack (the
  // last member) is destroyed after this body, so no list of it may hold
  // them: shutdown empties the lists first; without it nothing was built.
  audioRack_.setSystemComponent(nullptr);
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
  while (last_ != nullptr) {
    Component* c = last_;
    unlink(c);
    c->deleteChildren();
    delete c;
  }
}

void Rack::databaseChanged() {
  attachChild(audioRack_);
  for (Component* c = first_; c != nullptr; c = c->next) attachChild(*c);
}

std::unique_ptr<Component> Rack::createComponent(uint32_t typeId) {
  ComponentsDatabase* registry = database_ != nullptr ? database_->componentsDatabase() : nullptr;
  return registry != nullptr ? registry->createComponent(typeId) : nullptr;
}

std::string Rack::typeNameOf(const Component* component) const {
  if (database_ != nullptr && database_->componentsDatabase() != nullptr)
    if (const char* name = database_->componentsDatabase()->descriptorName(component->typeId())) return name;
  return component->typeName();
}

ComponentContainer* Rack::containerOf(const Component* component) {
  if (auto* list = dynamic_cast<ComponentContainer*>(component->container())) return list;
  return this;
}

bool Rack::isDefaultMonoAmplifier(const Database& database, uint32_t typeId) {
  const ComponentsDatabase* registry = database.componentsDatabase();
  return registry != nullptr && registry->isDefaultMonoAmplifier(typeId);
}

void Rack::addFixedComponents() {
  if (fixedComponentsAdded_ || database_ == nullptr) return;
  VL::PM::UndoBuffer* undo = database_->ownUndoBuffer();
  if (undo != nullptr) undo->setRecording(false);
  {
    RackAccessLock access;
    lock(access, 1);
    VL::PM::ScopedUndoTransaction transaction(this, "Add fixed components");
    SurpressCompilationScope batch(*this);
    struct Fixed {
      uint32_t typeId;
      size_t slot;
    };
    // Each is placed by its own rule, so the list order is not this one.
    const Fixed order[] = {
        {153000, kMacros},          {kXkType, kXk},      {6000, kStompdeck},    {63000, kStompdeck2},
        {83000, kStompdeck3},       {2000, kAudioIn},    {100, kRackHeader},    {69000, kTapeDeck1},
        {141000, kSidechainInput},  {4000, kTuner},      {12000, kMetronome},   {kAmpAnalyserType, kAmpAnalyser},
        {kGlobalFxType, kGlobalFx}, {70000, kTapeDeck2}, {55000, kPresetVolume}};
    for (const Fixed& f : order) {
      Component* c = createComponent(f.typeId).release();
      // A type no descriptor has leaves its slot empty.
      if (c == nullptr) continue;
      // A new rack shows only what the user switches on in the header: the
      // fixed components that are rows start hidden (a stored rack keeps
      // its own choice).
      if (f.slot == kTapeDeck1 || f.slot == kTapeDeck2 || f.slot == kSidechainInput || f.slot == kMetronome ||
          f.slot == kAmpAnalyser || f.slot == kPresetVolume || f.slot == kStompdeck || f.slot == kStompdeck2 ||
          f.slot == kStompdeck3 || f.slot == kXk)
        c->setVisible(false);
      fixedSlots_[f.slot].store(c);
      appendComponent(c, true, true, true);
    }
  }
  if (auto* header = headerComponent()) audioRack_.setSystemComponent(header->inOutAudio());
  if (undo != nullptr) {
    // The fixed components can never be undone.
    undo->setRecording(true);
    undo->clear();
  }
  fixedComponentsAdded_ = true;
}

// ---------------------------------------------------------------------------
// Component operations

void Rack::configureComponent(Component* component) {
  if (component == nullptr || component->rack() == this) return;
  VL::PM::ScopedUndoTransaction transaction(this, "configure " + typeNameOf(component));
  nextInstanceNumber_ += 100;
  component->setSerial(nextInstanceNumber_);
  if (component->database() != database_) attachChild(*component);
  component->setRack(this);
  component->configure(this);
  component->setViewMode(Component::kViewUnchosen);
  execute(std::make_unique<RememberComponent>(*this, component), 1);
}

void Rack::insertComponent(Component* component, bool activate, Component* reference, bool autoPosition,
                           bool withCompanions, bool before, bool loadInitPreset) {
  if (component == nullptr || component == reference) return;
  if (holds(component)) {
    moveComponent(component, reference, before);
    return;
  }
  VL::PM::ScopedUndoTransaction transaction(this, "insert " + typeNameOf(component));
  RackAccessLock access;
  lock(access, 1);
  const bool isNew = component->rack() != this;
  if (isNew) {
    configureComponent(component);
    if (database_ != nullptr && database_->instrument() != nullptr && database_->instrument()->componentsSuspended())
      component->suspend();
  }
  SurpressCompilationScope batch(*this);
  // A reference in another list cannot be a neighbour: the automatic place
  // (or the end) instead.
  if (reference != nullptr && !containerOf(component)->holds(reference)) {
    reference = nullptr;
    autoPosition = true;
    before = true;
  }
  if (reference == nullptr && autoPosition) reference = findInsertionPoint(component);
  {
    VL::PM::ScopedUndoTransaction insertion(this, "Insert Component");
    execute(std::make_unique<InsertComponent>(*this, component, reference, before), 1);
    if (withCompanions) insertCompanions(component);
    // A state being loaded brings its own cabinets.
    if (withCompanions && !loading_) insertAutoInserts(component);
  }
  if (isNew && component->typeId() != kXkType) {
    if (component->audio() != nullptr) component->audio()->initializeParameters();
    if (!loading_ && loadInitPreset) component->loadInitPreset();
  }
  if (activate && component->audio() != nullptr) component->audio()->applyPower(true);
}

void Rack::appendComponent(Component* component, bool activate, bool withCompanions, bool loadInitPreset) {
  if (component == nullptr) return;
  VL::PM::ScopedUndoTransaction transaction(this, "append " + typeNameOf(component));
  RackAccessLock access;
  lock(access, 1);
  insertComponent(component, activate, nullptr, true, withCompanions, true, loadInitPreset);
}

Component* Rack::appendComponent(std::unique_ptr<Component> component) {
  Component* raw = component.release();
  appendComponent(raw, true, true, true);
  return raw;
}

void Rack::insertCompanion(Component* component, Component* after) {
  insertComponent(component, true, after, false, false, false, false);
}

void Rack::removeCompanion(Component* component) { removeComponent(component, true); }

void Rack::insertCompanions(Component* leader) {
  if (leader == nullptr || leader->companionCount() <= 0) return;
  SurpressCompilationScope batch(*this);
  Component* previous = leader;
  for (int32_t i = 0; i < leader->companionCount(); ++i) {
    Component* companion = leader->companionAt(i);
    if (companion == nullptr) continue;
    insertComponent(companion, true, previous, false, true, false, true);
    previous = companion;
  }
}

void Rack::insertAutoInserts(Component* component) {
  if (component == nullptr || !component->wantsAutoInserts()) return;
  const int32_t count = component->autoInsertCount();
  if (count <= 0) return;
  SurpressCompilationScope batch(*this);
  // Behind the component's last companion, each after the one before.
  Component* previous = lastOfGroup(component);
  for (int32_t i = 0; i < count; ++i) {
    Component* added = createComponent(component->autoInsertType(i)).release();
    // A type no descriptor has is passed over.
    if (added == nullptr) continue;
    // In the component's own list.
    added->setContainer(component->container());
    configureComponent(added);
    execute(std::make_unique<InsertComponent>(*this, added, previous, false), 1);
    if (added->audio() != nullptr) added->audio()->initializeParameters();
    component->setUpAutoInsert(i, added);
    if (takesStereoInput(added->typeId())) added->setStereo(true);
    added->switchAudioOn();
    previous = added;
  }
}

bool Rack::loadComponentPreset(Component& component, const std::string& presetName, const std::string& bankName) {
  SoundDatabase* sound = database_ != nullptr ? database_->soundDatabase() : nullptr;
  return sound != nullptr && sound->loadComponentPreset(component, presetName, bankName);
}

Component* Rack::findInsertionPoint(const Component* component) const {
  (void)component;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c->isFix() && !c->placementFlagB()) return c;
  return nullptr;
}

void Rack::moveComponent(Component* component, Component* reference, bool before) {
  if (component == nullptr || component == reference || !holds(component)) return;
  if (reference != nullptr && !holds(reference)) return;
  VL::PM::ScopedUndoTransaction transaction(this, "move " + typeNameOf(component));
  RackAccessLock access;
  lock(access, 1);
  SurpressCompilationScope batch(*this);
  if (reference == nullptr) {
    reference = findInsertionPoint(component);
    before = true;
  }
  if (reference == component) return;
  VL::PM::ScopedUndoTransaction move(this, "Move Component");
  execute(std::make_unique<MoveComponent>(*this, component, reference, before), 1);
}

bool Rack::moveSelectedComponents(Component* reference, MovePlacement placement) {
  if (reference == nullptr) return false;
  revalidateSelection();
  const std::vector<Component*> moved = selection();
  if (moved.empty() || isSelected(reference)) return false;
  const bool before = placement == MovePlacement::kBefore;
  if (reference->isFix() && containerOf(reference) == this) {
    const auto [metronome, presetVolume] = componentPair();
    if (placement == MovePlacement::kAfter && metronome != nullptr) reference = metronome;
    if (placement == MovePlacement::kBefore && presetVolume != nullptr) reference = presetVolume;
  }
  ComponentContainer* from = containerOf(moved.front());
  ComponentContainer* to = containerOf(reference);
  Component* anchor = reference;
  if (placement == MovePlacement::kInto) {
    auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(reference);
    if (container == nullptr) return false;
    to = container;
    anchor = nullptr;
  }

  VL::PM::ScopedUndoTransaction transaction(this, "Move Component");
  SurpressCompilationScope batch(*this);
  if (from == this && to == this) {
    if (!before) anchor = lastOfGroup(anchor);
    for (Component* c : moved) {
      moveComponent(c, anchor, before);
      // Behind the reference each moved component becomes the next one's
      // reference, so they keep their order.
      if (!before) anchor = c;
    }
    emptySelection();
    for (Component* c : moved) setSelected(c, true, false);
    return true;
  }
  if (from != to && database_ != nullptr)
    if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
      for (Component* c : moved)
        if (VL::ORA::COMP::listAccepts(*to, *c)) realTime->unregisterComponent(*c, from->modulationDatabase());
  if (!before && anchor != nullptr) anchor = lastOfGroup(anchor);
  execute(std::make_unique<VL::ORA::COMP::ComponentContainerMoveComponentCommand>(*this, moved, *from, *to, anchor,
                                                                                  before ? 0 : 1),
          1);
  return true;
}

void Rack::removeComponent(Component* component, bool deleteIt) {
  if (component == nullptr || !containerOf(component)->holds(component)) return;
  if (component->typeId() == kLoopMachineType && fixedComponent(kLoopMachine) == component)
    fixedSlots_[kLoopMachine].store(nullptr);
  VL::PM::ScopedUndoTransaction transaction(this, "Remove " + typeNameOf(component));
  RackAccessLock access;
  lock(access, 1);
  SurpressCompilationScope batch(*this);
  for (int32_t i = component->companionCount() - 1; i >= 0; --i)
    if (Component* companion = component->companionAt(i)) removeComponent(companion, true);
  {
    VL::PM::ScopedUndoTransaction removal(this, "Remove Component");
    if (RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr) {
      realTime->unregisterComponent(*component, component->container() != nullptr
                                                    ? component->container()->modulationDatabase()
                                                    : modulationDatabase());
      if (component->isContainer()) {
        for (Component* child = component->firstChild(); child != nullptr; child = child->next)
          if (!child->isFix())
            realTime->unregisterComponent(
                *child, child->container() != nullptr ? child->container()->modulationDatabase() : nullptr);
      }
    }
    execute(std::make_unique<RemoveComponent>(*this, component), 1);
  }
  if (deleteIt && database_ != nullptr && database_->componentsDatabase() != nullptr)
    database_->componentsDatabase()->deleteComponent(component, true, true);
}

void Rack::deleteSelectedComponents() {
  VL::PM::ScopedUndoTransaction transaction(this, "Delete Selected Components");
  SurpressCompilationScope batch(*this);
  revalidateSelection();
  const std::vector<Component*> selected = selection();
  for (Component* entry : selected) {
    // An earlier removal of the entry's group may have taken it already.
    if (findById(entry->uuid()) != entry) continue;
    Component* leader = leaderOf(entry);
    if (leader != nullptr && !leader->isFix() && findById(leader->uuid()) == leader) removeComponent(leader, true);
  }
}

void Rack::clearRack() {
  VL::PM::ScopedUndoTransaction transaction(this, "Clear Rack");
  SurpressCompilationScope batch(*this);
  removeEveryUserComponent();
  if (Component* volume = fixedComponent(kPresetVolume)) {
    if (VL::ORA::COMP::ComponentAudioBase* audio = volume->audio()) {
      for (const auto& p : audio->parameters())
        if (p.get() != audio->powerParameter()) p->resetToDefault();
    }
  }
  // The macros' assignments and the host automation of the user components
  // belong to the controller layer, which keeps none of them yet.
  if (database_ != nullptr)
    if (SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
}

void Rack::removeUserComponents() {
  RackAccessLock access;
  lock(access, 1);
  removeEveryUserComponent();
}

void Rack::removeEveryUserComponent() {
  for (Component* c = first_; c != nullptr;) {
    if (c->isFix()) {
      c = c->next;
      continue;
    }
    Component* after = c->next;
    removeComponent(c, true);
    // Restart at the first; a component that could not go is stepped over.
    c = holds(c) ? after : first_;
  }
}

void Rack::placeLoopMachine() {
  Component* machine = fixedComponent(kLoopMachine);
  if (machine == nullptr || machine->isInGlobalFx()) return;
  if (machine->loopPlacement() == 0) machine->setLoopPlacement(2);
  if (machine->isInSubContainer() || !holds(machine)) return;
  const int32_t mode = machine->loopPlacement();
  Component* reference = nullptr;
  if (mode == 2)
    reference = fixedComponent(kPresetVolume);
  else if (mode == 1)
    reference = fixedComponent(kMetronome);
  if (reference == nullptr || reference == machine || !holds(reference)) return;
  move(machine, reference, mode == 2 ? 0 : 1, true);
}

void Rack::updateStereoParameters() {
  if (database_ == nullptr || database_->soundDatabase() == nullptr) return;
  VL::PM::ScopedUndoTransaction transaction(database_, "Update Stereo Parameters");
  const bool stereo = database_->soundDatabase()->stereoInput();
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (c->isFix() || isDefaultMonoAmplifier(*database_, c->typeId()) || c->audio() == nullptr) continue;
    const std::string id = c->stereoParameterId();
    if (id.empty()) continue;
    auto* parameter = dynamic_cast<VL::ORA::COMP::Parameter<bool>*>(c->audio()->findParameter(id));
    if (parameter == nullptr || parameter->asBool() == stereo) continue;
    database_->execute(std::make_unique<VL::ORA::GUI::ParameterUndoRecord<bool>>(*parameter, stereo), 6);
  }
  if (Component* global = fixedComponent(kGlobalFx)) global->setStereo(stereo);
}

// ---------------------------------------------------------------------------
// Compilation

void Rack::suppressCompilation(bool begin) { execute(std::make_unique<SurpressCompilation>(*this, begin), 0); }

void Rack::stepSuppressCount(int32_t delta) {
  suppressCount_ = std::max(suppressCount_ + delta, int32_t(0));
  if (suppressCount_ == 0) compile(true);
}

void Rack::endSuppressCompilation() {
  if (suppressCount_ > 0 && --suppressCount_ == 0) compile(true);
}

void Rack::compile(bool signal) {
  if (database_ == nullptr || suppressCount_ != 0) return;

  // The amplifier analyser stands before the first user component that
  // follows the leading fixed components (or a loop machine placed before
  // the preset volume), else before the second tape deck.
  if (Component* analyser = fixedComponent(kAmpAnalyser)) {
    if (holds(analyser)) unlink(analyser);
    Component* candidate = first_;
    bool stopped = false;
    for (Component* c = first_; c != nullptr && !stopped; c = c->next) {
      if (c->isFix()) {
        if (c->previous != nullptr && !c->previous->isFix()) {
          stopped = true;
          break;
        }
        candidate = c->next;
      }
      if (c->typeId() == kLoopMachineType && c->loopPlacement() == 2) stopped = true;
    }
    if (!stopped) candidate = fixedComponent(kTapeDeck2);
    if (candidate != nullptr && holds(candidate))
      link(analyser, candidate, false);
    else
      link(analyser, nullptr, true);
  }

  audioRack_.rebuildProcessLists();
  // The host-automation slots follow the new chain.
  if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
    realTime->hostAutomation().rackChanged();

  // The splitters' nesting depth and ordinal.
  int32_t depth = 0;
  int32_t ordinal = 0;
  for (ComponentTreeIterator it(first_); it.current() != nullptr; it.next()) {
    Component* c = it.current();
    const int32_t role = c->splitRole();
    if (role == 1) {
      ++depth;
      ++ordinal;
      c->setSplitNumbers(depth, ordinal);
    } else if (role == 2) {
      --depth;
    }
  }

  if (SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
  if (signal) markChanged();
}

void Rack::setSampleRate(float rate, int32_t blockSize) {
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c->audio() != nullptr) c->audio()->prepare(rate, blockSize);
  audioRack_.setBlockSize(rate, blockSize);
}

bool Rack::lock(RackAccessLock& record, int32_t kind) {
  const bool undoLock = kind == 1 || kind == 3 || kind == 6 || kind == 7;
  const bool shared = kind == 0 || kind == 5 || kind == 6;
  const bool exclusive = kind == 1 || kind == 7;
  if (VL::AB::inAudioContext()) {
    // The audio thread never waits and never takes the undo buffer.
    if (undoLock) return false;
    if (shared) return engineLock_.tryAcquireShared(record);
    if (exclusive) return engineLock_.tryAcquireExclusive(record);
    return true;
  }
  // The undo buffer first: its observers, called when its outermost lock
  // ends, then still run under the engine hold.
  if (undoLock && database_ != nullptr) lockIfPresent(record, database_->ownUndoBuffer());
  if (shared)
    engineLock_.acquireShared(record);
  else if (exclusive)
    engineLock_.acquireExclusive(record);
  return true;
}

void Rack::shutdown() {
  fixedComponentsAdded_ = false;
  {
    RackAccessLock access;
    lock(access, 1);
    audioRack_.stopBackgroundWork();
  }
  // No list and no host-automation slot may refer to the components any
  // more.
  if (database_ != nullptr && database_->realTimeControlDatabase() != nullptr)
    database_->realTimeControlDatabase()->hostAutomation().clearSlots();
  audioRack_.setSystemComponent(nullptr);
  selection_.clear();
  selectionAnchor_ = nullptr;
  ComponentsDatabase* registry = database_ != nullptr ? database_->componentsDatabase() : nullptr;
  RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr;
  auto dispose = [registry](Component* c) {
    if (registry != nullptr)
      registry->deleteComponent(c, true, false);
    else
      delete c;
  };
  // A preset volume standing outside the list goes separately.
  Component* volume = fixedComponent(kPresetVolume);
  if (volume != nullptr && !holds(volume)) dispose(volume);
  while (last_ != nullptr) {
    Component* c = last_;
    unlink(c);
    if (c->isContainer() && realTime != nullptr)
      for (Component* child = c->firstChild(); child != nullptr; child = child->next)
        if (!child->isFix()) realTime->dropComponent(*child);
    c->deleteChildren();
    dispose(c);
  }
  for (auto& slot : fixedSlots_) slot.store(nullptr);
  changed();
  // No list may refer to the components any more: the first rebuild swaps
  // to an empty list and then lets the deletion ring go, the second empties
  // the other list.
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
  audioRack_.rebuildProcessLists(std::vector<Component*>(), std::chrono::milliseconds(0));
}

// ---------------------------------------------------------------------------
// The container components' services

bool Rack::executeContainerCommand(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind) {
  return execute(std::move(command), kind);
}

std::string Rack::containerTypeName(uint32_t typeId) const {
  if (database_ != nullptr && database_->componentsDatabase() != nullptr)
    if (const char* name = database_->componentsDatabase()->descriptorName(typeId)) return name;
  return std::string();
}

void Rack::rememberContainerComponent(Component* component) {
  execute(std::make_unique<RememberComponent>(*this, component), 1);
}

void Rack::deleteContainerComponent(Component* component, bool withUndo,
                                    VL::ORA::COMP::ModulationRegistry* modulation) {
  if (component == nullptr) return;
  if (database_ != nullptr && database_->componentsDatabase() != nullptr) {
    database_->componentsDatabase()->deleteComponent(component, withUndo, true, modulation);
    return;
  }
  if (!withUndo) {
    component->deleteChildren();
    delete component;
  }
}

void Rack::unregisterContainerComponent(Component& component, VL::ORA::COMP::ModulationRegistry* modulation) {
  if (database_ != nullptr)
    if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
      realTime->unregisterComponent(component, modulation);
}

void Rack::detachContainerComponent(Component& component) {
  if (database_ != nullptr)
    if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase()) realTime->dropComponent(component);
}

void Rack::removeListConnections(ComponentContainer& list, Component& component) {
  // A container's own database, or the rack's (recorded either way).
  if (auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(list.listOwner())) {
    container->containerModulation().removeConnectionsToComponent(component);
    return;
  }
  if (&list == this && database_ != nullptr)
    if (RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
      realTime->modulation().removeComponentConnections(component);
}

namespace {

// A container's own database as the container sees it: its connections
// read and written as its "modulationdb", removals recorded in the open
// transaction, and its place among the rack database's children while the
// container stands in the rack.
class RackContainerModulation : public VL::ORA::COMP::ContainerModulation {
 public:
  RackContainerModulation(std::unique_ptr<VL::ORA::COMP::ComponentContainerModulationDatabase> database,
                          ModulationDatabase& rackDatabase, const ComponentContainer& list)
      : database_(std::move(database)), rackDatabase_(rackDatabase), list_(list) {}
  ~RackContainerModulation() override { setRegistered(false); }

  VL::ORA::COMP::ModulationRegistry* registry() override { return database_.get(); }
  void removeAllConnections(bool record) override {
    if (record) {
      database_->removeAllConnections();
      return;
    }
    // At once, each source's slot freed with its connection (a child the
    // next read reuses takes its connections again).
    ModulationDatabase::EditLock hold(*database_);
    for (VL::ORA::COMP::ParameterBase* target : database_->targets())
      for (VL::ORA::COMP::ModulationSource* source : database_->sourcesOf(*target))
        database_->eraseConnection(*source, *target);
  }
  void removeConnectionsToComponent(Component& component) override { database_->removeComponentConnections(component); }
  void writeXml(VL::GP::XmlNode& parent) const override { database_->writeXml(parent); }
  void readXml(const VL::GP::XmlNode& element) override { database_->readXml(element, false); }
  void setRegistered(bool on) override {
    if (on == registered_) return;
    // Unregistering waits until the pass has left the database.
    if (on)
      rackDatabase_.registerChild(&list_, *database_);
    else
      rackDatabase_.unregisterChild(&list_, *database_);
    registered_ = on;
  }

 private:
  std::unique_ptr<VL::ORA::COMP::ComponentContainerModulationDatabase> database_;
  ModulationDatabase& rackDatabase_;
  const ComponentContainer& list_;
  bool registered_ = false;
};

}  // namespace

std::unique_ptr<VL::ORA::COMP::ContainerModulation> Rack::createContainerModulation(
    VL::ORA::COMP::ComponentList& list) {
  RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr;
  auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(list.listOwner());
  if (realTime == nullptr || container == nullptr) return nullptr;
  ComponentContainer& containerList = *container;
  auto database = std::make_unique<VL::ORA::COMP::ComponentContainerModulationDatabase>(containerList, container);
  attachChild(*database);
  return std::make_unique<RackContainerModulation>(std::move(database), realTime->modulation(), containerList);
}

bool Rack::takesStereoInput(uint32_t typeId) const {
  return database_ != nullptr && database_->soundDatabase() != nullptr && database_->soundDatabase()->stereoInput() &&
         !isDefaultMonoAmplifier(*database_, typeId);
}

void Rack::containerContentModified() {
  if (database_ != nullptr)
    if (SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
}

// ---------------------------------------------------------------------------
// Queries

std::vector<Component*> Rack::globalEffectsComponents() const {
  std::vector<Component*> list;
  const Component* global = fixedComponent(kGlobalFx);
  if (global == nullptr || !global->isContainer()) return list;
  // The walk ends at the end of the container's own list.
  for (ComponentTreeIterator it(global->firstChild()); it.current() != nullptr; it.next()) list.push_back(it.current());
  return list;
}

std::vector<Component*> Rack::processedComponents() const {
  std::vector<Component*> list;
  for (ComponentTreeIterator it(first_, ComponentTreeIterator::kSkipGlobalEffects); it.current() != nullptr; it.next())
    list.push_back(it.current());
  return list;
}

std::vector<Component*> Rack::components() const {
  std::vector<Component*> list;
  for (Component* c = first_; c != nullptr; c = c->next) list.push_back(c);
  return list;
}

VL::ORA::COMP::InOutProcessorComp* Rack::headerComponent() const {
  return dynamic_cast<VL::ORA::COMP::InOutProcessorComp*>(fixedComponent(kRackHeader));
}

VL::ORA::COMP::Metronom* Rack::metronome() const {
  return dynamic_cast<VL::ORA::COMP::Metronom*>(fixedComponent(kMetronome));
}

Component* Rack::componentAt(int32_t index, bool userOnly) const {
  if (index < 0) return nullptr;
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (userOnly && c->isFix()) continue;
    if (index-- == 0) return c;
  }
  return nullptr;
}

int32_t Rack::indexOf(const Component* component, bool userOnly) const {
  int32_t i = 0;
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (userOnly && c->isFix()) continue;
    if (c == component) return i;
    ++i;
  }
  return 0;
}

int32_t Rack::userComponentCount() const {
  int32_t n = 0;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) ++n;
  return n;
}

int32_t Rack::loopMachineCount() const {
  int32_t n = 0;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (c->typeId() == kLoopMachineType) ++n;
  return n;
}

Component* Rack::findTypeBackward(int32_t index, uint32_t typeId) const {
  for (Component* c = componentAt(index, false); c != nullptr; c = c->previous)
    if (c->typeId() == typeId) return c;
  return nullptr;
}

Component* Rack::findTypeForward(int32_t index, uint32_t typeId) const {
  for (Component* c = componentAt(index, false); c != nullptr; c = c->next)
    if (c->typeId() == typeId) return c;
  return nullptr;
}

Component* Rack::findNthOfType(uint32_t typeId, int32_t n) const {
  if (n < 1) return nullptr;
  for (ComponentTreeIterator it(first_); it.current() != nullptr; it.next())
    if (it.current()->typeId() == typeId && --n == 0) return it.current();
  return nullptr;
}

Component* Rack::findById(const Uuid& uuid) const {
  for (ComponentTreeIterator it(first_); it.current() != nullptr; it.next())
    if (it.current()->uuid() == uuid) return it.current();
  return nullptr;
}

std::set<Uuid> Rack::componentIds() const {
  // Every component of the rack, containers' children included.
  std::set<Uuid> ids;
  for (ComponentTreeIterator it(first_); it.current() != nullptr; it.next()) ids.insert(it.current()->uuid());
  return ids;
}

Component* Rack::followingComponent(const Component* component, bool activeOnly) const {
  if (component == nullptr) return nullptr;
  for (Component* c = component->next; c != nullptr; c = c->next)
    if (!activeOnly || !c->isOff()) return c;
  return nullptr;
}

Component* Rack::precedingComponent(const Component* component, bool activeOnly) const {
  if (component == nullptr) return nullptr;
  for (Component* c = component->previous; c != nullptr; c = c->previous)
    if (!activeOnly || !c->isOff()) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Selection

Component* Rack::leaderOf(Component* component) {
  Component* leader = component;
  // A companion names its leader; a chain of them ends at a component that
  // names itself (bounded, in case a model names a circle).
  for (int i = 0; i < 16 && leader != nullptr && leader->owner() != leader; ++i) leader = leader->owner();
  return leader;
}

Component* Rack::lastOfGroup(Component* component) {
  const int32_t n = component->companionCount();
  Component* last = n > 0 ? component->companionAt(n - 1) : nullptr;
  return last != nullptr ? last : component;
}

std::vector<Component*> Rack::selection() const {
  std::vector<Component*> live;
  for (const SelectionEntry& e : selection_)
    if (e.component != nullptr) live.push_back(e.component);
  return live;
}

bool Rack::isSelected(const Component* component) const {
  if (component == nullptr) return false;
  return std::any_of(selection_.begin(), selection_.end(),
                     [component](const SelectionEntry& e) { return e.component == component; });
}

void Rack::addSelected(Component* component) { selection_.push_back({component, component->uuid()}); }

void Rack::emptySelection() { selection_.clear(); }

void Rack::forgetSelected(const Component* component) {
  for (SelectionEntry& e : selection_)
    if (e.component == component) e.component = nullptr;
  if (selectionAnchor_ == component) selectionAnchor_ = nullptr;
}

void Rack::selectGroup(Component* component) {
  if (component == nullptr) return;
  Component* last = lastOfGroup(component);
  for (Component* c = component; c != nullptr; c = c->next) {
    if (!isSelected(c)) addSelected(c);
    if (c == last) break;
  }
}

void Rack::deselect(Component* component) {
  if (component == nullptr) return;
  auto it = std::find_if(selection_.begin(), selection_.end(),
                         [component](const SelectionEntry& e) { return e.component == component; });
  if (it != selection_.end()) selection_.erase(it);
  for (int32_t i = 0; i < component->companionCount(); ++i) deselect(component->companionAt(i));
}

void Rack::setSelected(Component* component, bool selected, bool exclusive) {
  if (exclusive) emptySelection();
  if (component == nullptr) return;
  if (!selected) {
    deselect(component);
    return;
  }
  if (!isSelected(component)) addSelected(component);
  for (int32_t i = 0; i < component->companionCount(); ++i) {
    Component* companion = component->companionAt(i);
    if (companion != nullptr && !isSelected(companion)) addSelected(companion);
  }
}

void Rack::clearSelection() { emptySelection(); }

void Rack::select(Component* component, bool ctrl, bool shift) {
  if (component == nullptr) return;
  const std::vector<Component*> live = selection();
  // A selection never spans two lists.
  if (!live.empty() && live.front()->container() != component->container()) ctrl = shift = false;
  Component* leader = leaderOf(component);
  if (leader == nullptr || (leader->isFix() && leader->typeId() != kLoopMachineType)) return;
  if (shift && !live.empty()) {
    Component* first = live.front();
    Component* last = live.back();
    Component* from = nullptr;
    Component* to = nullptr;
    for (Component* c = containerOf(leader)->first(); c != nullptr; c = c->next) {
      if (c == first) {
        from = first;
        to = leader;
        break;
      }
      if (c == leader) {
        from = leader;
        to = last;
        break;
      }
    }
    emptySelection();
    for (Component* c = from; c != nullptr; c = c->next) {
      if (!isSelected(c)) select(c, true, false);
      if (c == to) break;
    }
  } else if (ctrl) {
    if (isSelected(leader))
      deselect(leader);
    else
      selectGroup(leader);
  } else {
    bool selectAfter = true;
    if (isSelected(leader)) {
      // Selected: it stays selected alone only when the selection holds
      // more than its group.
      size_t companions = 0;
      for (Component* c : live) companions += size_t(std::max(c->companionCount(), int32_t(0)));
      selectAfter = live.size() != companions && live.size() != companions + 1;
    }
    emptySelection();
    if (selectAfter) selectGroup(leader);
  }
  selectionAnchor_ = component;
}

bool Rack::selectAll() {
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!isSelected(c)) select(c, true, false);
  revalidateSelection();
  return markChanged();
}

void Rack::revalidateSelection() {
  const std::vector<SelectionEntry> before = selection_;
  selection_.clear();
  for (const SelectionEntry& e : before) {
    Component* found = findById(e.uuid);
    if (found == nullptr) continue;
    Component* last = lastOfGroup(leaderOf(found));
    for (Component* c = found; c != nullptr; c = c->next) {
      if (!isSelected(c)) addSelected(c);
      if (c == last) break;
    }
  }
}

// ---------------------------------------------------------------------------
// Change notification

bool Rack::deliverChange() {
  const bool was = changed_.load();
  if (was && changeCallback_) {
    changeCallback_();
    changed_.exchange(false);
  }
  return was;
}

VL::ORA::COMP::ModulationRegistry* Rack::modulationDatabase() const {
  RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr;
  return realTime != nullptr ? &realTime->modulation() : nullptr;
}

void Rack::markMacrosForRefresh() {
  if (fixedComponent(kMacros) != nullptr) macrosRefresh_.store(true);
}

// ---------------------------------------------------------------------------
// State

void Rack::writeXml(XmlNode& root) const {
  XmlNode rack = root.appendChildElement("aq-rack");
  if (rack.isNull()) return;
  rack.setAttribute("version", XmlValue::fromInt(1));
  XmlNode fixed = rack.appendChildElement("fix-components");
  int32_t count = 0;
  for (Component* c = first_; c != nullptr; c = c->next) {
    if (!c->isFix()) continue;
    XmlNode entry = fixed.appendChildElement("fix-component");
    entry.setAttribute("id", XmlValue::fromUInt(c->typeId()));
    entry.setAttribute("name", c->typeName());
    XmlNode complete = entry.appendChildElement("complete");
    c->writeXml(complete);
    XmlNode part = entry.appendChildElement("preset-part");
    c->writePresetPartXml(part);
    ++count;
  }
  fixed.setAttribute("num-items", XmlValue::fromInt(count));
  XmlNode user = rack.appendChildElement("non-fix-components");
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) c->writeXml(user);
}

namespace {

bool findChild(XmlNode& node, const char* name) {
  XmlNode child = node;
  if (!child.firstChildElement()) return false;
  while (!child.hasName(name))
    if (!child.nextSiblingElement()) return false;
  node = child;
  return true;
}

}  // namespace

void Rack::readCompleteFixedComponents(const XmlNode& fixComponents) {
  XmlNode entry = fixComponents;
  if (!entry.firstChildElement()) return;
  do {
    XmlNode element = entry;
    if (!element.firstChildElement() || !element.firstChildElement()) continue;
    std::string text;
    if (!element.getAttribute("id", text)) continue;
    // Every fixed component the rack has reads its element (also the audio
    // input, the amplifier analyser and "XK"), so that a restored rack keeps
    // all its uuids and saves the same state again.
    const int32_t id = XmlValue::toInt(text);
    if (id < 0) continue;
    for (Component* c = first_; c != nullptr; c = c->next) {
      if (c->isFix() && c->typeId() == uint32_t(id)) {
        c->readXml(element);
        break;
      }
    }
  } while (entry.nextSiblingElement());
}

void Rack::readFixedComponentPart(const XmlNode& fixComponent) {
  std::string text;
  if (!fixComponent.getAttribute("id", text)) return;
  const uint32_t id = XmlValue::toUInt(text);
  XmlNode element = fixComponent;
  const bool haveElement = findChild(element, "complete") && element.firstChildElement();
  XmlNode part = fixComponent;
  const bool havePart = findChild(part, "preset-part");
  auto slotFor = [](uint32_t type) -> int32_t {
    switch (type) {
      case 4000:
        return kTuner;
      case 12000:
        return kMetronome;
      case 55000:
        return kPresetVolume;
      case 69000:
        return kTapeDeck1;
      case 141000:
        return kSidechainInput;
      case kLoopMachineType:
        return kLoopMachine;
      default:
        return -1;
    }
  };
  switch (id) {
    case 6000:
      if (Component* c = fixedComponent(kStompdeck); c != nullptr && haveElement) c->readXml(element);
      return;
    case 153000:
      if (Component* c = fixedComponent(kMacros); c != nullptr && haveElement) c->readPresetPartXml(element);
      return;
    case kLoopMachineType: {
      // Only while the chain holds a loop machine the rack knows.
      bool listed = false;
      for (Component* c = first_; c != nullptr && !listed; c = c->next) listed = c->typeId() == kLoopMachineType;
      if (!listed) return;
      break;
    }
    default:
      break;
  }
  const int32_t slot = slotFor(id);
  if (slot < 0 || !havePart) return;
  if (Component* c = fixedComponent(size_t(slot))) c->readPresetPartXml(part);
}

bool Rack::applyComponentStatesXml(const std::vector<XmlNode>& elements, bool stereoInput) {
  std::vector<Component*> user;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) user.push_back(c);
  if (user.size() != elements.size()) return false;
  VL::PM::UndoBuffer* buffer = database_ != nullptr ? database_->ownUndoBuffer() : nullptr;
  std::unique_lock<VL::PM::UndoBuffer> bufferLock;
  if (buffer != nullptr) bufferLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string text;
    if (!elements[i].getAttribute("id", text) || uint32_t(XmlValue::toInt(text)) != user[i]->typeId()) return false;
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    Component* c = user[i];
    execute(std::make_unique<ComponentSnapshot>(*this, c), 0);
    c->readXml(elements[i]);
    if (stereoInput && (database_ == nullptr || !isDefaultMonoAmplifier(*database_, c->typeId())) &&
        c->isStereoSwitchable())
      c->setStereo(true);
  }
  return true;
}

void Rack::readXml(const XmlNode& root, bool complete) {
  if (!fixedComponentsAdded_ || database_ == nullptr) return;
  loading_ = true;
  struct ClearLoading {
    bool& flag;
    ~ClearLoading() { flag = false; }
  } clearLoading{loading_};
  // A preset loaded while both input channels are on brings its components
  // up in stereo; a host restore keeps what the state says.
  const bool forceStereo =
      !complete && database_->soundDatabase() != nullptr && database_->soundDatabase()->stereoInput();

  XmlNode rack = root;
  XmlNode fixed;
  bool haveFixed = false;
  bool rebuilt = false;
  if (findChild(rack, "aq-rack")) {
    XmlNode f = rack;
    if (findChild(f, "fix-components")) {
      fixed = f;
      haveFixed = true;
      // The preset parts of the fixed components; the metronome and the
      // preset volume are recorded first so that the load can be undone.
      for (Component* c : {fixedComponent(kMetronome), fixedComponent(kPresetVolume)})
        if (c != nullptr) execute(std::make_unique<ComponentSnapshot>(*this, c), 0);
      XmlNode entry = fixed;
      if (entry.firstChildElement()) {
        do {
          if (entry.hasName("fix-component")) readFixedComponentPart(entry);
        } while (entry.nextSiblingElement());
      }
    }
    XmlNode user = rack;
    if (findChild(user, "non-fix-components")) {
      std::vector<XmlNode> elements;
      XmlNode e = user;
      if (e.firstChildElement()) {
        do {
          if (e.hasName("component")) elements.push_back(e);
        } while (e.nextSiblingElement());
      }
      // In place when the chain has the same types in the same order.
      if (applyComponentStatesXml(elements, forceStereo)) {
        if (complete && haveFixed) readCompleteFixedComponents(fixed);
        compile(true);
        return;
      }
      SurpressCompilationScope batch(*this);
      removeUserComponents();
      for (const XmlNode& element : elements) {
        std::string text;
        element.getAttribute("id", text);
        const int32_t id = XmlValue::toInt(text);
        // A negative id names no type; a second loop machine is not made.
        if (id < 0 || (uint32_t(id) == kLoopMachineType && fixedComponent(kLoopMachine) != nullptr)) continue;
        std::unique_ptr<Component> c = createComponent(uint32_t(id));
        if (!c || c->isFix()) continue;
        Component* raw = appendComponent(std::move(c));
        if (raw == nullptr) continue;
        raw->readXml(element);
        if (forceStereo && raw->isStereoSwitchable() && !isDefaultMonoAmplifier(*database_, raw->typeId()))
          raw->setStereo(true);
      }
      placeLoopMachine();
      rebuilt = true;
    }
  }
  if (complete && haveFixed) readCompleteFixedComponents(fixed);
  if (rebuilt) compile(true);
}

bool Rack::applyComponentStatesChunk(VL::GP::Stream& stream, uint32_t count, uint32_t version) {
  std::vector<Component*> user;
  for (Component* c = first_; c != nullptr; c = c->next)
    if (!c->isFix()) user.push_back(c);
  if (user.size() != count || database_ == nullptr) return false;
  VL::PM::UndoBuffer* buffer = database_->ownUndoBuffer();
  std::unique_lock<VL::PM::UndoBuffer> bufferLock;
  if (buffer != nullptr) bufferLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  // First pass: the types, and every block read into a scratch component
  // of its type, so nothing changes unless all of them can be read.
  std::vector<int64_t> starts;
  try {
    for (uint32_t i = 0; i < count; ++i) {
      starts.push_back(stream.tell());
      int32_t typeId = 0;
      std::unique_ptr<Component> scratch;
      if (!readComponentChunkBlock(stream, typeId, scratch) || uint32_t(typeId) != user[i]->typeId()) return false;
    }
  } catch (const ChunkBlockError&) {
    return false;
  }
  const int64_t afterUser = stream.tell();
  for (uint32_t i = 0; i < count; ++i) {
    stream.seek(starts[i]);
    ChunkBlockRead block(stream);
    int32_t typeId = 0;
    block.read(typeId);
    execute(std::make_unique<ComponentSnapshot>(*this, user[i]), 0);
    if (user[i]->audio() != nullptr) user[i]->audio()->readChunk(stream);
    block.skipToEnd();
  }
  stream.seek(afterUser);
  if (version > 1) {
    for (Component* c = first_; c != nullptr; c = c->next) {
      if (!c->isFix()) continue;
      execute(std::make_unique<ComponentSnapshot>(*this, c), 0);
      ChunkBlockRead block(stream);
      if (!block.skipToEnd()) break;
    }
  }
  return true;
}

bool Rack::readComponentChunkBlock(VL::GP::Stream& stream, int32_t& typeId, std::unique_ptr<Component>& component) {
  ChunkBlockRead block(stream);
  if (!block.valid() || !block.read(typeId)) return false;
  component = createComponent(uint32_t(typeId));
  if (component && !component->isFix() && component->audio() != nullptr && !component->audio()->readChunk(stream))
    return false;
  return block.skipToEnd();
}

namespace {
// The newest version of the rack section of the older binary state.
constexpr uint32_t kNewestChunkVersion = 6;
}  // namespace

bool Rack::readChunk(VL::GP::Stream& stream) {
  if (!fixedComponentsAdded_ || database_ == nullptr) return false;
  loading_ = true;
  struct ClearLoading {
    bool& flag;
    ~ClearLoading() { flag = false; }
  } clearLoading{loading_};

  ChunkBlockRead section(stream);
  if (!section.valid()) return false;
  const uint32_t version = section.version();
  // A version this product never wrote leaves the rack untouched.
  if (version > kNewestChunkVersion) return false;
  if (version > 4) {
    int32_t state = 0;
    section.read(state);
    // No rack stored.
    if (state < 0) return section.skipToEnd();
  }
  if (version > 2) {
    // The sound's name, not used.
    std::string name;
    if (version == 6)
      section.readWideString(name);
    else
      section.readString(name);
  }
  uint32_t count = 0;
  if (!section.read(count)) return false;

  // In place when the chain has the same types in the same order.
  const int64_t blocksStart = stream.tell();
  if (applyComponentStatesChunk(stream, count, version)) {
    section.skipToEnd();
    compile(true);
    return true;
  }
  stream.seek(blocksStart);

  std::vector<std::unique_ptr<Component>> incoming;
  try {
    // Each block is at least a header long, so the stream's size bounds
    // the loop whatever the count says.
    for (uint32_t i = 0; i < count; ++i) {
      int32_t typeId = 0;
      std::unique_ptr<Component> component;
      if (!readComponentChunkBlock(stream, typeId, component)) return false;
      // A type this product does not know, and fixed types, are passed
      // over.
      if (component && !component->isFix()) incoming.push_back(std::move(component));
    }
    // The fixed components' blocks (they keep their present state).
    if (version > 1) {
      for (Component* c = first_; c != nullptr; c = c->next) {
        if (!c->isFix()) continue;
        ChunkBlockRead block(stream);
        if (!block.skipToEnd()) break;
      }
    }
  } catch (const ChunkBlockError&) {
    return false;
  }
  section.skipToEnd();

  SurpressCompilationScope batch(*this);
  removeUserComponents();
  for (auto& component : incoming) {
    // Configured before it is inserted, so the insertion keeps the state
    // just read instead of resetting the parameters of a new component.
    Component* raw = component.release();
    configureComponent(raw);
    appendComponent(raw, false, true, false);
    // Running as its own power switch says.
    raw->followContainerPower();
  }
  return true;
}

}  // namespace VL::ORA::DB
