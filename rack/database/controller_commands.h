#pragma once

// The undo commands of the controllers (used by the editing transactions
// and the document readers). Every perform ends by telling the database
// that the controllers changed; a command that holds a controller or an
// assignment that is not in the database when the buffer drops it frees
// it. User-interface thread (discards also on the undo worker).

#include <memory>
#include <string>

#include "rack/component/parameter.h"
#include "rack/database/controller_assignments.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::ParameterBase;

class MacroControlDatabase::AddController : public Command {
 public:
  AddController(MacroControlDatabase& database, int32_t code, MacroControl* prepared = nullptr)
      : Command(database, "Add Controller"), code_(code), control_(prepared) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (forward) {
      MacroControl* result = control_ == nullptr ? database_.createControl(code_) : database_.restoreControl(control_);
      if (control_ == nullptr) control_ = result;
      done_ = result != nullptr;
    } else if (control_ != nullptr && done_) {
      database_.removeControl(control_, false);
      done_ = false;
    }
    database_.controlsChanged();
    return true;
  }
  bool discard() override {
    if (!done_) delete control_;
    control_ = nullptr;
    return true;
  }
  MacroControl* control() const { return control_; }

 private:
  int32_t code_;
  MacroControl* control_;
  bool done_ = false;
};

class MacroControlDatabase::DeleteController : public Command {
 public:
  DeleteController(MacroControlDatabase& database, MacroControl* control)
      : Command(database, "Delete Controller"), control_(control) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (forward) {
      // After an undo that could not put it back the command still owns it.
      done_ = database_.removeControl(control_, false) || done_;
    } else if (done_) {
      // A controller that cannot come back (its code was bound meanwhile)
      // stays with the command.
      done_ = database_.restoreControl(control_) == nullptr;
    }
    database_.controlsChanged();
    return true;
  }
  bool discard() override {
    if (done_) delete control_;
    control_ = nullptr;
    return true;
  }

 private:
  MacroControl* control_;
  bool done_ = false;
};

class MacroControlDatabase::AddAssignment : public Command {
 public:
  AddAssignment(MacroControlDatabase& database, int32_t slot, ParameterBase* parameter, float low, float high,
                bool enabled, MacroControl* link = nullptr)
      : Command(database, "Add Assignment"),
        slot_(slot),
        parameter_(parameter),
        link_(link),
        low_(low),
        high_(high),
        enabled_(enabled) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (forward) {
      ControlAssignment* result = nullptr;
      if (assignment_ != nullptr) {
        result = database_.restoreAssignment(slot_, assignment_);
      } else if (link_ != nullptr) {
        if (MacroControl* c = database_.usedControlAt(slot_)) result = c->addLinkAssignment(link_);
      } else {
        result = database_.assignParameter(slot_, parameter_, low_, high_);
      }
      if (assignment_ == nullptr) assignment_ = result;
      // done_ stays set for an assignment the database dropped meanwhile:
      // the database owns it.
      done_ = result != nullptr || done_;
      if (result != nullptr) {
        if (MacroControl* c = result->control()) c->syncState();
        result->setEnabled(enabled_);
      }
      database_.markModified(slot_);
    } else if (assignment_ != nullptr && done_) {
      // The command owns it only when it took it out itself.
      MacroControl* c = assignment_->control();
      if (c != nullptr && c->removeAssignment(assignment_)) done_ = false;
      database_.markModified(slot_);
    }
    database_.controlsChanged();
    return true;
  }
  bool discard() override {
    if (!done_) delete assignment_;
    assignment_ = nullptr;
    return true;
  }
  ControlAssignment* assignment() const { return assignment_; }

 private:
  int32_t slot_;
  ParameterBase* parameter_;
  MacroControl* link_;
  float low_, high_;
  bool enabled_;
  ControlAssignment* assignment_ = nullptr;
  bool done_ = false;
};

class MacroControlDatabase::DeleteAssignment : public Command {
 public:
  DeleteAssignment(MacroControlDatabase& database, ControlAssignment* assignment)
      : Command(database, "Delete Assignment"),
        assignment_(assignment),
        slot_(assignment != nullptr && assignment->control() != nullptr ? assignment->control()->slot() : -1) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (assignment_ == nullptr) return true;
    if (forward) {
      MacroControl* c = assignment_->control();
      // After an undo that could not put it back the command still owns it.
      done_ = (c != nullptr && c->removeAssignment(assignment_)) || done_;
      if (c != nullptr) c->syncState();
    } else if (done_) {
      // An assignment that cannot go back stays with the command (and is
      // freed with it).
      done_ = database_.restoreAssignment(slot_, assignment_) == nullptr;
      if (MacroControl* c = database_.usedControlAt(slot_)) c->syncState();
    }
    database_.markModified(slot_);
    database_.controlsChanged();
    return true;
  }
  bool discard() override {
    if (done_) delete assignment_;
    assignment_ = nullptr;
    return true;
  }

 private:
  ControlAssignment* assignment_;
  int32_t slot_;
  bool done_ = false;
};

class MacroControlDatabase::AddPresetStep : public Command {
 public:
  AddPresetStep(MacroControlDatabase& database, int32_t slot, int32_t stepMode, bool enabled)
      : Command(database, stepMode == ControlAssignment::kPresetNext ? "Add Preset Next" : "Add Preset Prev"),
        slot_(slot),
        mode_(stepMode),
        enabled_(enabled) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (forward) {
      ControlAssignment* result = nullptr;
      if (assignment_ != nullptr)
        result = database_.restoreAssignment(slot_, assignment_);
      else
        result = mode_ == ControlAssignment::kPresetNext ? database_.addPresetNextAssignment(slot_)
                                                         : database_.addPresetPrevAssignment(slot_);
      if (assignment_ == nullptr) assignment_ = result;
      done_ = result != nullptr;
      if (result != nullptr) result->setEnabled(enabled_);
    } else if (assignment_ != nullptr && done_) {
      if (MacroControl* c = assignment_->control()) c->removeAssignment(assignment_);
      done_ = false;
    }
    database_.markModified(-1);
    database_.controlsChanged();
    return true;
  }
  bool discard() override {
    if (!done_) delete assignment_;
    assignment_ = nullptr;
    return true;
  }

 private:
  int32_t slot_;
  int32_t mode_;
  bool enabled_;
  ControlAssignment* assignment_ = nullptr;
  bool done_ = false;
};

class MacroControlDatabase::RenameController : public Command {
 public:
  RenameController(MacroControlDatabase& database, MacroControl* control, std::string name, bool quiet)
      : Command(database, "Rename Controller"),
        control_(control),
        newName_(std::move(name)),
        oldName_(control != nullptr ? control->name() : std::string()),
        quiet_(quiet) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (control_ != nullptr) {
      control_->setName(forward ? newName_ : oldName_);
      if (!quiet_) database_.markModified(control_->slot());
    }
    database_.controlsChanged();
    return true;
  }

 private:
  MacroControl* control_;
  std::string newName_, oldName_;
  bool quiet_;
};

class MacroControlDatabase::ToggleControllerBinaryMode : public Command {
 public:
  ToggleControllerBinaryMode(MacroControlDatabase& database, ParameterBase* knob, bool binary)
      : Command(database, "Edit Controller"),
        knob_(knob),
        newMode_(binary),
        oldMode_(knob != nullptr && knob->isBinary()) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (knob_ != nullptr) {
      const bool binary = forward ? newMode_ : oldMode_;
      if (binary)
        knob_->addFlags(ParameterBase::kBinary);
      else
        knob_->clearFlags(ParameterBase::kBinary);
      if (binary) knob_->setNormalizedValue(knob_->normalizedValue() >= 0.5f ? 1.0f : 0.0f);
    }
    database_.controlsChanged();
    return true;
  }

 private:
  ParameterBase* knob_;
  bool newMode_, oldMode_;
};

class MacroControlDatabase::ToggleHoldMode : public Command {
 public:
  ToggleHoldMode(MacroControlDatabase& database, MacroControl* control, bool hold)
      : Command(database, "Edit Hold Mode"),
        control_(control),
        hold_(hold),
        previousHold_(control != nullptr && !control->toggleMode()) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    if (control_ != nullptr) control_->setToggleMode(!(forward ? hold_ : previousHold_));
    database_.controlsChanged();
    return true;
  }

 private:
  MacroControl* control_;
  bool hold_, previousHold_;
};

class MacroControlDatabase::LearnController : public Command {
 public:
  LearnController(MacroControlDatabase& database, MacroControl* control, int32_t code)
      : Command(database, "Learn Controller"), control_(control), code_(code) {}
  bool perform(bool forward, int mode) override {
    (void)mode;
    database_.unbindCode(code_);
    if (forward) database_.bindCode(control_, code_);
    database_.controlsChanged();
    return true;
  }

 private:
  MacroControl* control_;
  int32_t code_;
};

}  // namespace VL::ORA::DB
