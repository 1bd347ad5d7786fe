// The undo commands of the controllers and the editing transactions built
// from them: one user action is one undo step. User-interface thread.

#include <fmt/format.h>

#include <algorithm>

#include "rack/component/component.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/controller_commands.h"
#include "rack/database/feature_switches.h"
#include "rack/database/rack_owner.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::ParameterBase;
using VL::PM::ScopedUndoTransaction;

namespace {

bool isMidi(const MacroControl* c) { return c != nullptr && c->isMidiControl(); }

std::string eventName(int32_t code) { return VL::ORA::AUDIO::controllerEventName(uint32_t(code)); }

}  // namespace

bool MacroControlDatabase::learn(MacroControl* control, int32_t code) {
  if (control == nullptr || code == -1) return false;
  return run(std::make_unique<LearnController>(*this, control, code));
}

// ---------------------------------------------------------------------------
// Binding MIDI controls

bool MacroControlDatabase::refusesBrowserStep(int32_t targetKind) {
  if (targetKind != ControlAssignment::kPresetNext && targetKind != ControlAssignment::kPresetPrev) return false;
  const RackOwner* owner = database_ != nullptr ? database_->instrument() : nullptr;
  if (owner != nullptr && owner->controllerBrowser() != nullptr) return false;
  reportBrowserMissing(targetKind);
  return true;
}

bool MacroControlDatabase::addMidiControl(int32_t code, ParameterBase* parameter, int32_t targetKind) {
  if (refusesBrowserStep(targetKind)) return false;
  ScopedUndoTransaction transaction(this, "Add MIDI Control");
  if (controlForCode(code) == nullptr) run(std::make_unique<AddController>(*this, code));
  MacroControl* control = controlForCode(code);
  if (control == nullptr) return false;
  return assignToMidiControl(control->slot(), parameter, targetKind);
}

bool MacroControlDatabase::assignToMidiControl(int32_t slot, ParameterBase* parameter, int32_t targetKind) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr) return false;
  if (refusesBrowserStep(targetKind)) return false;
  ScopedUndoTransaction transaction(this, "Add MIDI Control");
  if (control->isMidiControl() && control->assignmentCount() > 0) {
    // A MIDI control has one target at a time.
    ScopedUndoTransaction clear(this, "Clear MIDI Control Assignments");
    for (std::vector<ControlAssignment*> list = control->assignments(); !list.empty(); list = control->assignments()) {
      const size_t before = list.size();
      run(std::make_unique<DeleteAssignment>(*this, list.front()));
      if (control->assignmentCount() >= before) break;
    }
  }
  ControlAssignment* existing =
      targetKind != 8 ? findMidiAssignmentOfMode(targetKind) : findMidiAssignmentForParameter(parameter);
  if (existing != nullptr) run(std::make_unique<DeleteAssignment>(*this, existing));
  switch (targetKind) {
    case 8:
      run(std::make_unique<AddAssignment>(*this, slot, parameter, 0.0f, 1.0f, true));
      return true;
    case ControlAssignment::kPresetNext:
    case ControlAssignment::kPresetPrev:
      run(std::make_unique<AddPresetStep>(*this, slot, targetKind, true));
      return true;
    default:
      return false;
  }
}

BindingCheck MacroControlDatabase::checkMidiBinding(int32_t code, const ParameterBase* parameter) const {
  MacroControl* bound = controlForCode(code);
  if (isMidi(bound)) {
    const std::vector<ControlAssignment*> list = bound->assignments();
    if (!list.empty()) {
      const std::string target = fmt::format("{}{} / {}", bound->isGlobalMidiControl() ? "Global: " : "",
                                             list.front()->componentName, list.front()->parameterName);
      return {2, fmt::format("{} already assigned to {}.\nChange assignment?", eventName(code), target)};
    }
  }
  if (const ControlAssignment* a = findMidiAssignmentForParameter(parameter)) {
    const int32_t other = a->control() != nullptr ? a->control()->eventCode() : -1;
    return {2, fmt::format("{} is already assigned to this parameter.\nChange assignment?", eventName(other))};
  }
  return {};
}

std::string MacroControlDatabase::midiControlTextForMode(int32_t mode) const {
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (!isMidi(c)) continue;
    for (const ControlAssignment* a : c->assignments())
      if (a->mode() == mode) return fmt::format("MIDI: {}", eventName(c->eventCode()));
  }
  return std::string();
}

std::vector<std::string> MacroControlDatabase::listMidiAssignments() const {
  std::vector<std::string> own, global;
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (const MacroControl* c : controls_) {
    if (!isMidi(c)) continue;
    const bool globalControl = c->isGlobalMidiControl();
    for (const ControlAssignment* a : c->assignments()) {
      const ParameterBase* p = a->target();
      if (a->mode() == ControlAssignment::kParameter && p == nullptr) continue;
      const bool isGlobal = globalControl && (p == nullptr || (p->component() != nullptr && p->component()->isFix()));
      std::string text =
          fmt::format("{}{}{}{} MIDI: {}", isGlobal ? "Global: " : "", a->componentName,
                      a->parameterName.empty() ? "" : " / ", a->parameterName, eventName(c->eventCode()));
      (isGlobal ? global : own).push_back(std::move(text));
    }
  }
  std::sort(own.begin(), own.end());
  std::sort(global.begin(), global.end());
  own.insert(own.end(), global.begin(), global.end());
  return own;
}

// ---------------------------------------------------------------------------
// Binding macro slots

BindingCheck MacroControlDatabase::checkMacroAssignment(int32_t slot, const ParameterBase* parameter) const {
  MacroControl* control = usedControlAt(slot);
  if (control != nullptr && control->parameterAssignment(parameter) != nullptr)
    return {1, fmt::format("This parameter is already assigned to {}.", control->name())};
  if (const ControlAssignment* a = findAssignmentForParameter(parameter, false, {})) {
    const std::string name = a->control() != nullptr ? a->control()->name() : std::string();
    return {2, fmt::format("This parameter is already assigned to {}.\nAssign anyway?", name)};
  }
  return {};
}

bool MacroControlDatabase::addAssignment(int32_t slot, ParameterBase* parameter, ControlAssignment* replaced, float low,
                                         float high, bool applyNow) {
  MacroControl* control = usedControlAt(slot);
  if (control != nullptr && control->parameterAssignment(parameter) != nullptr) return false;
  ScopedUndoTransaction transaction(this, "Add Assignment");
  if (replaced != nullptr) {
    MacroControlDatabase& owner = replaced->control() != nullptr ? replaced->control()->owner() : *this;
    owner.run(std::make_unique<DeleteAssignment>(owner, replaced));
  }
  if (control != nullptr) run(std::make_unique<AddAssignment>(*this, slot, parameter, low, high, true));
  if (featureFlag0Set() && applyNow && control != nullptr && parameter != nullptr)
    control->setValue(parameter->normalizedValue(), macroIsBinary(slot));
  return true;
}

void MacroControlDatabase::addAssignmentFromState(int32_t slot, ParameterBase* parameter, float low, float high,
                                                  bool enabled) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr || parameter == nullptr) return;
  // Global controls come from the controller file.
  if (control->isMidiControl() && parameter->component() != nullptr && parameter->component()->isFix()) return;
  run(std::make_unique<AddAssignment>(*this, slot, parameter, low, high, enabled));
}

// ---------------------------------------------------------------------------
// Removing

void MacroControlDatabase::deleteAssignmentsWhere(MacroControl* control,
                                                  const std::function<bool(const ControlAssignment&)>& pick) {
  for (ControlAssignment* a : control->assignments())
    if (pick(*a)) run(std::make_unique<DeleteAssignment>(*this, a));
}

void MacroControlDatabase::deleteParameterAssignments(const ParameterBase* parameter, bool includeGlobalFx) {
  if (parameter == nullptr || findAssignmentForParameter(parameter, true, {}) == nullptr) return;
  ScopedUndoTransaction transaction(this, "Delete Assignments");
  std::set<const ControlAssignment*> seen;
  std::vector<ControlAssignment*> found;
  while (ControlAssignment* a = findAssignmentForParameter(parameter, true, seen)) {
    seen.insert(a);
    found.push_back(a);
  }
  for (ControlAssignment* a : found) {
    const ParameterBase* p = a->target();
    const VL::ORA::COMP::Component* c = p != nullptr ? p->component() : nullptr;
    const bool keep = c != nullptr && (c->isFix() || c->isInGlobalFx()) && !(includeGlobalFx && c->isInGlobalFx());
    if (!keep) run(std::make_unique<DeleteAssignment>(*this, a));
  }
}

void MacroControlDatabase::dropParameterAssignments(const ParameterBase* parameter) {
  if (parameter == nullptr) return;
  bool removed = false;
  for (MacroControl* c : controls()) {
    if (c->isGlobalMidiControl()) continue;
    for (ControlAssignment* a : c->assignments()) {
      if (a->target() != parameter) continue;
      // Not destroyed: an undo step may still hold it. It keeps no target
      // that is about to go nor its controller, and the database owns it.
      if (c->removeAssignment(a)) {
        a->setTarget(nullptr);
        a->setControl(nullptr);
        std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
        droppedAssignments_.emplace_back(a);
        removed = true;
      }
    }
    c->syncState();
  }
  if (removed) markModified(-1);
}

void MacroControlDatabase::clearMidiControlOfParameter(const ParameterBase* parameter) {
  ScopedUndoTransaction transaction(this, "Clear MIDI Control");
  if (ControlAssignment* a = findMidiAssignmentForParameter(parameter))
    run(std::make_unique<DeleteAssignment>(*this, a));
}

void MacroControlDatabase::clearMidiControlOfMode(int32_t mode) {
  ScopedUndoTransaction transaction(this, "Clear MIDI Control");
  if (ControlAssignment* a = findMidiAssignmentOfMode(mode)) run(std::make_unique<DeleteAssignment>(*this, a));
}

void MacroControlDatabase::clearAllMidiControls() {
  ScopedUndoTransaction transaction(this, "Clear All MIDI Controls");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (MacroControl* c : controls())
    if (isMidi(c) && !c->isGlobalMidiControl())
      deleteAssignmentsWhere(c, [](const ControlAssignment& a) {
        return a.mode() != ControlAssignment::kParameter || a.target() != nullptr;
      });
}

void MacroControlDatabase::clearAllGlobalMidiControls() {
  ScopedUndoTransaction transaction(this, "Clear All Global MIDI Controls");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (MacroControl* c : controls())
    if (isMidi(c) && c->isGlobalMidiControl())
      deleteAssignmentsWhere(c, [](const ControlAssignment& a) {
        return a.mode() != ControlAssignment::kParameter || a.target() != nullptr;
      });
}

void MacroControlDatabase::clearPresetAssignments() {
  ScopedUndoTransaction transaction(this, "Clear All Assignments");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (MacroControl* c : controls()) {
    if (c->isGlobalMidiControl()) continue;
    deleteAssignmentsWhere(c, [](const ControlAssignment& a) {
      return a.mode() != ControlAssignment::kParameter && !a.targetsFixedComponent();
    });
    if (c->eventCode() != -1) c->setName(std::string());
  }
}

void MacroControlDatabase::clearAllAssignments() {
  ScopedUndoTransaction transaction(this, "Clear All Assignments");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  for (MacroControl* c : controls()) {
    if (c->isMidiControl()) continue;
    deleteAssignmentsWhere(c, [](const ControlAssignment& a) {
      return a.mode() != ControlAssignment::kParameter || !a.targetsFixedComponent();
    });
    if (!c->hasOnlyFixedTarget()) setHoldMode(c, false);
    run(std::make_unique<RenameController>(*this, c, controlNameFormat(c->slot()), true));
  }
  auto update = [this](bool, int) {
    if (database_ != nullptr && database_->instrument() != nullptr) database_->instrument()->refreshHostDisplay();
    controlsChanged();
  };
  run(std::make_unique<VL::PM::GenericUndoCommand<decltype(update)>>("Update UI", update));
}

// ---------------------------------------------------------------------------
// Editing a controller

void MacroControlDatabase::renameController(int32_t slot, const std::string& name, bool quiet) {
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr) return;
  ScopedUndoTransaction transaction(this, "Rename Controller");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  run(std::make_unique<RenameController>(*this, control, name, quiet));
}

void MacroControlDatabase::setControllerMode(int32_t slot, ParameterBase* knob, bool binary) {
  if (usedControlAt(slot) == nullptr || knob == nullptr) return;
  ScopedUndoTransaction transaction(this, "Edit Controller Mode");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  run(std::make_unique<ToggleControllerBinaryMode>(*this, knob, binary));
}

void MacroControlDatabase::setHoldMode(MacroControl* control, bool hold) {
  if (control == nullptr) return;
  ScopedUndoTransaction transaction(this, "Edit Hold Mode");
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  run(std::make_unique<ToggleHoldMode>(*this, control, hold));
}

}  // namespace VL::ORA::DB
