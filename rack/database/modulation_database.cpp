#include "rack/database/modulation_database.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/uuid_translation.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ModulationSource;
using VL::ORA::COMP::ParameterBase;

// What the audio thread reads: never changed once published, but for the
// pass's own scratch of source values. Each target owns the run
// [first, first + count) of links; a link names its source by its place in
// `sources` (each source once).
struct ModulationDatabase::Published {
  struct Link {
    uint32_t source;
    float amount;
    bool enabled;
  };
  struct Target {
    ParameterBase* parameter;
    // The audio half of the parameter's component (null without one).
    VL::ORA::COMP::ComponentAudioBase* audio;
    uint32_t first;
    uint32_t count;
  };
  std::vector<Target> targets;
  std::vector<Link> links;
  std::vector<ModulationSource*> sources;
  // Each source's value in the running pass, read once per period however
  // many targets it feeds. Written by the pass alone (one pass at a time).
  mutable std::vector<float> values;
  std::vector<ModulationDatabase*> children;
};

namespace {

// The audio-thread passes this thread is inside (a publish from inside a
// pass does not wait for itself).
thread_local int32_t tPassDepth = 0;

// A reader of a database's published copy: counted before the copy is
// loaded, so a publish frees a replaced copy only once the count has
// fallen to its own thread's depth; left also when a reset throws.
class PublishedReader {
 public:
  explicit PublishedReader(std::atomic<int32_t>& readers) noexcept : readers_(readers) {
    readers_.fetch_add(1, std::memory_order_seq_cst);
    ++tPassDepth;
  }
  ~PublishedReader() {
    --tPassDepth;
    readers_.fetch_sub(1, std::memory_order_seq_cst);
  }
  PublishedReader(const PublishedReader&) = delete;
  PublishedReader& operator=(const PublishedReader&) = delete;

 private:
  std::atomic<int32_t>& readers_;
};

// A source's value as the pass uses it: 0 while its component reports
// itself off (Component::isOff: its DSP object, the live copy while it is
// processed, neither fading out nor active). A component that offers
// sources without processing audio in a list (the amplitude analyser, the
// macros with the logical controller events) is judged by its own object,
// not by a live copy it never has.
float sourceValue(const ModulationSource& source) noexcept {
  const Component* owner = source.owner();
  if (owner == nullptr || owner->isOff()) return 0.0f;
  return source.value();
}

ParameterBase* parameterNamed(const Component& component, const std::string& name) {
  return component.audio() != nullptr ? component.audio()->findParameterByName(name) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Undo commands

ModulationDatabase::SetModulationConnectionAction::SetModulationConnectionAction(ModulationDatabase& database,
                                                                                 ModulationSource& source,
                                                                                 ParameterBase& target, float amount,
                                                                                 int32_t slotIndex)
    : database_(database), source_(&source), target_(&target), amount_(amount), slotIndex_(slotIndex) {
  setName(snap(amount) != 0.0f ? "Set Modulation Connection" : "Remove Modulation Connection");
}

bool ModulationDatabase::SetModulationConnectionAction::perform(bool forward, int mode) {
  (void)mode;
  float current = 0.0f;
  const bool exists = database_.connectionAmount(*source_, *target_, current);
  if (forward) {
    // A connection that is there already only takes the new amount (it
    // keeps its slot), and undoing gives it back its old one.
    replaced_ = exists;
    if (exists)
      database_.changeAmount(*source_, *target_, amount_, true);
    else
      database_.addConnection(*source_, *target_, slotIndex_, amount_);
  } else if (replaced_) {
    database_.changeAmount(*source_, *target_, amount_, true);
  } else {
    database_.eraseConnection(*source_, *target_);
  }
  amount_ = current;
  database_.markChanged();
  return true;
}

bool ModulationDatabase::SetModulationConnectionAction::canMergeWith(const VL::PM::UndoCommand& next) const {
  if (next.mergeKind() != kSetConnectionMergeKind || next.name() != name()) return false;
  const auto& other = static_cast<const SetModulationConnectionAction&>(next);
  return other.source_ == source_ && other.target_ == target_;
}

ModulationDatabase::RemoveModulationConnection::RemoveModulationConnection(ModulationDatabase& database,
                                                                           ModulationSource& source,
                                                                           ParameterBase& target)
    : database_(database), source_(&source), target_(&target) {
  setName("Remove Modulation Connection");
}

bool ModulationDatabase::RemoveModulationConnection::perform(bool forward, int mode) {
  (void)mode;
  if (forward) {
    float amount = 0.0f;
    // Nothing to give back when there was nothing to remove.
    slotIndex_ = -1;
    if (database_.connectionAmount(*source_, *target_, amount)) {
      amount_ = amount;
      slotIndex_ = source_->indexOf(target_);
      enabled_ = source_->targetEnabled(slotIndex_);
      database_.eraseConnection(*source_, *target_);
    }
  } else if (slotIndex_ >= 0) {
    if (database_.addConnection(*source_, *target_, slotIndex_, amount_) && !enabled_)
      database_.setConnectionEnabled(*source_, *target_, false);
  }
  database_.markChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Edit holds and publishing

ModulationDatabase::EditLock::EditLock(const ModulationDatabase& database) : database_(database) {
  database_.connectionsMutex_.lock();
  owns_ = true;
  database_.beginEdit();
}

ModulationDatabase::EditLock::EditLock(const ModulationDatabase& database, std::try_to_lock_t) : database_(database) {
  owns_ = database_.connectionsMutex_.try_lock();
  if (owns_) database_.beginEdit();
}

ModulationDatabase::EditLock::~EditLock() {
  if (!owns_) return;
  database_.endEdit();
  database_.connectionsMutex_.unlock();
}

void ModulationDatabase::beginEdit() const { editDepth_.fetch_add(1, std::memory_order_seq_cst); }

void ModulationDatabase::endEdit() const {
  // The outermost hold publishes while the pass still skips.
  if (editDepth_.load(std::memory_order_relaxed) == 1 && dirty_) {
    dirty_ = false;
    publish();
  }
  editDepth_.fetch_sub(1, std::memory_order_seq_cst);
}

void ModulationDatabase::publish() const {
  // Under connectionsMutex_. A pass raises the reader count before it
  // loads the copy, so a count of 0 seen after the exchange means every
  // later pass reads the new copy and the old one can go.
  auto fresh = std::make_unique<Published>();
  std::map<const ModulationSource*, uint32_t> places;
  for (const Row& row : rows_) {
    Component* component = row.target->component();
    fresh->targets.push_back({row.target, component != nullptr ? component->audio() : nullptr,
                              uint32_t(fresh->links.size()), uint32_t(row.connections.size())});
    for (const Connection& c : row.connections) {
      const auto place = places.emplace(c.source, uint32_t(fresh->sources.size()));
      if (place.second) fresh->sources.push_back(c.source);
      fresh->links.push_back({place.first->second, c.amount, c.source->targetEnabledFor(row.target)});
    }
  }
  fresh->values.assign(fresh->sources.size(), 0.0f);
  for (const auto& child : children_) fresh->children.push_back(child.second);
  const Published* old = published_.exchange(fresh.release(), std::memory_order_seq_cst);
  while (audioReaders_.load(std::memory_order_seq_cst) > tPassDepth) std::this_thread::yield();
  delete old;
}

// ---------------------------------------------------------------------------
// Life cycle

ModulationDatabase::ModulationDatabase(ComponentContainer* container) : container_(container) {
  published_.store(new Published);
}

ModulationDatabase::~ModulationDatabase() { delete published_.exchange(nullptr); }

void ModulationDatabase::databaseChanged() {
  if (container_ == nullptr && database_ != nullptr && database_->soundDatabase() != nullptr)
    container_ = &database_->soundDatabase()->rack();
}

// ---------------------------------------------------------------------------
// Reading

float ModulationDatabase::snap(float amount) {
  if (std::isnan(amount) || std::fabs(amount) <= kZeroAmount) return 0.0f;
  return std::clamp(amount, -1.0f, 1.0f);
}

ModulationDatabase::Row* ModulationDatabase::findRow(const ParameterBase& target) {
  for (Row& row : rows_)
    if (row.target == &target) return &row;
  return nullptr;
}

const ModulationDatabase::Row* ModulationDatabase::findRow(const ParameterBase& target) const {
  return const_cast<ModulationDatabase*>(this)->findRow(target);
}

bool ModulationDatabase::connectionAmount(const ModulationSource& source, const ParameterBase& target,
                                          float& amount) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  amount = 0.0f;
  const Row* row = findRow(target);
  if (row == nullptr) return false;
  for (const Connection& c : row->connections) {
    if (c.source == &source) {
      amount = c.amount;
      return true;
    }
  }
  return false;
}

float ModulationDatabase::modulationAmount(const ModulationSource& source, const ParameterBase& target) const {
  std::unique_lock<std::recursive_mutex> lock(amountMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return 0.0f;
  const Row* row = findRow(target);
  if (row == nullptr) return 0.0f;
  for (const Connection& c : row->connections)
    if (c.source == &source) return c.amount;
  return 0.0f;
}

ModulationSource* ModulationDatabase::findSource(const std::string& name, const Component* owner) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  for (const auto& entry : sources_)
    if (entry.second->owner() == owner && entry.second->name() == name) return entry.second;
  return nullptr;
}

bool ModulationDatabase::isModulated(const ParameterBase& target) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  return findRow(target) != nullptr;
}

size_t ModulationDatabase::connectionCount() const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  size_t count = 0;
  for (const Row& row : rows_) count += row.connections.size();
  return count;
}

std::vector<ParameterBase*> ModulationDatabase::targets() const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  std::vector<ParameterBase*> targets;
  for (const Row& row : rows_) targets.push_back(row.target);
  return targets;
}

std::vector<ModulationSource*> ModulationDatabase::sourcesOf(const ParameterBase& target) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  std::vector<ModulationSource*> sources;
  if (const Row* row = findRow(target))
    for (const Connection& c : row->connections) sources.push_back(c.source);
  return sources;
}

bool ModulationDatabase::isRegistered(const ModulationSource& source) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  return sources_.count(const_cast<ModulationSource*>(&source)) != 0;
}

// ---------------------------------------------------------------------------
// Changing

void ModulationDatabase::setModified() const {
  if (database_ != nullptr && database_->soundDatabase() != nullptr) database_->soundDatabase()->setModified();
}

void ModulationDatabase::registerSource(ModulationSource& source) {
  EditLock lock(*this);
  const auto range = sources_.equal_range(&source);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == &source) return;
  sources_.emplace(&source, &source);
}

void ModulationDatabase::unregisterSource(ModulationSource& source) {
  EditLock lock(*this);
  dropSource(source);
  sources_.erase(&source);
}

void ModulationDatabase::clearConnections() {
  EditLock lock(*this);
  // The displays read the rows under the amounts' lock from other threads.
  std::lock_guard<std::recursive_mutex> amounts(amountMutex_);
  rows_.clear();
  dirty_ = true;
}

void ModulationDatabase::registerChild(const ComponentContainer* container, ModulationDatabase& database) {
  if (&database == this) return;
  EditLock lock(*this);
  for (auto& child : children_) {
    if (child.first == container) {
      child.second = &database;
      dirty_ = true;
      return;
    }
  }
  children_.emplace_back(container, &database);
  dirty_ = true;
}

void ModulationDatabase::unregisterChild(const ComponentContainer* container, const ModulationDatabase& database) {
  EditLock lock(*this);
  const auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& child) {
    return child.first == container && child.second == &database;
  });
  if (found == children_.end()) return;
  children_.erase(found);
  dirty_ = true;
}

ModulationDatabase* ModulationDatabase::databaseForContainer(const ComponentContainer* container) {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  for (const auto& child : children_)
    if (child.first == container) return child.second;
  return container != nullptr && container == container_ ? this : nullptr;
}

bool ModulationDatabase::addConnection(ModulationSource& source, ParameterBase& target, int32_t slotIndex,
                                       float amount) {
  EditLock lock(*this);
  std::lock_guard<std::recursive_mutex> amounts(amountMutex_);
  if (slotIndex < 0 || slotIndex >= ModulationSource::kTargetCount || source.target(slotIndex) != nullptr) return false;
  // A second connection of the same pair would be counted twice.
  if (source.indexOf(&target) >= 0) return false;
  if (!source.setTarget(&target, slotIndex)) return false;
  Row* row = findRow(target);
  if (row == nullptr) {
    rows_.push_back({&target, {}});
    row = &rows_.back();
  }
  row->connections.push_back({&source, snap(amount)});
  target.setModulated(true);
  dirty_ = true;
  setModified();
  return true;
}

bool ModulationDatabase::eraseConnection(ModulationSource& source, ParameterBase& target) {
  EditLock lock(*this);
  {
    std::lock_guard<std::recursive_mutex> amounts(amountMutex_);
    Row* row = findRow(target);
    if (row == nullptr) return false;
    const auto found = std::find_if(row->connections.begin(), row->connections.end(),
                                    [&](const Connection& c) { return c.source == &source; });
    if (found == row->connections.end()) return false;
    source.removeTarget(&target);
    row->connections.erase(found);
    if (row->connections.empty()) rows_.erase(rows_.begin() + (row - rows_.data()));
    dirty_ = true;
  }
  afterTargetLostConnection(target);
  setModified();
  return true;
}

void ModulationDatabase::afterTargetLostConnection(ParameterBase& target) {
  if (findRow(target) != nullptr) return;
  // The pass must not write an offset after the reset: the copy without
  // the target goes out first.
  publish();
  dirty_ = false;
  target.setModulated(false);
  target.resetModulation();
}

bool ModulationDatabase::setModulationAmount(ModulationSource& source, ParameterBase& target, float amount) {
  return changeAmount(source, target, amount, false);
}

bool ModulationDatabase::changeAmount(ModulationSource& source, ParameterBase& target, float amount, bool wait) {
  std::optional<EditLock> lock;
  if (wait)
    lock.emplace(*this);
  else
    lock.emplace(*this, std::try_to_lock);
  if (!lock->owns()) return false;
  std::lock_guard<std::recursive_mutex> amounts(amountMutex_);
  Row* row = findRow(target);
  if (row == nullptr) return false;
  for (Connection& c : row->connections) {
    if (c.source != &source) continue;
    c.amount = snap(amount);
    dirty_ = true;
    setModified();
    return true;
  }
  return false;
}

bool ModulationDatabase::setConnectionEnabled(ModulationSource& source, ParameterBase& target, bool enabled) {
  EditLock lock(*this);
  const int32_t slot = source.indexOf(&target);
  if (slot < 0 || findRow(target) == nullptr) return false;
  source.setTargetEnabled(slot, enabled);
  dirty_ = true;
  setModified();
  return true;
}

void ModulationDatabase::dropTarget(ParameterBase& target) {
  EditLock lock(*this);
  while (const Row* row = findRow(target)) {
    if (row->connections.empty()) break;
    eraseConnection(*row->connections.front().source, target);
  }
}

void ModulationDatabase::dropSource(ModulationSource& source) {
  EditLock lock(*this);
  for (bool found = true; found;) {
    found = false;
    for (const Row& row : rows_) {
      for (const Connection& c : row.connections) {
        if (c.source != &source) continue;
        eraseConnection(source, *row.target);
        found = true;
        break;
      }
      if (found) break;
    }
  }
}

void ModulationDatabase::clearTargetsOf(VL::ORA::COMP::ComponentAudioBase& audio) {
  EditLock lock(*this);
  for (const auto& parameter : audio.parameters())
    if (parameter) dropTarget(*parameter);
}

void ModulationDatabase::componentAttached(VL::ORA::COMP::ComponentAudioBase& audio) { (void)audio; }

void ModulationDatabase::resetSourceModulation(ModulationSource& source) {
  PublishedReader reader(audioReaders_);
  const Published* p = published_.load(std::memory_order_seq_cst);
  if (p == nullptr) return;
  const auto found = std::find(p->sources.begin(), p->sources.end(), &source);
  if (found != p->sources.end()) {
    const uint32_t place = uint32_t(found - p->sources.begin());
    for (const Published::Target& t : p->targets) {
      for (uint32_t i = t.first, end = t.first + t.count; i < end; ++i) {
        if (p->links[i].source != place) continue;
        t.parameter->resetModulation();
        break;
      }
    }
  }
  for (ModulationDatabase* child : p->children) child->resetSourceModulation(source);
}

// ---------------------------------------------------------------------------
// Recorded changes

bool ModulationDatabase::setConnection(ModulationSource& source, ParameterBase& target, int32_t slotIndex,
                                       float amount) {
  return execute(std::make_unique<SetModulationConnectionAction>(*this, source, target, amount, slotIndex), kLockKind);
}

bool ModulationDatabase::removeConnection(ModulationSource& source, ParameterBase& target) {
  return execute(std::make_unique<RemoveModulationConnection>(*this, source, target), kLockKind);
}

void ModulationDatabase::removeSourceConnections(ModulationSource& source) {
  for (bool found = true; found;) {
    found = false;
    ParameterBase* target = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
      for (const Row& row : rows_) {
        for (const Connection& c : row.connections)
          if (c.source == &source) target = row.target;
        if (target != nullptr) break;
      }
    }
    if (target == nullptr) break;
    VL::PM::ScopedUndoTransaction transaction(this, "Remove Connection");
    removeConnection(source, *target);
    // A command that ran unrecorded still removed the connection; one that
    // could not remove it ends the walk.
    float amount = 0.0f;
    found = !connectionAmount(source, *target, amount);
  }
}

void ModulationDatabase::removeTargetConnections(ParameterBase& target) {
  if (!isModulated(target)) return;
  // The undo buffer before the connections, as every recorded edit takes
  // them.
  VL::PM::ScopedUndoTransaction transaction(this, "Remove Connections to Modulation Target");
  for (;;) {
    ModulationSource* source = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
      const Row* row = findRow(target);
      if (row == nullptr || row->connections.empty()) break;
      source = row->connections.front().source;
    }
    removeConnection(*source, target);
    float amount = 0.0f;
    if (connectionAmount(*source, target, amount)) break;
  }
}

void ModulationDatabase::removeComponentConnections(Component& component) {
  VL::PM::ScopedUndoTransaction transaction(this, "Remove Connections to Component");
  if (VL::ORA::COMP::ComponentAudioBase* audio = component.audio()) {
    for (const auto& parameter : audio->parameters())
      if (parameter) removeTargetConnections(*parameter);
    for (ModulationSource* source : audio->modulationSources()) removeSourceConnections(*source);
  }
  std::vector<ModulationDatabase*> children;
  {
    std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
    for (const auto& child : children_) children.push_back(child.second);
  }
  for (ModulationDatabase* child : children) child->removeComponentConnections(component);
}

void ModulationDatabase::removeAllConnections() {
  for (;;) {
    ModulationSource* source = nullptr;
    ParameterBase* target = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
      if (rows_.empty() || rows_.front().connections.empty()) break;
      target = rows_.front().target;
      source = rows_.front().connections.front().source;
    }
    removeConnection(*source, *target);
    float amount = 0.0f;
    if (connectionAmount(*source, *target, amount)) break;
  }
}

// ---------------------------------------------------------------------------
// Audio thread

void ModulationDatabase::applyModulation() noexcept {
  if (editDepth_.load(std::memory_order_seq_cst) > 0) {
    skipped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  PublishedReader reader(audioReaders_);
  if (const Published* p = published_.load(std::memory_order_seq_cst)) {
    const Published::Link* links = p->links.data();
    float* values = p->values.data();
    for (size_t i = 0; i < p->sources.size(); ++i) values[i] = sourceValue(*p->sources[i]);
    {
      // Several targets of one component: their new values are marked
      // first and reach its DSP object in one entry below.
      VL::ORA::COMP::ComponentAudioBase::HandOffBatch batch;
      for (const Published::Target& t : p->targets) {
        float offset = 0.0f;
        for (uint32_t i = t.first, end = t.first + t.count; i < end; ++i) {
          const Published::Link& link = links[i];
          if (link.enabled) offset += values[link.source] * link.amount;
        }
        t.parameter->setModulationOffset(offset);
      }
    }
    if (VL::AB::inAudioContext())
      for (const Published::Target& t : p->targets)
        if (t.audio != nullptr && t.audio->handOffPending()) t.audio->applyMarkedHandOff();
    for (ModulationDatabase* child : p->children) child->applyModulation();
  }
}

// ---------------------------------------------------------------------------
// Document

void ModulationDatabase::writeXml(XmlNode& parent) const {
  XmlNode element = parent.appendChildElement("modulationdb");
  if (element.isNull()) return;
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  uint32_t rows = 0, connections = 0;
  writeRows(element, nullptr, rows, connections);
  element.setAttribute("version", XmlValue::fromInt(2));
  element.setAttribute("num-connections", XmlValue::fromUInt(connections));
  element.setAttribute("num-matrix-rows", XmlValue::fromUInt(rows));
  element.setAttribute("inner-version", XmlValue::fromInt(4));
}

void ModulationDatabase::writeRows(XmlNode& element, const std::vector<Component*>* only, uint32_t& rows,
                                   uint32_t& connections) const {
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  auto listed = [only](const Component* c) {
    return only == nullptr || std::find(only->begin(), only->end(), c) != only->end();
  };
  for (const Row& row : rows_) {
    const Component* targetComponent = row.target->component();
    std::vector<const Connection*> chosen;
    for (const Connection& c : row.connections)
      if (listed(targetComponent) || listed(c.source->owner())) chosen.push_back(&c);
    if (chosen.empty()) continue;
    XmlNode rowElement = element.appendChildElement("modulation-connections");
    rowElement.setAttribute("num-connections", XmlValue::fromUInt(uint32_t(chosen.size())));
    ++rows;
    for (const Connection* c : chosen) {
      ++connections;
      XmlNode e = rowElement.appendChildElement("modulation-connection");
      const Component* sourceComponent = c->source->owner();
      if (sourceComponent != nullptr) {
        e.setAttribute("source-uuid", XmlValue::fromBinary(sourceComponent->uuid().data(), 16));
        e.setAttribute("source-id", XmlValue::fromUInt(sourceComponent->typeId()));
      }
      e.setAttribute("source-name", c->source->name().c_str());
      if (targetComponent != nullptr) {
        e.setAttribute("target-uuid", XmlValue::fromBinary(targetComponent->uuid().data(), 16));
        e.setAttribute("target-id", XmlValue::fromUInt(targetComponent->typeId()));
      }
      e.setAttribute("target-name", row.target->name().c_str());
      const int32_t slot = c->source->indexOf(row.target);
      e.setAttribute("target-index", XmlValue::fromInt(slot));
      e.setAttribute("target-enable", c->source->targetEnabled(slot) ? "1" : "0");
      float amount = 0.0f;
      {
        std::lock_guard<std::recursive_mutex> amounts(amountMutex_);
        amount = c->amount;
      }
      e.setAttribute("amount", XmlValue::fromFloat(amount));
    }
  }
}

// ---------------------------------------------------------------------------
// The rack's clipboard

void ModulationDatabase::collectConnections(const std::vector<Component*>& components, XmlNode& root) {
  XmlNode element = root.appendChildElement("modulationdb");
  if (element.isNull()) return;
  std::lock_guard<std::recursive_mutex> lock(connectionsMutex_);
  uint32_t rows = 0, connections = 0;
  writeRows(element, &components, rows, connections);
  for (const auto& child : children_) child.second->writeRows(element, &components, rows, connections);
  element.setAttribute("version", XmlValue::fromInt(2));
  element.setAttribute("num-connections", XmlValue::fromUInt(connections));
  element.setAttribute("num-matrix-rows", XmlValue::fromUInt(rows));
  element.setAttribute("inner-version", XmlValue::fromInt(4));
}

void ModulationDatabase::removeConnections(const std::vector<Component*>& components) {
  for (Component* c : components)
    if (c != nullptr) removeComponentConnections(*c);
}

void ModulationDatabase::pasteConnections(const XmlNode& root, ComponentContainer& list) {
  // The rack has put the copies' identifiers in already.
  ModulationDatabase* target = databaseForContainer(&list);
  if (target != nullptr) target->pasteXml(root);
}

bool ModulationDatabase::readXml(const XmlNode& node, bool undoable) {
  return readDocument(node, undoable ? ReadMode::kStateUndoable : ReadMode::kState);
}

bool ModulationDatabase::pasteXml(const XmlNode& node) { return readDocument(node, ReadMode::kPaste); }

bool ModulationDatabase::readDocument(const XmlNode& node, ReadMode mode) {
  XmlNode element = node;
  if (!element.hasName("modulationdb")) {
    if (!element.firstChildElement()) return false;
    while (!element.hasName("modulationdb"))
      if (!element.nextSiblingElement()) return false;
  }
  // The undo buffer before the connections, as every recorded edit takes
  // them.
  VL::PM::UndoBuffer* buffer = undoBuffer();
  std::unique_lock<VL::PM::UndoBuffer> undoHold;
  if (buffer != nullptr) undoHold = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  EditLock lock(*this);
  std::string text;
  if (!element.getAttribute("num-connections", text)) return false;
  if (!element.getAttribute("num-matrix-rows", text)) return false;
  // The announced count only bounds the walk over the rows present.
  const uint32_t rowCount = XmlValue::toUInt(text);
  XmlNode row = element;
  if (!row.firstChildElement()) return true;
  while (!row.hasName("modulation-connections"))
    if (!row.nextSiblingElement()) return true;
  for (uint32_t i = 0; i < rowCount; ++i) {
    readRow(row, mode);
    if (!row.nextSiblingElement()) break;
  }
  return true;
}

void ModulationDatabase::readRow(const XmlNode& row, ReadMode mode) {
  std::string text;
  const int32_t count = row.getAttribute("num-connections", text) ? XmlValue::toInt(text) : -1;
  XmlNode e = row;
  if (count <= 0 || !e.firstChildElement()) return;
  while (!e.hasName("modulation-connection"))
    if (!e.nextSiblingElement()) return;
  for (int32_t i = 0; i < count; ++i) {
    // The next connection is found before this one is read, so a skipped
    // one never ends the row early.
    const XmlNode current = e;
    const bool more = e.nextSiblingElement();
    readConnection(current, mode);
    if (!more) break;
  }
}

void ModulationDatabase::readConnection(const XmlNode& e, ReadMode mode) {
  std::string text;
  {
    struct End {
      bool hasUuid = false;
      bool validUuid = false;
      Uuid uuid{};
      uint32_t typeId = 0;
      int32_t number = -1;
      std::string name;
    } source, target;
    if (e.getAttribute("source-uuid", text)) {
      source.hasUuid = true;
      source.validUuid = VL::ORA::COMP::uuidFromConnectionText(text, source.uuid);
    }
    if (e.getAttribute("target-uuid", text)) {
      target.hasUuid = true;
      target.validUuid = VL::ORA::COMP::uuidFromConnectionText(text, target.uuid);
    }
    e.readAttribute("source-name", source.name);
    e.readAttribute("target-name", target.name);
    int32_t slotIndex = -1;
    bool enabled = true;
    float amount = 0.5f;
    if (e.getAttribute("target-index", text)) slotIndex = XmlValue::toInt(text);
    if (e.getAttribute("target-enable", text)) enabled = XmlValue::toInt(text) != 0;
    if (e.getAttribute("amount", text)) amount = XmlValue::toFloat(text);

    Component* sourceComponent = nullptr;
    Component* targetComponent = nullptr;
    if (mode == ReadMode::kPaste) {
      // The clipboard names both ends by uuid (a copy's in place of its
      // original's).
      if (!source.hasUuid || !target.hasUuid) return;
      if (source.validUuid) sourceComponent = findComponent(source.uuid);
      if (target.validUuid) targetComponent = findComponent(target.uuid);
    } else {
      if (e.getAttribute("source-id", text)) source.typeId = uint32_t(XmlValue::toInt(text));
      if (e.getAttribute("target-id", text)) target.typeId = uint32_t(XmlValue::toInt(text));
      if (e.getAttribute("source-number", text)) source.number = XmlValue::toInt(text);
      if (e.getAttribute("target-number", text)) target.number = XmlValue::toInt(text);
      for (End* end : {&source, &target}) {
        Component*& found = end == &source ? sourceComponent : targetComponent;
        if (end->hasUuid)
          found = end->validUuid ? findComponent(end->uuid) : nullptr;
        else
          found = findComponent(end->typeId, end->number);
      }
    }
    if (sourceComponent == nullptr || targetComponent == nullptr) return;
    ModulationSource* s = findSource(source.name, sourceComponent);
    ParameterBase* t = parameterNamed(*targetComponent, target.name);
    if (s == nullptr || t == nullptr || !s->hasFreeTarget() || s->indexOf(t) >= 0) return;
    // A slot out of range or taken goes to the first free one.
    if (slotIndex < 0 || slotIndex >= ModulationSource::kTargetCount || s->target(slotIndex) != nullptr)
      slotIndex = s->firstFreeIndex();
    if (mode == ReadMode::kState)
      addConnection(*s, *t, slotIndex, amount);
    else
      setConnection(*s, *t, slotIndex, amount);
    const int32_t slot = s->indexOf(t);
    if (slot >= 0 && s->targetEnabled(slot) != enabled) setConnectionEnabled(*s, *t, enabled);
  }
}

Component* ModulationDatabase::findComponent(const Uuid& uuid) const {
  if (container_ == nullptr) return nullptr;
  for (ComponentTreeIterator it(container_->first()); it.current() != nullptr; it.next())
    if (it.current()->uuid() == uuid) return it.current();
  return nullptr;
}

Component* ModulationDatabase::findComponent(uint32_t typeId, int32_t number) const {
  if (container_ == nullptr || number < 1) return nullptr;
  int32_t seen = 0;
  for (ComponentTreeIterator it(container_->first()); it.current() != nullptr; it.next())
    if (it.current()->typeId() == typeId && ++seen == number) return it.current();
  return nullptr;
}

}  // namespace VL::ORA::DB

namespace VL::ORA::COMP {

// The registration in the rack's database is withdrawn by whoever made it
// before this goes (the rack's pass never reaches a destroyed database).
ComponentContainerModulationDatabase::~ComponentContainerModulationDatabase() = default;

}  // namespace VL::ORA::COMP
