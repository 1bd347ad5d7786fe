#include "rack/database/realtime_control_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "host/core/parameter_info.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/rack_lock.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Uuid;

// The binding the audio thread reads: never changed once published.
struct HostAutomationDatabase::SlotTable {
  std::array<ParameterBase*, kParameterCount> slots{};
};

namespace {

// The audio-thread readers of the slot table this thread is inside (a
// rebinding started from inside one does not wait for itself).
thread_local int32_t tSlotReaders = 0;

// Type ids of the components the numbering treats by name or id.
constexpr uint32_t kMacrosType = 153000;
constexpr uint32_t kPresetVolumeType = 55000;
constexpr uint32_t kMetronomeType = 12000;
constexpr uint32_t kSidechainInputType = 141000;
constexpr uint32_t kLoopMachineType = 53000;

// The rack's input/output header starts at 257; its parameter that would
// take the tuner's 262 is moved to a number that is never bound.
constexpr int32_t kRackStart = 257;
constexpr int32_t kRackCollision = 262;
// The preset volume's second parameter leaves 257 to the rack header.
constexpr int32_t kPresetVolumeCollision = 257;
constexpr int32_t kPresetVolumeMoved = 302;

// The starts of the fixed components that number by their type.
struct FixedStart {
  const char* typeName;
  int32_t start;
};
constexpr FixedStart kFixedStarts[] = {{"Macros", 0},         {"Preset Volume", 256},  {"Tuner", 262},
                                       {"Loop Machine", 263}, {"TapeDeck 1", 276},     {"Metronome", 288},
                                       {"TapeDeck 2", 293},   {"Sidechain Input", 306}};

// The fixed components registered at their defaults after a clear or a
// document, the macros first.
constexpr uint32_t kFixedRegistrationOrder[] = {
    kMacrosType,         69000,           70000, 4000, kMetronomeType, 99000, kPresetVolumeType, 100,
    kSidechainInputType, kLoopMachineType};

int32_t fixedStartOf(const std::string& typeName) {
  for (const FixedStart& f : kFixedStarts)
    if (typeName == f.typeName) return f.start;
  return -1;
}

bool inPart(int32_t number, AutomationPart part) {
  switch (part) {
    case AutomationPart::kRack:
      return number < HostAutomationDatabase::kGlobalFirst;
    case AutomationPart::kGlobal:
      return number >= HostAutomationDatabase::kGlobalFirst;
    case AutomationPart::kAll:
      break;
  }
  return true;
}

// --- What the numbering needs of a component ------------------------------

// Where a component sits in the rack.
enum class Place { kTop, kGlobalFx, kUserContainer, kOutside };

struct Member {
  Component* component;
  Place place;
};

const std::vector<std::unique_ptr<ParameterBase>>* parametersOf(const Component& component) {
  return component.audio() != nullptr ? &component.audio()->parameters() : nullptr;
}

// A component offers its parameters to the host while its automation is
// enabled (the user's switch; on for user components).
bool offersAutomation(const Component& component) {
  return component.audio() != nullptr && component.audio()->automationEnabled();
}

// A component takes part in host automation when it offers its parameters
// or has the fixed numbering of the rack's fixed components.
bool takesPart(const Component& component) {
  return component.audio() != nullptr &&
         (component.audio()->automationEnabled() || component.audio()->staticAutomation());
}

// The fixed components number by their type until a stored number is
// given.
bool defaultNumbering(const Component& component) {
  return component.audio() != nullptr && component.audio()->staticAutomation();
}

// A stored number given to a fixed component replaces its type's start
// from then on.
void dropDefaultNumbering(Component& component) {
  if (component.audio() != nullptr) component.audio()->setStaticAutomation(false, false);
}

// Every component of the rack, depth first, with its place.
std::vector<Member> rackMembers(const Rack* rack) {
  std::vector<Member> members;
  if (rack == nullptr) return members;
  for (Component* c : rack->components()) members.push_back({c, Place::kTop});
  for (Component* c : rack->globalEffectsComponents()) members.push_back({c, Place::kGlobalFx});
  return members;
}

Place placeOf(const Component& component) {
  if (component.isInGlobalFx()) return Place::kGlobalFx;
  if (component.isInSubContainer()) return Place::kUserContainer;
  return Place::kTop;
}

Component* fixedComponentOfType(const Rack* rack, uint32_t typeId) {
  if (rack == nullptr) return nullptr;
  for (Component* c : rack->components())
    if (c->isFix() && c->typeId() == typeId) return c;
  return nullptr;
}

// The first `maxBytes` bytes of a text, never ending inside a UTF-8
// sequence.
std::string cut(const std::string& text, int32_t maxBytes) {
  if (maxBytes <= 0) return std::string();
  if (text.size() <= size_t(maxBytes)) return text;
  size_t n = size_t(maxBytes);
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// A stored uuid: 28 characters of Base64 hold it from byte 4, 32 from byte
// 8, others from byte 0; more than 64 decoded bytes, or too few, name no
// component (a fresh uuid).
Uuid readUuid(const std::string& text) {
  uint8_t bytes[64] = {};
  size_t length = 0;
  if (XmlValue::toBinary(text, bytes, sizeof bytes, &length)) {
    const size_t start = text.size() == 28 ? 4 : (text.size() == 32 ? 8 : 0);
    if (length >= start + 16) {
      Uuid uuid;
      std::memcpy(uuid.data(), bytes + start, 16);
      return uuid;
    }
  }
  return VL::ORA::COMP::newUuid();
}

// Changes of fixed components are the rack's own state, not the sound's,
// except for these.
bool changeBelongsToSound(const ParameterBase& parameter) {
  const Component* c = parameter.component();
  if (c == nullptr || !c->isFix()) return true;
  switch (c->typeId()) {
    case kPresetVolumeType:
      return parameter.id() != "LV";
    case kMetronomeType:
      return parameter.id() == "Tmp";
    case kSidechainInputType:
      return true;
    default:
      return false;
  }
}

HostParameterProperties propertiesOf(const ParameterBase& parameter) {
  HostParameterProperties properties;
  if (parameter.isHostBypass()) properties.flags = int32_t(ParameterBase::kHostBypass);
  if (parameter.isBinary())
    properties.step = 2.0f;
  else if (parameter.stepCount() > 0)
    properties.step = float(parameter.stepCount());
  return properties;
}

}  // namespace

bool UuidLess::operator()(const Uuid& a, const Uuid& b) const {
  auto number = [](const Uuid& u, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = bytes; i-- > 0;) v = (v << 8) | u[at + i];
    return v;
  };
  if (number(a, 0, 4) != number(b, 0, 4)) return number(a, 0, 4) < number(b, 0, 4);
  if (number(a, 4, 2) != number(b, 4, 2)) return number(a, 4, 2) < number(b, 4, 2);
  if (number(a, 6, 2) != number(b, 6, 2)) return number(a, 6, 2) < number(b, 6, 2);
  return std::lexicographical_compare(a.begin() + 8, a.end(), b.begin() + 8, b.end());
}

// ---------------------------------------------------------------------------
// Host automation: registration

HostAutomationDatabase::HostAutomationDatabase() { published_.store(new SlotTable); }

HostAutomationDatabase::~HostAutomationDatabase() { delete published_.exchange(nullptr); }

Rack* HostAutomationDatabase::rack() const {
  if (database_ == nullptr || database_->soundDatabase() == nullptr) return nullptr;
  return &database_->soundDatabase()->rack();
}

void HostAutomationDatabase::registerComponent(Component& component, int32_t start) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  nextNumber_ = 0;
  const std::string type = component.typeName();
  if (type == "Global FX") {
    start = kGlobalFxNumber;
  } else if (type == "Rack") {
    start = kRackStart;
  } else if (defaultNumbering(component)) {
    const int32_t fixedStart = fixedStartOf(type);
    // A stored start other than the type's replaces it from then on; the
    // type's own start changes nothing (a restored chunk comes back byte
    // for byte).
    if (fixedStart >= 0) {
      if (start < 0)
        start = fixedStart;
      else if (start != fixedStart)
        dropDefaultNumbering(component);
    }
  }
  assignNumbers(component, start);
}

int32_t HostAutomationDatabase::automaticStart(const Component& component, int32_t count) const {
  int32_t begin = kUserFirst;
  if (component.typeId() == kMacrosType)
    begin = 0;
  else if (placeOf(component) == Place::kGlobalFx)
    begin = kGlobalFirst;
  // The block starts at the first gap large enough.
  for (auto it = numberIndex_.lower_bound(begin); it != numberIndex_.end() && it->first < begin + count; ++it)
    begin = it->first + 1;
  return begin;
}

void HostAutomationDatabase::assignNumbers(Component& component, int32_t start) {
  const Uuid uuid = component.uuid();
  if (registrations_.count(uuid) != 0) return;
  std::vector<ParameterBase*> automatable;
  if (const auto* parameters = parametersOf(component))
    for (const auto& p : *parameters)
      if (p && p->isAutomatable()) automatable.push_back(p.get());
  if (start < 0) start = automaticStart(component, int32_t(automatable.size()));
  Registration& registration = registrations_[uuid];
  registration.start = start;
  // A start beyond the host's parameters gives no numbers (and no counting
  // past them).
  if (start >= kParameterCount) return;

  const std::string componentName = component.typeName();
  const bool isRack = componentName == "Rack";
  const bool isPresetVolume = component.typeId() == kPresetVolumeType;
  const bool inGlobalFx = placeOf(component) == Place::kGlobalFx;
  nextNumber_ = start;
  for (ParameterBase* parameter : automatable) {
    int32_t number = nextNumber_++;
    if (number >= kParameterCount) continue;
    if (isPresetVolume && number == kPresetVolumeCollision) {
      number = kPresetVolumeMoved;
      nextNumber_ = kPresetVolumeMoved + 1;
    } else if (isRack && number == kRackCollision) {
      number = kNeverBound;
      nextNumber_ = kNeverBound + 1;
    }
    const bool allowed = inGlobalFx
                             ? (number >= kGlobalFirst && number < kParameterCount)
                             : (isRack ? (number < kRackCollision || number == kNeverBound) : number < kGlobalFirst);
    if (!allowed || !claimNumber(*parameter, number)) continue;
    AutomationRecord record;
    record.componentName = componentName;
    record.parameterName = parameter->name();
    record.parameterId = parameter->id();
    record.valueText = parameter->valueText();
    record.properties = propertiesOf(*parameter);
    record.priority = parameter->versionCode();
    record.number = number;
    registrations_[uuid].records.push_back(std::move(record));
    numberIndex_[number] = uuid;
  }
}

bool HostAutomationDatabase::claimNumber(const ParameterBase& parameter, int32_t number) {
  const auto held = numberIndex_.find(number);
  if (held == numberIndex_.end()) return true;
  const auto owner = registrations_.find(held->second);
  if (owner == registrations_.end()) {
    numberIndex_.erase(held);
    return true;
  }
  auto& records = owner->second.records;
  const auto record =
      std::find_if(records.begin(), records.end(), [number](const AutomationRecord& r) { return r.number == number; });
  if (record != records.end()) {
    if (!(parameter.versionCode() < record->priority)) return false;
    records.erase(record);
  }
  numberIndex_.erase(held);
  return true;
}

void HostAutomationDatabase::registerAndAnnounce(Component& component) {
  registerComponent(component, -1);
  // All slots again: a number the component took from a parameter of
  // lower priority leaves that parameter's slot.
  bindAll();
  Rack* r = rack();
  if (r == nullptr || !r->loading()) announce();
}

void HostAutomationDatabase::unregisterComponent(Component& component) {
  {
    std::lock_guard<std::recursive_mutex> lock(registryMutex_);
    const auto found = registrations_.find(component.uuid());
    if (found != registrations_.end()) {
      for (const AutomationRecord& record : found->second.records) {
        const auto indexed = numberIndex_.find(record.number);
        if (indexed != numberIndex_.end() && indexed->second == found->first) numberIndex_.erase(indexed);
      }
      registrations_.erase(found);
    }
  }
  {
    // Its parameters leave the slots before the component may go.
    std::lock_guard<std::recursive_mutex> registryLock(registryMutex_);
    std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
    bool changed = false;
    for (ParameterBase*& slot : hostSlots_) {
      if (slot != nullptr && slot->component() == &component) {
        slot->setAutomationIndex(-1);
        slot = nullptr;
        changed = true;
      }
    }
    if (changed) publish();
  }
  announce();
}

void HostAutomationDatabase::attachParameters(Component& component) {
  std::lock_guard<std::recursive_mutex> registryLock(registryMutex_);
  std::lock_guard<std::recursive_mutex> slotsLock(slotsMutex_);
  if (attachLocked(component)) publish();
}

bool HostAutomationDatabase::attachLocked(Component& component) {
  const auto* parameters = parametersOf(component);
  const auto found = registrations_.find(component.uuid());
  if (parameters == nullptr || found == registrations_.end()) return false;
  bool changed = false;
  for (const AutomationRecord& record : found->second.records) {
    if (record.number < 0 || record.number >= kParameterCount) continue;
    ParameterBase*& slot = hostSlots_[size_t(record.number)];
    if (slot != nullptr) continue;
    for (const auto& p : *parameters) {
      if (p && p->id() == record.parameterId) {
        // A parameter holds one slot at most.
        if (p->automationIndex() >= 0) break;
        slot = p.get();
        p->setAutomationIndex(record.number);
        changed = true;
        break;
      }
    }
  }
  return changed;
}

void HostAutomationDatabase::bindAll() {
  // One table for the whole binding: the audio thread never sees the
  // slots empty in between.
  std::lock_guard<std::recursive_mutex> registryLock(registryMutex_);
  std::lock_guard<std::recursive_mutex> slotsLock(slotsMutex_);
  for (ParameterBase*& slot : hostSlots_) {
    if (slot != nullptr) slot->setAutomationIndex(-1);
    slot = nullptr;
  }
  for (const Member& m : rackMembers(rack()))
    if (m.place != Place::kUserContainer) attachLocked(*m.component);
  publish();
}

void HostAutomationDatabase::rebuildSlots() {
  bindAll();
  if (database_ != nullptr && database_->soundDatabase() != nullptr) database_->soundDatabase()->setModified();
}

void HostAutomationDatabase::unassignParameter(ParameterBase& parameter) {
  std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
  bool changed = false;
  for (ParameterBase*& slot : hostSlots_) {
    if (slot == &parameter) {
      slot = nullptr;
      changed = true;
    }
  }
  parameter.setAutomationIndex(-1);
  if (changed) publish();
}

void HostAutomationDatabase::removeRecords(AutomationPart part) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  if (part == AutomationPart::kAll) {
    registrations_.clear();
    numberIndex_.clear();
    nextNumber_ = 0;
    return;
  }
  for (auto it = registrations_.begin(); it != registrations_.end();) {
    if (!inPart(it->second.start, part)) {
      ++it;
      continue;
    }
    for (const AutomationRecord& record : it->second.records) {
      const auto indexed = numberIndex_.find(record.number);
      if (indexed != numberIndex_.end() && indexed->second == it->first) numberIndex_.erase(indexed);
    }
    it = registrations_.erase(it);
  }
}

void HostAutomationDatabase::registerFixedComponents() {
  for (uint32_t type : kFixedRegistrationOrder) {
    Component* c = fixedComponentOfType(rack(), type);
    if (c != nullptr && takesPart(*c)) registerComponent(*c, -1);
  }
}

void HostAutomationDatabase::clear(AutomationPart part) {
  removeRecords(part);
  registerFixedComponents();
  announce();
}

void HostAutomationDatabase::rebuild(AutomationPart part) {
  clear(part);
  for (const Member& m : rackMembers(rack())) {
    if (m.place == Place::kUserContainer || !offersAutomation(*m.component)) continue;
    const bool global = m.place == Place::kGlobalFx;
    if (part == AutomationPart::kRack && global) continue;
    if (part == AutomationPart::kGlobal && !global) continue;
    registerComponent(*m.component, -1);
  }
  rebuildSlots();
}

void HostAutomationDatabase::rebuildAndAnnounce(AutomationPart part) {
  rebuild(part);
  announce();
  if (database_ != nullptr && database_->soundDatabase() != nullptr) database_->soundDatabase()->setModified();
}

void HostAutomationDatabase::rackChanged() {
  const std::vector<Member> members = rackMembers(rack());
  {
    std::lock_guard<std::recursive_mutex> lock(registryMutex_);
    // Numbers of components that left the rack (or whose uuid a load
    // replaced) are given up.
    for (auto it = registrations_.begin(); it != registrations_.end();) {
      const bool present = std::any_of(members.begin(), members.end(),
                                       [&](const Member& m) { return m.component->uuid() == it->first; });
      if (present) {
        ++it;
        continue;
      }
      for (const AutomationRecord& record : it->second.records) {
        const auto indexed = numberIndex_.find(record.number);
        if (indexed != numberIndex_.end() && indexed->second == it->first) numberIndex_.erase(indexed);
      }
      it = registrations_.erase(it);
    }
    // Fixed components first, so that their starts are free; then the
    // others in rack order.
    registerFixedComponents();
    for (const Member& m : members)
      if (m.place != Place::kUserContainer && offersAutomation(*m.component)) registerComponent(*m.component, -1);
  }
  bindAll();
}

void HostAutomationDatabase::clearSlots() {
  std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
  for (ParameterBase*& slot : hostSlots_) {
    if (slot != nullptr) slot->setAutomationIndex(-1);
    slot = nullptr;
  }
  publish();
}

void HostAutomationDatabase::registerComponent(VL::ORA::COMP::ComponentAudioBase& audio) {
  if (audio.owner() != nullptr) registerAndAnnounce(*audio.owner());
}

void HostAutomationDatabase::unregisterComponent(VL::ORA::COMP::ComponentAudioBase& audio) {
  if (audio.owner() != nullptr) unregisterComponent(*audio.owner());
}

bool HostAutomationDatabase::isRegistered(const VL::ORA::COMP::ComponentAudioBase& audio) const {
  if (audio.owner() == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  return registrations_.count(audio.owner()->uuid()) != 0;
}

size_t HostAutomationDatabase::registeredCount() const {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  return registrations_.size();
}

void HostAutomationDatabase::resetValueCache() {
  bindAll();
  announce();
}

void HostAutomationDatabase::publish() {
  // Called under slotsMutex_. The new table goes in whole; the old one is
  // freed once no audio-thread reader can still hold it: a reader raises
  // the count before it loads the table, so a count of 0 seen after the
  // exchange means every later reader loads the new table.
  auto fresh = std::make_unique<SlotTable>();
  fresh->slots = hostSlots_;
  const SlotTable* old = published_.exchange(fresh.release(), std::memory_order_seq_cst);
  while (audioReaders_.load(std::memory_order_seq_cst) > tSlotReaders) std::this_thread::yield();
  delete old;
}

void HostAutomationDatabase::announce() const {
  if (database_ != nullptr && database_->instrument() != nullptr) database_->instrument()->refreshHostDisplay();
}

// ---------------------------------------------------------------------------
// Host automation: queries

int32_t HostAutomationDatabase::automationNumber(const Uuid& uuid) const {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  const auto found = registrations_.find(uuid);
  return found != registrations_.end() && !found->second.records.empty() ? found->second.start : -1;
}

std::vector<AutomationRecord> HostAutomationDatabase::records(const Uuid& uuid) const {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  const auto found = registrations_.find(uuid);
  return found != registrations_.end() ? found->second.records : std::vector<AutomationRecord>();
}

ParameterBase* HostAutomationDatabase::parameterForNumber(int32_t index) const {
  if (index < 0 || index >= kParameterCount) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
  return hostSlots_[size_t(index)];
}

bool HostAutomationDatabase::recordFor(int32_t number, AutomationRecord& out) const {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  const auto indexed = numberIndex_.find(number);
  if (indexed == numberIndex_.end()) return false;
  const auto owner = registrations_.find(indexed->second);
  if (owner == registrations_.end()) return false;
  for (const AutomationRecord& record : owner->second.records) {
    if (record.number == number) {
      out = record;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Host automation: the host's side

std::string HostAutomationDatabase::parameterName(int32_t index, int32_t maxLength) const {
  if (maxLength <= 0) return std::string();
  AutomationRecord record;
  if (index < 0 || index >= kParameterCount || !recordFor(index, record)) {
    char text[16];
    std::snprintf(text, sizeof text, "P%03d", index + 1);
    return cut(text, maxLength);
  }
  std::string parameter = record.parameterName;
  if (index < kMacroCount && record.componentName == "Macros" && controllerNames_ != nullptr) {
    // The macros' knobs are named after their controllers; a controller
    // still under its default name takes its first target's name.
    std::string name, firstAssignment;
    if (controllerNames_->controllerNames(index, name, firstAssignment)) {
      parameter = name;
      if (name == fmt::format("Control {}", index + 1) && !firstAssignment.empty()) parameter = firstAssignment;
    }
  }
  const RackOwner* owner = database_ != nullptr ? database_->instrument() : nullptr;
  if (owner != nullptr && owner->hostNamesWithoutComponent()) return cut(parameter, maxLength);
  const std::string& component = record.componentName;
  const std::string candidates[] = {component + " " + parameter, cut(component, 3) + "." + parameter,
                                    cut(component, 3) + "." + cut(parameter, 3),
                                    cut(component, 1) + "." + cut(parameter, 2)};
  for (const std::string& candidate : candidates)
    if (candidate.size() <= size_t(maxLength)) return candidate;
  return cut(candidates[3], maxLength);
}

void HostAutomationDatabase::parameterProperties(int32_t index, VL::AB::ParameterInfo& info) const {
  info.label.clear();
  info.flags = 0;
  info.minimum = 0.0f;
  info.maximum = 1.0f;
  info.defaultValue = 0.0f;
  info.step = 0.0f;
  info.index = index;
  AutomationRecord record;
  if (index >= 0 && index < kParameterCount && recordFor(index, record)) {
    info.label = record.properties.label;
    info.flags = record.properties.flags;
    info.step = record.properties.step;
  }
  const int32_t length = info.nameLength > uint32_t(kNoLimit) ? kNoLimit : int32_t(info.nameLength);
  info.name = length == 0 ? std::string() : parameterName(index, length);
}

float HostAutomationDatabase::value(int32_t index) const {
  if (index < 0 || index >= kParameterCount) return 0.0f;
  {
    std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
    if (ParameterBase* parameter = hostSlots_[size_t(index)]) return parameter->normalizedValue();
  }
  return hostValues_[size_t(index)].load(std::memory_order_relaxed);
}

bool HostAutomationDatabase::parameterDisplay(int32_t index, float value, std::string& text) const {
  if (index < 0 || index >= kParameterCount) return false;
  std::lock_guard<std::recursive_mutex> lock(slotsMutex_);
  ParameterBase* parameter = hostSlots_[size_t(index)];
  if (parameter == nullptr) {
    text = "unused";
    return true;
  }
  return parameter->valueTextFor(value, text);
}

void HostAutomationDatabase::setParameter(int32_t index, float value) noexcept {
  if (index < 0 || index >= kParameterCount || std::isnan(value)) return;
  value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  hostValues_[size_t(index)].store(value, std::memory_order_relaxed);
  audioReaders_.fetch_add(1, std::memory_order_seq_cst);
  ++tSlotReaders;
  const SlotTable* table = published_.load(std::memory_order_seq_cst);
  ParameterBase* parameter = table != nullptr ? table->slots[size_t(index)] : nullptr;
  // Quiet: the change came from the host and is not reported back.
  if (parameter != nullptr) parameter->setNormalizedValue(value, true);
  --tSlotReaders;
  audioReaders_.fetch_sub(1, std::memory_order_seq_cst);
  if (parameter != nullptr && database_ != nullptr && database_->soundDatabase() != nullptr)
    database_->soundDatabase()->setModified();
}

// ---------------------------------------------------------------------------
// Host automation: parameter notifications

void HostAutomationDatabase::parameterChanged(ParameterBase& parameter) {
  Database* db = database_;
  if (db == nullptr) return;
  if (parameter.isStored() && changeBelongsToSound(parameter) && db->soundDatabase() != nullptr)
    db->soundDatabase()->setModified();
  const int32_t index = parameter.automationIndex();
  if (index < 0 || index >= kParameterCount || !db->isInitialised() || db->loadingState()) return;
  RackOwner* owner = db->instrument();
  if (owner == nullptr) return;
  // A switch's change reaches the host as a whole gesture.
  const bool binary = parameter.isBinary();
  if (binary) owner->hostEditBegin(index);
  owner->hostAutomate(index, parameter.normalizedValue());
  if (binary) owner->hostEditEnd(index);
}

bool HostAutomationDatabase::beginGesture(ParameterBase& parameter) {
  const int32_t index = parameter.automationIndex();
  if (parameter.isBinary() || index < 0 || index >= kParameterCount) return false;
  RackOwner* owner = database_ != nullptr ? database_->instrument() : nullptr;
  if (owner == nullptr || database_->loadingState()) return false;
  openGestures_[size_t(index)].fetch_add(1, std::memory_order_relaxed);
  owner->hostEditBegin(index);
  return true;
}

void HostAutomationDatabase::endGesture(ParameterBase& parameter) {
  const int32_t index = parameter.automationIndex();
  if (parameter.isBinary() || index < 0 || index >= kParameterCount) return;
  // Only a gesture the host was told of ends (also while a state loads):
  // one begun while it loaded was never reported.
  std::atomic<int32_t>& open = openGestures_[size_t(index)];
  int32_t count = open.load(std::memory_order_relaxed);
  while (count > 0 && !open.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
  }
  if (count <= 0) return;
  if (RackOwner* owner = database_ != nullptr ? database_->instrument() : nullptr) owner->hostEditEnd(index);
}

// ---------------------------------------------------------------------------
// Host automation: document

void HostAutomationDatabase::writeXml(XmlNode& parent, AutomationPart part) const {
  XmlNode element = parent.appendChildElement("host-automationdb");
  if (element.isNull()) return;
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  element.setAttribute("num-parameters", XmlValue::fromUInt(uint32_t(registrations_.size())));
  for (const auto& [uuid, registration] : registrations_) {
    if (!inPart(registration.start, part)) continue;
    XmlNode entry = element.appendChildElement("automatable-parameter");
    entry.setAttribute("uuid", XmlValue::fromBinary(uuid.data(), uuid.size()));
    entry.setAttribute("automation-number", XmlValue::fromInt(registration.start));
  }
}

void HostAutomationDatabase::writeGlobalPart(XmlNode& parent) const { writeXml(parent, AutomationPart::kGlobal); }

void HostAutomationDatabase::readGlobalPart(const XmlNode& parent) { readXml(parent, AutomationPart::kGlobal); }

bool HostAutomationDatabase::readXml(const XmlNode& parent, AutomationPart part) {
  XmlNode element = parent;
  if (!element.firstChildElement()) return false;
  while (!element.hasName("host-automationdb"))
    if (!element.nextSiblingElement()) return false;
  std::string text;
  if (!element.getAttribute("num-parameters", text)) return false;

  clear(part);

  struct Entry {
    Uuid uuid;
    int32_t number;
  };
  Rack* r = rack();
  const Component* macros = fixedComponentOfType(r, kMacrosType);
  std::vector<Entry> entries;
  bool oldNumbering = false;
  XmlNode entry = element;
  if (entry.firstChildElement()) {
    do {
      if (!entry.hasName("automatable-parameter")) continue;
      Entry e{VL::ORA::COMP::newUuid(), -1};
      if (entry.getAttribute("uuid", text)) e.uuid = readUuid(text);
      if (entry.getAttribute("automation-number", text)) {
        e.number = XmlValue::toInt(text);
        // Documents of the numbering before the macros had components
        // other than the macros below 16.
        if (e.number >= 0 && e.number < kMacroCount && (macros == nullptr || macros->uuid() != e.uuid))
          oldNumbering = true;
      }
      // A number no host parameter has is taken as none: the component is
      // numbered automatically.
      if (e.number < 0 || e.number >= kParameterCount) e.number = -1;
      entries.push_back(e);
    } while (entry.nextSiblingElement());
  }

  const std::vector<Member> members = rackMembers(r);
  for (const Entry& e : entries) {
    const auto member =
        std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.component->uuid() == e.uuid; });
    if (member == members.end() || member->place == Place::kUserContainer) continue;
    int32_t number = e.number;
    if (number >= 0 && oldNumbering) number += kMacroCount;
    if (number >= kParameterCount) number = -1;
    const bool wanted = part == AutomationPart::kAll || (part == AutomationPart::kRack && number < kGlobalFirst) ||
                        (part == AutomationPart::kGlobal && number >= kGlobalFirst);
    if (wanted) registerComponent(*member->component, number);
  }
  if (part != AutomationPart::kGlobal) registerFixedComponents();
  rebuildSlots();
  return true;
}

// ---------------------------------------------------------------------------
// Remote control database

RemoteControlDatabase::RemoteControlDatabase() : events_(std::make_unique<AbstractEventDatabase>()) {
  events_->setRemoteControl(this);
  int32_t mode = 0;
  VL::GP::registryReadInt("ExternalSwitchMode", 0, mode);
  externalSwitchMode_ = mode;
}

RemoteControlDatabase::~RemoteControlDatabase() = default;

void RemoteControlDatabase::databaseChanged() {
  const bool attached = events_->database() != nullptr;
  attachChild(*events_);
  // The global controls are loaded once, when the document is first
  // complete.
  if (!attached && database_ != nullptr) events_->loadControllerFile();
}

bool RemoteControlDatabase::LoadingFlagControlCommand::perform(bool forward, int mode) {
  (void)mode;
  database_.loading_.store(forward ? flag_ : !flag_);
  return true;
}

void RemoteControlDatabase::beginStateLoad() {
  execute(std::make_unique<LoadingFlagControlCommand>(true, *this), 6);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  pending_.clear();
}

void RemoteControlDatabase::endStateLoad() { execute(std::make_unique<LoadingFlagControlCommand>(false, *this), 0); }

// ---------------------------------------------------------------------------
// Real-time control database

RealTimeControlDatabase::RealTimeControlDatabase() {
  // The macros' host parameters are named after the rack-level
  // controllers of their slots.
  hostAutomation_.setControllerNames(&remoteControl_.events());
  // The logical controller events are modulation sources of the rack.
  remoteControl_.events().setModulation(&modulation_);
}

RealTimeControlDatabase::~RealTimeControlDatabase() {
  // The modulation database goes before the controllers.
  remoteControl_.events().setModulation(nullptr);
  SoundDatabase* sound = database_ != nullptr ? database_->soundDatabase() : nullptr;
  if (sound != nullptr && sound->rack().modulationClipboard() == &modulation_)
    sound->rack().setModulationClipboard(nullptr);
}

void RealTimeControlDatabase::databaseChanged() {
  attachChild(hostAutomation_);
  attachChild(remoteControl_);
  attachChild(modulation_);
  if (database_ != nullptr && database_->soundDatabase() != nullptr)
    database_->soundDatabase()->rack().setModulationClipboard(&modulation_);
}

void RealTimeControlDatabase::processEvent(const VL::ORA::AUDIO::Event& event) noexcept {
  handled_.fetch_add(1, std::memory_order_relaxed);
  if (!event.isControlEvent()) return;
  // Other sources belong to the controllers.
  if (event.sourceType() != 4) {
    remoteControl_.events().handleEvent(event);
    return;
  }
  const auto& automation = static_cast<const VL::ORA::AUDIO::ABAutomationEvent&>(event);
  const uint32_t index = automation.parameterNumber();
  if (index < uint32_t(HostAutomationDatabase::kParameterCount))
    hostAutomation_.setParameter(int32_t(index), automation.value());
}

void RealTimeControlDatabase::dropComponent(Component& component) {
  // Its connections go with it, unrecorded (in whichever list it lies).
  VL::ORA::COMP::ComponentList* list = component.container();
  auto* modulation = dynamic_cast<ModulationDatabase*>(list != nullptr ? list->modulationDatabase() : nullptr);
  if (modulation == nullptr) modulation = &modulation_;
  if (VL::ORA::COMP::ComponentAudioBase* audio = component.audio()) {
    modulation->clearTargetsOf(*audio);
    for (VL::ORA::COMP::ModulationSource* source : audio->modulationSources()) modulation->dropSource(*source);
  }
  if (const auto* parameters = parametersOf(component))
    for (const auto& p : *parameters)
      if (p) {
        hostAutomation_.unassignParameter(*p);
        remoteControl_.events().dropParameterAssignments(p.get());
      }
  // Whatever still points at the component's parameters (an assignment an
  // undo step holds) lets go before they are destroyed.
  if (VL::ORA::COMP::ComponentAudioBase* audio = component.audio()) {
    remoteControl_.events().releaseTargets(audio);
    audio->unregisterHostAutomation();
  }
}

void RealTimeControlDatabase::tick() {
  remoteControl_.pruneSnapshotsIfRequested();
  remoteControl_.events().runTimer(std::chrono::steady_clock::now());
}

std::vector<ControlTarget> RealTimeControlDatabase::controlTargets() const {
  std::vector<ControlTarget> targets;
  for (const MacroControl* c : remoteControl_.events().controls())
    targets.push_back({c->slot(), int32_t(c->assignmentCount())});
  return targets;
}

void RealTimeControlDatabase::endOfBlockUpdate() noexcept {
  endOfBlocks_.fetch_add(1, std::memory_order_relaxed);
  modulation_.applyModulation();
}

void RealTimeControlDatabase::writeXml(XmlNode& root) const {
  XmlNode element = root.appendChildElement("realtimecontroldb");
  if (element.isNull()) return;
  element.setAttribute("version", XmlValue::fromInt(1));
  AbstractEventDatabase& events = remoteControl_.events();
  events.writeControllerConfig(element);
  events.writeLayer(element, false);
  modulation_.writeXml(element);
  remoteControl_.writeXml(element);
  hostAutomation_.writeXml(element, AutomationPart::kRack);
}

void RealTimeControlDatabase::readXml(const XmlNode& root) {
  XmlNode element = root;
  bool found = element.firstChildElement();
  while (found && !element.hasName("realtimecontroldb")) found = element.nextSiblingElement();
  if (found) {
    // Under the undo buffer's lock and the engine's shared hold.
    RackAccessLock access;
    if (database_ != nullptr && database_->soundDatabase() != nullptr)
      database_->soundDatabase()->rack().lock(access, 6);
    AbstractEventDatabase& events = remoteControl_.events();
    // The controllers (keeping only parameter assignments to the fixed
    // components: the others come back with the connections), the
    // modulation connections (each an undoable step of the load), the
    // controllers' connections and snapshots, the host-automation numbers
    // of the rack part, then the layer without parameter assignments. With
    // the macro-control switch lowered the controllers and their layer stay
    // as they are.
    const bool macros = macroControlsFollowState();
    if (macros) events.readControllerConfig(element, true, false);
    modulation_.readXml(element, true);
    remoteControl_.readXml(element);
    hostAutomation_.readXml(element, AutomationPart::kRack);
    if (macros) events.readLayer(element, false);
  }
  // Components the document did not number (or a document without the
  // element) keep or get numbers as the loaded rack needs them.
  hostAutomation_.rackChanged();
}

void RealTimeControlDatabase::unregisterComponent(VL::ORA::COMP::Component& component,
                                                  VL::ORA::COMP::ModulationRegistry* modulation) {
  // The modulation connections of its parameters and sources, and the
  // controllers' assignments to its parameters, recorded: undoing the
  // removal brings them back.
  auto* database = dynamic_cast<ModulationDatabase*>(modulation);
  if (database == nullptr) database = &modulation_;
  database->removeComponentConnections(component);
  if (const auto* parameters = parametersOf(component))
    for (const auto& p : *parameters)
      if (p) remoteControl_.events().deleteParameterAssignments(p.get(), true);
}

}  // namespace VL::ORA::DB
