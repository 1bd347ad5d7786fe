#include "rack/database/controller_assignments.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/parameter_change_notifier.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

// The audio thread's copy of the controllers: the code bindings, each live
// controller's assignments and the slot table. Never changed once
// published.
struct MacroControlDatabase::LiveSet {
  struct Range {
    const MacroControl* control;
    uint32_t begin;
    uint32_t count;
  };
  std::vector<std::pair<int32_t, MacroControl*>> bindings;
  std::vector<Range> ranges;
  std::vector<ControlAssignment*> assignments;
  std::vector<MacroControl*> slots;
};

namespace {

constexpr uint32_t kFixedTypes[] = {100,   2000,   4000,  6000,  63000, 83000, 89000, 12000,
                                    55000, 141000, 66000, 69000, 70000, 99000, 153000};

// Links between controllers are followed this deep at most (a cycle of
// links ends there).
constexpr int32_t kMaxLinkDepth = 8;

// The reader sections this thread is inside, per database (a publish from
// inside one does not wait for itself).
struct ReaderDepth {
  const void* database = nullptr;
  int32_t depth = 0;
};
thread_local ReaderDepth tReaders[4];

int32_t& readerDepthOf(const void* database) noexcept {
  for (ReaderDepth& r : tReaders)
    if (r.database == database) return r.depth;
  for (ReaderDepth& r : tReaders)
    if (r.depth == 0) {
      r.database = database;
      return r.depth;
    }
  // More nested databases than slots: counted in the last one.
  return tReaders[3].depth;
}

int32_t ownReaderDepth(const void* database) noexcept {
  for (const ReaderDepth& r : tReaders)
    if (r.database == database) return r.depth;
  return 0;
}

std::string eventName(int32_t code) { return VL::ORA::AUDIO::controllerEventName(uint32_t(code)); }

bool isMidiCode(int32_t code) { return code != -1 && (uint32_t(code) & 0xFFu) == 1u; }

bool componentFixedOrInGlobalFx(const Component* c) { return c != nullptr && (c->isFix() || c->isInGlobalFx()); }

}  // namespace

bool isFixedComponentType(uint32_t typeId) {
  return std::find(std::begin(kFixedTypes), std::end(kFixedTypes), typeId) != std::end(kFixedTypes);
}

std::string controlNameFormat(int32_t slot) { return fmt::format("Control {}", slot + 1); }

// ---------------------------------------------------------------------------
// Assignment

bool ControlAssignment::targetsFixedComponent() const {
  const ParameterBase* p = target();
  return p != nullptr && componentFixedOrInGlobalFx(p->component());
}

bool ControlAssignment::storedTargetIsFixedType() const {
  return mode_ == kParameter && targetId != 0 && targetNumber != -1 && isFixedComponentType(targetId);
}

float ControlAssignment::rangeHigh() const {
  const ParameterBase* p = target();
  if (p == nullptr) return 1.0f;
  return p->isBinary() ? maxValue() : p->remoteMax();
}

float ControlAssignment::rangeLow() const {
  const ParameterBase* p = target();
  if (p == nullptr) return 0.0f;
  return p->isBinary() ? minValue() : p->remoteMin();
}

void ControlAssignment::setRangeHigh(float value, bool reapply) {
  ParameterBase* p = target();
  if (p == nullptr) return;
  setMaxValue(value);
  setThreshold((minValue() + maxValue()) * 0.5f);
  p->setRemoteRange(p->remoteMin(), value);
  if (reapply && control_ != nullptr)
    p->setNormalizedValue(p->remoteMin() + (p->remoteMax() - p->remoteMin()) * control_->lastValue());
}

void ControlAssignment::setRangeLow(float value, bool reapply) {
  ParameterBase* p = target();
  if (p == nullptr) return;
  setMinValue(value);
  setThreshold((minValue() + maxValue()) * 0.5f);
  p->setRemoteRange(value, p->remoteMax());
  if (reapply && control_ != nullptr)
    p->setNormalizedValue(p->remoteMin() + (p->remoteMax() - p->remoteMin()) * control_->lastValue());
}

void ControlAssignment::refreshDisplay(MacroControlDatabase& database) {
  switch (mode_) {
    case kParameter:
      if (target() == nullptr && targetId != 0 && targetNumber != -1) {
        Component* c = database.componentByNumber(targetId, targetNumber);
        ParameterBase* p = c != nullptr && c->audio() != nullptr ? c->audio()->findParameter(targetName) : nullptr;
        if (p != nullptr) {
          setTarget(p);
          componentName = c->typeName();
          parameterName = p->name();
        }
      }
      break;
    case kPresetUrl:
      // The browser is not reachable from here: the index stays unknown.
      if (!presetUrl.empty()) {
        componentName = "Preset";
        if (presetIndex == -1) parameterName = "<unknown>";
      }
      break;
    case kPresetNext:
      componentName = "Preset Next";
      parameterName.clear();
      break;
    case kPresetPrev:
      componentName = "Preset Prev";
      parameterName.clear();
      break;
    case kLink:
      if (linkedControl() == nullptr && targetNumber != -1) setLinkedControl(database.usedControlAt(targetNumber));
      break;
    default:
      break;
  }
}

void ControlAssignment::apply(MacroControlDatabase& database, float value, bool binaryEvent, int32_t depth,
                              bool followsToggle) noexcept {
  switch (mode_) {
    case kParameter:
      applyToParameter(database, value, binaryEvent, followsToggle);
      break;
    case kLink: {
      MacroControl* linked = linkedControl();
      ControlAssignment* const* first = nullptr;
      size_t count = 0;
      // Only a controller that is live in the set being read (a removed
      // or destroyed one is not followed), and never round a cycle.
      if (linked != nullptr && depth < kMaxLinkDepth &&
          database.liveAssignments(database.live_.load(std::memory_order_seq_cst), linked, first, count))
        linked->setValueInside(value, binaryEvent, depth + 1);
      break;
    }
    case kPresetUrl:
    case kPresetNext:
    case kPresetPrev:
    case kTagSet:
    case kTagSetNext:
    case kTagSetPrev:
      // The browser works on the user-interface thread: the next tick of
      // the controllers' timer takes the press over.
      if (value > 0.5f) database.browserStep_.store(this, std::memory_order_release);
      break;
    default:
      break;
  }
}

void ControlAssignment::applyToParameter(MacroControlDatabase& database, float value, bool binaryEvent,
                                         bool followsToggle) noexcept {
  ParameterBase* p = target();
  if (p == nullptr || control_ == nullptr) return;
  MacroControl& c = *control_;
  ParameterChangeNotifier* notifier = p->changeNotifier();
  if (gestureCountdown_.load(std::memory_order_relaxed) > 0)
    gestureCountdown_.store(kGestureTicks, std::memory_order_relaxed);
  else if (notifier != nullptr && notifier->beginGesture(*p))
    gestureCountdown_.store(kGestureTicks, std::memory_order_relaxed);

  auto setOutput = [this](bool on) {
    lastOutput_.store(on, std::memory_order_relaxed);
    hasLastOutput_.store(true, std::memory_order_relaxed);
  };
  auto changes = [this](bool on) {
    return !hasLastOutput_.load(std::memory_order_relaxed) || lastOutput_.load(std::memory_order_relaxed) != on;
  };

  if (p->isBinary()) {
    bool on;
    if (binaryEvent) {
      p->setRemoteRange(minValue(), maxValue());
      on = value >= 0.5f;
    } else {
      p->setRemoteRange(0.0f, 1.0f);
      on = minValue() < maxValue() ? value >= threshold() : value <= threshold();
    }
    const float low = p->remoteMin(), high = p->remoteMax();
    const bool momentary = (p->flags() & ParameterBase::kMomentary) != 0;
    if (!momentary && (binaryEvent || followsToggle)) {
      if (c.stateValid()) {
        const bool state = c.state();
        p->setNormalizedValue(state ? high : low);
        setOutput(state);
      } else if (on && changes(on)) {
        const float mid = low + (high - low) * 0.5f;
        const float current = p->normalizedValue();
        if (high >= low)
          p->setNormalizedValue(current > mid ? low : high);
        else
          p->setNormalizedValue(current > mid ? high : low);
        setOutput(on);
        c.takeStateFrom(p->normalizedValue(), low, high);
      }
    } else if (changes(on)) {
      p->setNormalizedValue(on ? high : low);
      setOutput(on);
    }
    // A switch ends the open gestures; the host hears it from the next
    // user-interface tick, never from here.
    database.endGesturesRequested_.store(true, std::memory_order_relaxed);
    return;
  }

  const float low = p->remoteMin(), high = p->remoteMax();
  if (binaryEvent && c.toggleMode()) {
    const bool on = value >= 0.5f;
    if (c.stateValid()) {
      p->setNormalizedValue(c.state() ? high : low);
      setOutput(on);
    } else if (on && changes(on)) {
      const float current = p->normalizedValue();
      p->setNormalizedValue(std::fabs(current - high) >= std::fabs(current - low) ? high : low);
      setOutput(on);
      c.takeStateFrom(p->normalizedValue(), low, high);
    }
    return;
  }
  p->setNormalizedValue(low + (high - low) * value);
}

// ---------------------------------------------------------------------------
// Controller

MacroControl::MacroControl(MacroControlDatabase& owner, int32_t eventCode) : owner_(owner) {
  eventCode_.store(eventCode);
}

MacroControl::MacroControl(MacroControlDatabase& owner, bool placeholder) : used_(!placeholder), owner_(owner) {}

MacroControl::~MacroControl() {
  for (ControlAssignment* a : assignments_) delete a;
}

void MacroControl::setName(const std::string& text) {
  // Host threads read the names of the macros' controllers under the
  // controllers' mutex.
  std::lock_guard<std::recursive_mutex> lock(owner_.controlsMutex_);
  if (!text.empty())
    name_ = text;
  else if (eventCode() != -1)
    name_ = eventName(eventCode());
}

std::string MacroControl::displayName() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (name_ == controlNameFormat(slot_) && !assignments_.empty()) return assignments_.front()->parameterName;
  return name_;
}

std::vector<ControlAssignment*> MacroControl::assignments() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return assignments_;
}

size_t MacroControl::assignmentCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return assignments_.size();
}

void MacroControl::takeStateFrom(float value, float low, float high) noexcept {
  const float mid = low + (high - low) * 0.5f;
  state_.store(high >= low ? value > mid : value <= mid, std::memory_order_relaxed);
  stateValid_.store(true, std::memory_order_relaxed);
}

void MacroControl::setValue(float value, bool binaryEvent) noexcept {
  owner_.enterLive();
  setValueInside(value, binaryEvent, 0);
  owner_.leaveLive();
}

bool MacroControl::followsMacroToggle() const noexcept {
  if (!isMidiCode(eventCode())) return false;
  const MacroControlDatabase::LiveSet* set = owner_.live_.load(std::memory_order_seq_cst);
  ControlAssignment* const* first = nullptr;
  size_t count = 0;
  if (!owner_.liveAssignments(set, this, first, count) || count != 1) return false;
  const ParameterBase* p = first[0]->target();
  if (p == nullptr) return false;
  const int32_t index = p->automationIndex();
  if (index < 0 || size_t(index) >= set->slots.size() || !owner_.macroIsBinary(index)) return false;
  const MacroControl* macro = set->slots[size_t(index)];
  return macro != nullptr && macro->toggleMode();
}

void MacroControl::setValueInside(float value, bool binaryEvent, int32_t depth) noexcept {
  stateValid_.store(false, std::memory_order_relaxed);
  lastValue_.store(value, std::memory_order_relaxed);
  const bool follows = followsMacroToggle();
  bool flipped = false;
  if ((toggleMode() || follows) && value >= 0.5f && binaryEvent) {
    state_.store(!state_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    stateValid_.store(true, std::memory_order_relaxed);
    flipped = true;
  }
  if (!flipped && !follows) {
    state_.store(value >= 0.5f, std::memory_order_relaxed);
    stateValid_.store(true, std::memory_order_relaxed);
  }
  ControlAssignment* const* first = nullptr;
  size_t count = 0;
  if (!owner_.liveAssignments(owner_.live_.load(std::memory_order_seq_cst), this, first, count)) return;
  for (size_t i = 0; i < count; ++i)
    if (first[i]->enabled()) first[i]->apply(owner_, value, binaryEvent, depth, follows);
}

ControlAssignment* MacroControl::addParameterAssignment(ParameterBase* parameter) {
  ControlAssignment* a = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (lock_ || int32_t(assignments_.size()) >= kMaxAssignments || parameter == nullptr) return nullptr;
    for (const ControlAssignment* existing : assignments_)
      if (existing->target() == parameter) return nullptr;
    a = new ControlAssignment(this);
    a->setTarget(parameter);
    Component* c = parameter->component();
    a->componentName = c != nullptr ? c->typeName() : std::string();
    a->parameterName = parameter->name();
    a->targetNumber = owner_.componentNumber(c);
    a->targetName = parameter->id();
    a->targetId = c != nullptr ? c->typeId() : 0;
    a->mode_ = ControlAssignment::kParameter;
    assignments_.push_back(a);
  }
  owner_.publish();
  return a;
}

ControlAssignment* MacroControl::addLinkAssignment(MacroControl* other) {
  if (other == nullptr) return nullptr;
  ControlAssignment* a = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (lock_ || int32_t(assignments_.size()) >= kMaxAssignments) return nullptr;
    for (const ControlAssignment* existing : assignments_)
      if (existing->linkedControl() == other) return nullptr;
    a = new ControlAssignment(this);
    a->mode_ = ControlAssignment::kLink;
    a->setLinkedControl(other);
    a->componentName = other->name();
    a->targetNumber = other->slot();
    assignments_.push_back(a);
  }
  owner_.publish();
  return a;
}

bool MacroControl::removeAssignment(ControlAssignment* assignment) {
  if (assignment == nullptr || !used_) return false;
  bool found = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto it = std::find(assignments_.begin(), assignments_.end(), assignment);
    if (it != assignments_.end()) {
      assignments_.erase(it);
      found = true;
    }
  }
  if (found) owner_.publish();
  return found;
}

ControlAssignment* MacroControl::parameterAssignment(const ParameterBase* parameter) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (ControlAssignment* a : assignments_)
    if (a->mode() == ControlAssignment::kParameter && a->target() == parameter) return a;
  return nullptr;
}

void MacroControl::syncState() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (assignments_.empty()) {
    state_.store(false);
    stateValid_.store(false);
    return;
  }
  if (assignments_.size() != 1 || stateValid()) return;
  const ControlAssignment* a = assignments_.front();
  const ParameterBase* p = a->target();
  if (a->mode() != ControlAssignment::kParameter || p == nullptr) return;
  const float low = p->remoteMin(), high = p->remoteMax();
  state_.store(p->normalizedValue() > low + (high - low) * 0.5f);
  stateValid_.store(true);
}

void MacroControl::refreshAssignments() {
  // The controllers' mutex first (a link is resolved by slot), as
  // everywhere else.
  std::lock_guard<std::recursive_mutex> controls(owner_.controlsMutex_);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (ControlAssignment* a : assignments_)
    if (lock_ || a->mode() != ControlAssignment::kParameter || a->storedTargetIsFixedType()) a->refreshDisplay(owner_);
}

bool MacroControl::hasPresetAssignment() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const ControlAssignment* a : assignments_)
    if (a->mode() >= ControlAssignment::kPresetUrl && a->mode() <= ControlAssignment::kPresetPrev) return true;
  return false;
}

bool MacroControl::isGlobalMidiControl() const {
  if (!isMidiCode(eventCode())) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const ControlAssignment* a : assignments_) {
    const ParameterBase* p = a->target();
    if (a->mode() == ControlAssignment::kParameter && p != nullptr && p->component() != nullptr &&
        p->component()->isFix())
      return true;
  }
  return hasPresetAssignment();
}

bool MacroControl::hasOnlyFixedTarget() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (assignments_.size() != 1) return false;
  const ControlAssignment* a = assignments_.front();
  return a->mode() == ControlAssignment::kParameter && a->targetsFixedComponent();
}

bool MacroControl::hasFixedComponentTarget() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const ControlAssignment* a : assignments_)
    if (a->mode() == ControlAssignment::kParameter && a->targetsFixedComponent()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Database: controllers

MacroControlDatabase::MacroControlDatabase(int32_t defaultSlotCount)
    : placeholderControl_(*this, true), defaultSlotCount_(defaultSlotCount) {
  live_.store(new LiveSet);
}

MacroControlDatabase::~MacroControlDatabase() {
  delete live_.exchange(nullptr);
  for (MacroControl* c : controls_) delete c;
}

Rack* MacroControlDatabase::container() const {
  if (container_ != nullptr) return container_;
  if (database_ != nullptr && database_->soundDatabase() != nullptr) return &database_->soundDatabase()->rack();
  return nullptr;
}

Component* MacroControlDatabase::componentByNumber(uint32_t typeId, int32_t number) const {
  const Rack* rack = container();
  return rack != nullptr ? rack->findNthOfType(typeId, number) : nullptr;
}

int32_t MacroControlDatabase::componentNumber(const Component* component) const {
  const Rack* rack = container();
  if (rack == nullptr || component == nullptr) return -1;
  for (int32_t n = 1;; ++n) {
    const Component* c = rack->findNthOfType(component->typeId(), n);
    if (c == nullptr) return -1;
    if (c == component) return n;
  }
}

MacroControl* MacroControlDatabase::createControl(int32_t eventCode) {
  {
    std::lock_guard<std::recursive_mutex> lock(bindingsMutex_);
    if (eventCode != -1 && eventBindings_.count(eventCode) != 0) return nullptr;
  }
  MacroControl* control = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    control = new MacroControl(*this, eventCode);
    controls_.push_back(control);
    if (eventCode == -1) {
      control->name_ = "New Control";
    } else {
      control->name_ = eventName(eventCode);
      std::lock_guard<std::recursive_mutex> bindings(bindingsMutex_);
      eventBindings_[eventCode] = control;
    }
    const auto freeSlot = std::find_if(controlSlots_.begin(), controlSlots_.end(),
                                       [](const MacroControl* c) { return c == nullptr || !c->used(); });
    if (freeSlot != controlSlots_.end()) {
      *freeSlot = control;
      control->slot_ = int32_t(freeSlot - controlSlots_.begin());
    } else {
      control->slot_ = int32_t(controlSlots_.size());
      controlSlots_.push_back(control);
    }
  }
  publish();
  return control;
}

MacroControl* MacroControlDatabase::restoreControl(MacroControl* control) {
  if (control == nullptr) return nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    std::lock_guard<std::recursive_mutex> bindings(bindingsMutex_);
    const int32_t code = control->eventCode();
    if (code != -1 && eventBindings_.count(code) != 0) return nullptr;
    if (std::find(controls_.begin(), controls_.end(), control) != controls_.end()) return nullptr;
    // A slot another controller took meanwhile is not taken from it.
    if (control->slot_ < 0) control->slot_ = 0;
    while (control->slot_ < int32_t(controlSlots_.size()) && controlSlots_[size_t(control->slot_)]->used())
      ++control->slot_;
    controls_.push_back(control);
    if (code != -1) eventBindings_[code] = control;
    while (int32_t(controlSlots_.size()) <= control->slot_) controlSlots_.push_back(&placeholderControl_);
    controlSlots_[size_t(control->slot_)] = control;
  }
  control->refreshAssignments();
  publish();
  return control;
}

bool MacroControlDatabase::removeControl(MacroControl* control, bool destroy) {
  if (control == nullptr) return false;
  bool found = false;
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    {
      std::lock_guard<std::recursive_mutex> bindings(bindingsMutex_);
      const auto bound = eventBindings_.find(control->eventCode());
      if (bound != eventBindings_.end() && bound->second == control) eventBindings_.erase(bound);
    }
    if (control->slot_ >= 0 && control->slot_ < int32_t(controlSlots_.size()) &&
        controlSlots_[size_t(control->slot_)] == control)
      controlSlots_[size_t(control->slot_)] = &placeholderControl_;
    const auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it != controls_.end()) {
      controls_.erase(it);
      found = true;
    }
  }
  // The audio thread has left the controller before it may be destroyed.
  publish();
  if (destroy) delete control;
  return found;
}

void MacroControlDatabase::removeAllControls() {
  std::vector<MacroControl*> gone;
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    std::lock_guard<std::recursive_mutex> bindings(bindingsMutex_);
    gone.swap(controls_);
    eventBindings_.clear();
    for (MacroControl*& slot : controlSlots_) slot = &placeholderControl_;
  }
  publish();
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) delete *it;
}

MacroControl* MacroControlDatabase::controlAt(int32_t slot) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  return slot >= 0 && slot < int32_t(controlSlots_.size()) ? controlSlots_[size_t(slot)] : nullptr;
}

MacroControl* MacroControlDatabase::usedControlAt(int32_t slot) const {
  MacroControl* c = controlAt(slot);
  return c != nullptr && c->used() ? c : nullptr;
}

int32_t MacroControlDatabase::slotCount() const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  return int32_t(controlSlots_.size());
}

std::vector<MacroControl*> MacroControlDatabase::controls() const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  return controls_;
}

MacroControl* MacroControlDatabase::controlForCode(int32_t code) const {
  std::lock_guard<std::recursive_mutex> lock(bindingsMutex_);
  const auto found = eventBindings_.find(code);
  return found != eventBindings_.end() ? found->second : nullptr;
}

MacroControl* MacroControlDatabase::unbindCode(int32_t code) {
  MacroControl* control = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(bindingsMutex_);
    const auto found = eventBindings_.find(code);
    if (found == eventBindings_.end()) return nullptr;
    control = found->second;
    control->setEventCode(-1);
    eventBindings_.erase(found);
  }
  publish();
  return control;
}

bool MacroControlDatabase::bindCode(MacroControl* control, int32_t code) {
  if (control == nullptr || code == -1) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(bindingsMutex_);
    if (eventBindings_.count(code) != 0) return false;
    const auto old = eventBindings_.find(control->eventCode());
    if (old != eventBindings_.end() && old->second == control) eventBindings_.erase(old);
    control->setEventCode(code);
    eventBindings_[code] = control;
  }
  publish();
  return true;
}

// ---------------------------------------------------------------------------
// Database: assignments

ControlAssignment* MacroControlDatabase::assignParameter(int32_t slot, ParameterBase* parameter, float low,
                                                         float high) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr || parameter == nullptr) return nullptr;
  ControlAssignment* a = control->addParameterAssignment(parameter);
  if (a != nullptr && parameter->isBinary()) {
    a->setRangeLow(low, false);
    a->setRangeHigh(high, false);
  }
  return a;
}

ControlAssignment* MacroControlDatabase::makePresetStep(int32_t slot, int32_t mode) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr || control->hasPresetAssignment()) return nullptr;
  ControlAssignment* a = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(control->mutex_);
    if (control->lock_ && control->assignments_.size() > size_t(kMaxAssignments - 1)) return nullptr;
    a = new ControlAssignment(control);
    a->mode_ = mode;
    a->componentName = mode == ControlAssignment::kPresetNext ? "Preset Next" : "Preset Prev";
    control->assignments_.push_back(a);
  }
  publish();
  return a;
}

ControlAssignment* MacroControlDatabase::addPresetNextAssignment(int32_t slot) {
  return makePresetStep(slot, ControlAssignment::kPresetNext);
}

ControlAssignment* MacroControlDatabase::addPresetPrevAssignment(int32_t slot) {
  return makePresetStep(slot, ControlAssignment::kPresetPrev);
}

ControlAssignment* MacroControlDatabase::restoreAssignment(int32_t slot, ControlAssignment* assignment) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr || assignment == nullptr) return nullptr;
  {
    std::lock_guard<std::recursive_mutex> controls(controlsMutex_);
    for (const auto& dropped : droppedAssignments_)
      if (dropped.get() == assignment) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(control->mutex_);
    if (control->lock_ || control->assignments_.size() > size_t(kMaxAssignments - 1)) return nullptr;
    if (std::find(control->assignments_.begin(), control->assignments_.end(), assignment) !=
        control->assignments_.end())
      return nullptr;
    assignment->setControl(control);
    control->assignments_.push_back(assignment);
  }
  publish();
  return assignment;
}

ControlAssignment* MacroControlDatabase::findMidiAssignmentForParameter(const ParameterBase* parameter) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (!isMidiCode(c->eventCode())) continue;
    std::lock_guard<std::recursive_mutex> l(c->mutex_);
    for (ControlAssignment* a : c->assignments_)
      if (a->target() == parameter) return a;
  }
  return nullptr;
}

ControlAssignment* MacroControlDatabase::findMidiAssignmentOfMode(int32_t mode) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (!isMidiCode(c->eventCode())) continue;
    std::lock_guard<std::recursive_mutex> l(c->mutex_);
    for (ControlAssignment* a : c->assignments_)
      if (a->mode() == mode) return a;
  }
  return nullptr;
}

ControlAssignment* MacroControlDatabase::findAssignmentForParameter(
    const ParameterBase* parameter, bool skipGlobal, const std::set<const ControlAssignment*>& seen) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (skipGlobal && c->isGlobalMidiControl()) continue;
    std::lock_guard<std::recursive_mutex> l(c->mutex_);
    for (ControlAssignment* a : c->assignments_)
      if (a->target() == parameter && seen.count(a) == 0) return a;
  }
  return nullptr;
}

bool MacroControlDatabase::hasGlobalMidiControl() const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  return std::any_of(controls_.begin(), controls_.end(),
                     [](const MacroControl* c) { return c->isGlobalMidiControl(); });
}

bool MacroControlDatabase::hasUserMidiAssignments() const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (!isMidiCode(c->eventCode()) || c->isGlobalMidiControl()) continue;
    std::lock_guard<std::recursive_mutex> l(c->mutex_);
    for (const ControlAssignment* a : c->assignments_)
      if (a->target() != nullptr || a->mode() != ControlAssignment::kParameter) return true;
  }
  return false;
}

void MacroControlDatabase::releaseTargets(const VL::ORA::COMP::ComponentAudioBase* audio) {
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    for (MacroControl* c : controls_) {
      std::lock_guard<std::recursive_mutex> l(c->mutex_);
      for (ControlAssignment* a : c->assignments_) {
        bool release;
        if (audio != nullptr) {
          // Every assignment to a parameter of the leaving part, not only
          // the first one found: none may keep a target about to go.
          const ParameterBase* p = a->target();
          release = false;
          if (p != nullptr)
            for (const auto& owned : audio->parameters())
              if (owned.get() == p) release = true;
        } else {
          release = c->lock_ || a->mode() != ControlAssignment::kParameter;
        }
        if (release) {
          a->setTarget(nullptr);
          a->setLinkedControl(nullptr);
        }
      }
    }
  }
  // Returns once no audio-thread reader can still hold a released target.
  publish();
}

void MacroControlDatabase::refreshAssignments() {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (MacroControl* c : controls_) c->refreshAssignments();
}

void MacroControlDatabase::setListFlags(MacroControl* control, bool flag) {
  if (control == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(control->mutex_);
  for (ControlAssignment* a : control->assignments_) a->setEnabled(flag);
}

// ---------------------------------------------------------------------------
// Database: the live set

void MacroControlDatabase::publish() {
  auto fresh = std::make_unique<LiveSet>();
  {
    std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
    std::lock_guard<std::recursive_mutex> bindings(bindingsMutex_);
    fresh->bindings.assign(eventBindings_.begin(), eventBindings_.end());
    for (MacroControl* c : controlSlots_) fresh->slots.push_back(c != nullptr && c->used() ? c : nullptr);
    for (MacroControl* c : controls_) {
      std::lock_guard<std::recursive_mutex> l(c->mutex_);
      fresh->ranges.push_back({c, uint32_t(fresh->assignments.size()), uint32_t(c->assignments_.size())});
      fresh->assignments.insert(fresh->assignments.end(), c->assignments_.begin(), c->assignments_.end());
    }
  }
  std::sort(fresh->ranges.begin(), fresh->ranges.end(), [](const LiveSet::Range& a, const LiveSet::Range& b) {
    return std::less<const MacroControl*>()(a.control, b.control);
  });
  // The old set is freed once no audio-thread reader can still hold it: a
  // reader raises the count before it loads the set, so a count seen at
  // this thread's own depth after the exchange means every later reader
  // loads the new set.
  const LiveSet* old = live_.exchange(fresh.release(), std::memory_order_seq_cst);
  const int32_t own = ownReaderDepth(this);
  while (liveReaders_.load(std::memory_order_seq_cst) > own) std::this_thread::yield();
  delete old;
}

const MacroControlDatabase::LiveSet* MacroControlDatabase::enterLive() const noexcept {
  liveReaders_.fetch_add(1, std::memory_order_seq_cst);
  ++readerDepthOf(this);
  return live_.load(std::memory_order_seq_cst);
}

void MacroControlDatabase::leaveLive() const noexcept {
  --readerDepthOf(this);
  liveReaders_.fetch_sub(1, std::memory_order_seq_cst);
}

bool MacroControlDatabase::liveAssignments(const LiveSet* set, const MacroControl* control,
                                           ControlAssignment* const*& first, size_t& count) const noexcept {
  if (set == nullptr) return false;
  const auto it = std::lower_bound(
      set->ranges.begin(), set->ranges.end(), control,
      [](const LiveSet::Range& r, const MacroControl* c) { return std::less<const MacroControl*>()(r.control, c); });
  if (it == set->ranges.end() || it->control != control) return false;
  first = set->assignments.data() + it->begin;
  count = it->count;
  return true;
}

bool MacroControlDatabase::dispatch(uint32_t code, float value, bool binaryEvent) noexcept {
  const LiveSet* set = enterLive();
  bool found = false;
  if (set != nullptr) {
    const int32_t key = int32_t(code);
    const auto it = std::lower_bound(set->bindings.begin(), set->bindings.end(), key,
                                     [](const std::pair<int32_t, MacroControl*>& b, int32_t k) { return b.first < k; });
    if (it != set->bindings.end() && it->first == key) {
      it->second->setValueInside(value, binaryEvent, 0);
      found = true;
    }
  }
  leaveLive();
  return found;
}

bool MacroControlDatabase::macroIsBinary(int32_t index) const {
  (void)index;
  return false;
}

// ---------------------------------------------------------------------------
// Database: timer

void MacroControlDatabase::requestEventReport(ParameterBase* parameter) { pendingReport_.store(parameter); }

void MacroControlDatabase::requestEventKind(int32_t kind) { pendingKind_.store(kind); }

void MacroControlDatabase::setEventListener(int32_t key, EventListener listener) {
  std::lock_guard<std::mutex> lock(listenersMutex_);
  eventListeners_[key] = std::move(listener);
}

void MacroControlDatabase::removeEventListener(int32_t key) {
  std::lock_guard<std::mutex> lock(listenersMutex_);
  eventListeners_.erase(key);
}

void MacroControlDatabase::tick() {
  const int32_t code = lastEventCode_.load();
  if (code != -1 && isMidiCode(code)) {
    ParameterBase* report = pendingReport_.load();
    const int32_t kind = pendingKind_.load();
    bool call = false;
    ParameterBase* parameter = nullptr;
    int32_t reportedKind = 8;
    if (report != nullptr) {
      lastEventCode_.store(-1);
      pendingReport_.store(nullptr);
      parameter = report;
      call = true;
    } else if (kind != 8) {
      lastEventCode_.store(-1);
      pendingKind_.store(8);
      reportedKind = kind;
      call = true;
    }
    if (call) {
      // Called outside the lock: a listener may set or remove listeners.
      std::vector<EventListener> listeners;
      {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        for (const auto& entry : eventListeners_)
          if (entry.second) listeners.push_back(entry.second);
      }
      for (const EventListener& listener : listeners) listener(code, parameter, reportedKind);
    }
  }

  std::unique_lock<std::recursive_mutex> lock(controlsMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (endGesturesRequested_.exchange(false, std::memory_order_relaxed)) endAllGestures();
  // A pressed step runs only while it is still an assignment here (an edit
  // may have taken it out since the press).
  ControlAssignment* const pressed = browserStep_.exchange(nullptr, std::memory_order_acquire);
  std::optional<BrowserStep> step;
  bool skipped = false;
  for (MacroControl* c : controls_) {
    std::unique_lock<std::recursive_mutex> l(c->mutex_, std::try_to_lock);
    if (!l.owns_lock()) {
      skipped = true;
      continue;
    }
    for (ControlAssignment* a : c->assignments_) {
      if (a == pressed && !step) step = BrowserStep{a->mode_, a->presetIndex, a->presetUrl, a->tagSet, a->tagLevels};
      int32_t left = a->gestureCountdown_.load(std::memory_order_relaxed);
      // The audio thread may raise it again meanwhile: then the gesture
      // goes on.
      while (left > 0 && !a->gestureCountdown_.compare_exchange_weak(left, left - 1)) {
      }
      if (left == 1) {
        ParameterBase* p = a->target();
        if (p != nullptr && p->changeNotifier() != nullptr) p->changeNotifier()->endGesture(*p);
        endAllGestures();
      }
    }
  }
  if (pressed != nullptr && !step && skipped) {
    // Its controller was busy: the next tick looks again, unless the audio
    // thread saw another press meanwhile.
    ControlAssignment* none = nullptr;
    browserStep_.compare_exchange_strong(none, pressed, std::memory_order_release);
  }
  lock.unlock();
  // The browser may load a preset: no lock of the controllers is held.
  if (step) runBrowserStep(*step);
}

namespace {

std::string browserStepName(int32_t mode) {
  switch (mode) {
    case ControlAssignment::kPresetUrl:
      return "Preset";
    case ControlAssignment::kPresetNext:
      return "Preset Next";
    case ControlAssignment::kPresetPrev:
      return "Preset Prev";
    case ControlAssignment::kTagSet:
      return "Tag Set";
    case ControlAssignment::kTagSetNext:
      return "Tag Set Next";
    case ControlAssignment::kTagSetPrev:
      return "Tag Set Prev";
    default:
      return std::string();
  }
}

}  // namespace

void MacroControlDatabase::runBrowserStep(const BrowserStep& step) {
  RackOwner* owner = database_ != nullptr ? database_->instrument() : nullptr;
  ControllerBrowser* browser = owner != nullptr ? owner->controllerBrowser() : nullptr;
  if (browser == nullptr) {
    reportBrowserMissing(step.mode);
    return;
  }
  switch (step.mode) {
    case ControlAssignment::kPresetUrl:
      browser->loadPreset(step.presetIndex, step.presetUrl);
      break;
    case ControlAssignment::kPresetNext:
    case ControlAssignment::kPresetPrev:
      browser->stepPreset(step.mode == ControlAssignment::kPresetNext ? 1 : -1);
      break;
    case ControlAssignment::kTagSet:
      browser->selectTagSet(step.tagSet, step.tagLevels);
      break;
    case ControlAssignment::kTagSetNext:
    case ControlAssignment::kTagSetPrev:
      browser->stepTagSet(step.mode == ControlAssignment::kTagSetNext ? 1 : -1);
      break;
    default:
      break;
  }
}

void MacroControlDatabase::reportBrowserMissing(int32_t mode) {
  UIDatabase* ui = database_ != nullptr ? database_->uiDatabase() : nullptr;
  if (ui == nullptr) return;
  ui->postMessage(fmt::format("{} is not available: there is no preset browser.", browserStepName(mode)), "Error");
}

void MacroControlDatabase::runTimer(std::chrono::steady_clock::time_point now) {
  int32_t due = 1;
  if (!timerTicked_) {
    timerTicked_ = now;
  } else {
    const int64_t periods = (now - *timerTicked_) / kControllerTickPeriod;
    if (periods <= 0) return;
    if (periods > kGestureTicks) {
      due = kGestureTicks + 1;
      timerTicked_ = now;
    } else {
      // The timer keeps its phase: what is left of a period counts towards
      // the next tick.
      due = int32_t(periods);
      *timerTicked_ += periods * kControllerTickPeriod;
    }
  }
  for (; due > 0; --due) tick();
}

void MacroControlDatabase::endAllGestures() {
  std::unique_lock<std::recursive_mutex> lock(controlsMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (MacroControl* c : controls_) {
    std::unique_lock<std::recursive_mutex> l(c->mutex_, std::try_to_lock);
    if (!l.owns_lock()) continue;
    for (ControlAssignment* a : c->assignments_) {
      if (a->gestureCountdown_.exchange(0) <= 0) continue;
      ParameterBase* p = a->target();
      if (p != nullptr && p->changeNotifier() != nullptr) p->changeNotifier()->endGesture(*p);
    }
  }
}

// ---------------------------------------------------------------------------
// Database: notifications

void MacroControlDatabase::markModified(int32_t slot) {
  if (database_ == nullptr) return;
  if (database_->soundDatabase() != nullptr) database_->soundDatabase()->setModified();
  if (slot >= 0 && slot < 16 && database_->instrument() != nullptr) database_->instrument()->refreshHostDisplay();
}

void MacroControlDatabase::controlsChanged() {
  if (Rack* rack = container()) rack->markMacrosForRefresh();
}

}  // namespace VL::ORA::DB
