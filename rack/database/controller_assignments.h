#pragma once

// Controllers and their assignments. A controller is a named control source
// (a MIDI control, a foot-controller switch or pedal, a macro knob slot)
// that drives up to eight targets: parameters, preset and tag-set steps of
// the browser, or another controller. A MacroControlDatabase holds the
// controllers by slot, binds incoming event codes to them, turns a value
// into parameter values, and edits all of this through undo commands and
// named transactions.
//
// Threads: everything except the value dispatch runs on the user-interface
// thread under `controlsMutex` (the controllers, the slots, creation and
// removal), `bindingsMutex` (the code bindings) and each controller's own
// mutex (its assignment list); the lock order is controls, then bindings,
// then a controller's mutex.
//
// The audio thread never takes those mutexes. It reads the live set: an
// immutable copy of the bindings and of every controller's assignment list,
// published whole through an atomic pointer after each edit. A reader
// raises a count before it loads the set; the user-interface thread frees a
// replaced set only when the count has fallen to 0 after the exchange, so
// an edit that returned is never followed by a write through an assignment
// or a controller it removed, and removed objects may be destroyed once the
// edit returned. The values the audio thread changes on controllers and
// assignments (state, last value, last output, gesture countdown) and the
// ones the editor changes while it plays (enable, range, target) are
// relaxed atomics. The dispatch never allocates, blocks or waits.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rack/component/undo.h"
#include "rack/database/database.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {
class Component;
class ComponentAudioBase;
class ParameterBase;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

class MacroControl;
class MacroControlDatabase;
class Rack;

// Assignments a controller takes at most.
constexpr int32_t kMaxAssignments = 8;
// The period of the controllers' timer (MacroControlDatabase::runTimer).
constexpr std::chrono::milliseconds kControllerTickPeriod{20};
// Timer ticks after the last controller move before the host is told that
// the edit ended (200 ms).
constexpr int32_t kGestureTicks = 10;
// The types of the components every rack has (fixed components).
bool isFixedComponentType(uint32_t typeId);
// "Control {}" filled with slot + 1: a controller's default name.
std::string controlNameFormat(int32_t slot);

// What controllers ask of the rack-preset browser when a controller with a
// preset or tag-set step is pressed. The browser implements it; the owner of
// the rack document hands it out (RackOwner::controllerBrowser). Called by
// the controllers' timer on the user-interface thread, never by the audio
// thread.
class ControllerBrowser {
 public:
  // The preset at `index` of the browser's list; `url` names it when the
  // index is unknown (-1).
  virtual void loadPreset(int32_t index, const std::string& url) = 0;
  // +1: the next preset, -1: the previous one.
  virtual void stepPreset(int32_t step) = 0;
  // The tag set of the first `levels` of the stored tags.
  virtual void selectTagSet(const std::array<std::string, 4>& tags, int32_t levels) = 0;
  // +1: the next tag set, -1: the previous one.
  virtual void stepTagSet(int32_t step) = 0;

 protected:
  ~ControllerBrowser() = default;
};

// One target of a controller.
class ControlAssignment {
 public:
  enum Mode : int32_t {
    kParameter = 0,
    kPresetUrl = 1,
    kPresetNext = 2,
    kPresetPrev = 3,
    kLink = 4,
    kTagSet = 5,
    kTagSetNext = 6,
    kTagSetPrev = 7,
    kUnset = 8,
  };

  explicit ControlAssignment(MacroControl* control) : control_(control) {}

  MacroControl* control() const { return control_; }
  void setControl(MacroControl* control) { control_ = control; }
  int32_t mode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }
  VL::ORA::COMP::ParameterBase* target() const { return target_.load(std::memory_order_acquire); }
  void setTarget(VL::ORA::COMP::ParameterBase* target) { target_.store(target, std::memory_order_release); }
  MacroControl* linkedControl() const { return linkedControl_.load(std::memory_order_acquire); }
  void setLinkedControl(MacroControl* control) { linkedControl_.store(control, std::memory_order_release); }
  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
  void setEnabled(bool flag) { enabled_.store(flag, std::memory_order_relaxed); }

  // Display texts and the stored description of the target.
  std::string componentName;
  std::string parameterName;
  int32_t targetNumber = -1;
  std::string targetName;
  uint32_t targetId = 0;
  int32_t presetIndex = -1;
  std::string presetUrl;
  std::array<std::string, 4> tagSet;
  int32_t tagLevels = 0;

  float minValue() const { return minValue_.load(std::memory_order_relaxed); }
  float maxValue() const { return maxValue_.load(std::memory_order_relaxed); }
  float threshold() const { return threshold_.load(std::memory_order_relaxed); }
  void setMinValue(float v) { minValue_.store(v, std::memory_order_relaxed); }
  void setMaxValue(float v) { maxValue_.store(v, std::memory_order_relaxed); }
  void setThreshold(float v) { threshold_.store(v, std::memory_order_relaxed); }
  int32_t gestureCountdown() const { return gestureCountdown_.load(std::memory_order_relaxed); }
  bool hasLastOutput() const { return hasLastOutput_.load(std::memory_order_relaxed); }
  bool lastOutput() const { return lastOutput_.load(std::memory_order_relaxed); }

  // The edited range (not recorded): the assignment's own range, the
  // threshold between, the target's remote range; with `reapply` the
  // target moves to where the controller's last value puts it. Nothing
  // without a target.
  void setRangeHigh(float value, bool reapply);
  void setRangeLow(float value, bool reapply);
  // 1 (0) without a target; the assignment's own end for a binary target,
  // else the target's remote end.
  float rangeHigh() const;
  float rangeLow() const;

  // The target is set and its component is fixed or inside the global
  // effects section.
  bool targetsFixedComponent() const;
  // A parameter assignment stored with a fixed component type and number.
  bool storedTargetIsFixedType() const;
  // Resolves the target and fills the display texts from the mode.
  void refreshDisplay(MacroControlDatabase& database);

 private:
  friend class MacroControl;
  friend class MacroControlDatabase;

  // Audio thread (or any thread inside the database's reader section).
  // `followsToggle`: the controller's followsMacroToggle(), computed once
  // per value by the caller.
  void apply(MacroControlDatabase& database, float value, bool binaryEvent, int32_t depth, bool followsToggle) noexcept;
  void applyToParameter(MacroControlDatabase& database, float value, bool binaryEvent, bool followsToggle) noexcept;

  MacroControl* control_ = nullptr;
  int32_t mode_ = kUnset;
  std::atomic<bool> enabled_{true};
  std::atomic<MacroControl*> linkedControl_{nullptr};
  std::atomic<VL::ORA::COMP::ParameterBase*> target_{nullptr};
  std::atomic<bool> lastOutput_{false};
  std::atomic<bool> hasLastOutput_{false};
  std::atomic<float> minValue_{0.0f};
  std::atomic<float> maxValue_{1.0f};
  std::atomic<float> threshold_{0.5f};
  std::atomic<int32_t> gestureCountdown_{0};
};

// One controller.
class MacroControl {
 public:
  MacroControl(MacroControlDatabase& owner, int32_t eventCode);
  ~MacroControl();
  MacroControl(const MacroControl&) = delete;
  MacroControl& operator=(const MacroControl&) = delete;

  MacroControlDatabase& owner() const { return owner_; }
  const std::string& name() const { return name_; }
  // Empty: back to the event's display name (a controller without an event
  // keeps its name).
  void setName(const std::string& text);
  // The name the editor shows: the first target's name while the
  // controller has its default name and an assignment.
  std::string displayName() const;
  int32_t eventCode() const { return eventCode_.load(std::memory_order_relaxed); }
  void setEventCode(int32_t code) { eventCode_.store(code, std::memory_order_relaxed); }
  bool isMidiControl() const { return (uint32_t(eventCode()) & 0xFFu) == 1u && eventCode() != -1; }
  int32_t slot() const { return slot_; }
  void setSlot(int32_t slot) { slot_ = slot; }
  bool locked() const { return lock_; }
  void setLocked(bool lock) { lock_ = lock; }
  bool used() const { return used_; }
  bool toggleMode() const { return toggleMode_.load(std::memory_order_relaxed); }
  void setToggleMode(bool on) { toggleMode_.store(on, std::memory_order_relaxed); }
  bool state() const { return state_.load(std::memory_order_relaxed); }
  bool stateValid() const { return stateValid_.load(std::memory_order_relaxed); }
  float lastValue() const { return lastValue_.load(std::memory_order_relaxed); }
  std::recursive_mutex& mutex() const { return mutex_; }

  // A copy of the assignment list (under the controller's mutex).
  std::vector<ControlAssignment*> assignments() const;
  size_t assignmentCount() const;

  // A value for the controller: its state follows switch presses (flips
  // in toggle mode), then every enabled assignment applies it. Enters the
  // database's reader section itself, so it may be called from any thread;
  // the audio thread reaches it through the event database.
  void setValue(float value, bool binaryEvent) noexcept;
  // A MIDI control with one target, a macro knob the macros component
  // reports as binary, whose own controller is a toggle: the control then
  // switches like that controller.
  bool followsMacroToggle() const noexcept;

  // Null when locked, full, or when the parameter is a target already.
  ControlAssignment* addParameterAssignment(VL::ORA::COMP::ParameterBase* parameter);
  ControlAssignment* addLinkAssignment(MacroControl* other);
  // Unlinks (does not destroy); false for null, the placeholder, or an
  // assignment that is not in the list.
  bool removeAssignment(ControlAssignment* assignment);
  // The mode-0 assignment with that target, or null.
  ControlAssignment* parameterAssignment(const VL::ORA::COMP::ParameterBase* parameter) const;
  // After the assignments changed: one resolved parameter assignment gives
  // the state from the target's place in its remote range.
  void syncState();
  void refreshAssignments();

  bool hasPresetAssignment() const;
  bool isGlobalMidiControl() const;
  bool hasOnlyFixedTarget() const;
  bool hasFixedComponentTarget() const;

 private:
  friend class MacroControlDatabase;
  friend class ControlAssignment;
  MacroControl(MacroControlDatabase& owner, bool placeholder);

  void setValueInside(float value, bool binaryEvent, int32_t depth) noexcept;
  void takeStateFrom(float value, float low, float high) noexcept;

  std::vector<ControlAssignment*> assignments_;
  std::string name_;
  bool lock_ = false;
  bool used_ = true;
  std::atomic<int32_t> eventCode_{-1};
  int32_t slot_ = 0;
  MacroControlDatabase& owner_;
  std::atomic<bool> state_{false};
  std::atomic<bool> stateValid_{false};
  std::atomic<bool> toggleMode_{false};
  std::atomic<float> lastValue_{-1.0f};
  mutable std::recursive_mutex mutex_;
};

// A check before a binding: 0 no conflict, 1 refused, 2 ask the user.
struct BindingCheck {
  int32_t kind = 0;
  std::string text;
  bool operator==(const BindingCheck& other) const { return kind == other.kind && text == other.text; }
};

// Called by the timer with the last incoming MIDI event: code, requested
// parameter (or null) and requested kind (8: none).
using EventListener = std::function<void(int32_t code, VL::ORA::COMP::ParameterBase* parameter, int32_t kind)>;

class MacroControlDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
 public:
  // --- Undo commands ---------------------------------------------------------
  class Command : public VL::PM::UndoCommand {
   public:
    explicit Command(MacroControlDatabase& database, const char* name) : database_(database) { setName(name); }

   protected:
    MacroControlDatabase& database_;
  };
  class AddController;
  class DeleteController;
  class AddAssignment;
  class DeleteAssignment;
  class AddPresetStep;
  class RenameController;
  class ToggleControllerBinaryMode;
  class ToggleHoldMode;
  class LearnController;

  explicit MacroControlDatabase(int32_t defaultSlotCount = 0);
  ~MacroControlDatabase() override;

  Database* subscriberDatabase() const override { return database_; }
  // The rack whose components the assignments target (the document's
  // rack unless set).
  Rack* container() const;
  void setContainer(Rack* rack) { container_ = rack; }
  int32_t defaultSlotCount() const { return defaultSlotCount_; }
  // The number-th component of the type (from 1, depth first) in the
  // container, and a component's number counted the same way (-1 when it
  // is not there).
  VL::ORA::COMP::Component* componentByNumber(uint32_t typeId, int32_t number) const;
  int32_t componentNumber(const VL::ORA::COMP::Component* component) const;

  // --- Controllers (user-interface thread) -----------------------------------

  // Null when the code is bound already; -1 always succeeds ("New
  // Control"). The controller takes the lowest free slot.
  MacroControl* createControl(int32_t eventCode);
  // Puts back a controller an undo step took out; null when its code is
  // bound meanwhile.
  MacroControl* restoreControl(MacroControl* control);
  // Leaves its slot to the placeholder; destroyed when asked. True when it
  // was listed.
  bool removeControl(MacroControl* control, bool destroy);
  // Destroys every controller, the last first.
  void removeAllControls();
  MacroControl* controlAt(int32_t slot) const;
  int32_t slotCount() const;
  std::vector<MacroControl*> controls() const;
  MacroControl* controlForCode(int32_t code) const;
  // Under bindingsMutex: the controller bound to the code loses it.
  MacroControl* unbindCode(int32_t code);
  // Under bindingsMutex: binds a controller to the code (its old code is
  // released); false when the code is bound to another one.
  bool bindCode(MacroControl* control, int32_t code);
  // "Learn Controller": the code moves to the controller (taken from any
  // other); undoing it leaves both without the code.
  bool learn(MacroControl* control, int32_t code);

  // --- Assignments -------------------------------------------------------------

  // "Add Assignment"'s work; for a binary parameter the range (low, high)
  // becomes the assignment's and the parameter's remote range.
  ControlAssignment* assignParameter(int32_t slot, VL::ORA::COMP::ParameterBase* parameter, float low, float high);
  // A mode-4 assignment of `control` that drives `other`.
  ControlAssignment* addLinkAssignment(MacroControl* control, MacroControl* other) {
    return control != nullptr ? control->addLinkAssignment(other) : nullptr;
  }
  ControlAssignment* addPresetNextAssignment(int32_t slot);
  ControlAssignment* addPresetPrevAssignment(int32_t slot);
  // Puts back an assignment an undo step took out; null when the
  // controller is locked or full, or the assignment was dropped.
  ControlAssignment* restoreAssignment(int32_t slot, ControlAssignment* assignment);
  ControlAssignment* findMidiAssignmentForParameter(const VL::ORA::COMP::ParameterBase* parameter) const;
  ControlAssignment* findMidiAssignmentOfMode(int32_t mode) const;
  ControlAssignment* findAssignmentForParameter(const VL::ORA::COMP::ParameterBase* parameter, bool skipGlobal,
                                                const std::set<const ControlAssignment*>& seen) const;
  bool hasGlobalMidiControl() const;
  bool hasUserMidiAssignments() const;
  // Every assignment that targets a parameter of the audio part loses its
  // target and link; without one, those of locked controllers and those
  // that are not parameter assignments. Returns once the audio thread can
  // no longer reach the released targets.
  void releaseTargets(const VL::ORA::COMP::ComponentAudioBase* audio);
  void refreshAssignments();
  // Stores the flag into every assignment's enable (under the controller's
  // mutex).
  void setListFlags(MacroControl* control, bool flag);

  // --- Value dispatch ----------------------------------------------------------

  // Audio thread: the controller bound to the code takes the value. False
  // when none is bound. Never allocates, blocks or waits.
  bool dispatch(uint32_t code, float value, bool binaryEvent) noexcept;
  // One tick of the controllers' timer (user-interface thread): reports
  // the last MIDI event to the listeners, ends the gestures a switch asked
  // to end and counts host gestures down.
  virtual void tick();
  // The controllers' timer, driven by a caller that runs at a rate of its
  // own (the document's tick, as often as the host lets the instrument
  // idle): ticks once for every kControllerTickPeriod that has passed
  // since the timer last ticked, so gestures end and learns commit on the
  // timer's time, not after a count of the caller's calls. The first call
  // ticks once; a gap of more than kGestureTicks periods ticks
  // kGestureTicks + 1 times (every countdown has ended then) and restarts
  // the timer's phase at `now`. User-interface thread.
  void runTimer(std::chrono::steady_clock::time_point now);
  // User-interface thread: tells the host that every open gesture ends.
  void endAllGestures();
  void requestEventReport(VL::ORA::COMP::ParameterBase* parameter);
  void requestEventKind(int32_t kind);
  void setEventListener(int32_t key, EventListener listener);
  void removeEventListener(int32_t key);
  // Whether the macros component reports macro `index` as binary (none
  // here; the rack's macros answer through the owner).
  virtual bool macroIsBinary(int32_t index) const;

  // --- Editing transactions and messages (user-interface thread) ---------------

  // `targetKind` 8: the parameter; 2 or 3: the next or previous preset,
  // refused (and reported as not available) while the owner has no
  // preset browser.
  bool addMidiControl(int32_t code, VL::ORA::COMP::ParameterBase* parameter, int32_t targetKind);
  bool assignToMidiControl(int32_t slot, VL::ORA::COMP::ParameterBase* parameter, int32_t targetKind);
  BindingCheck checkMidiBinding(int32_t code, const VL::ORA::COMP::ParameterBase* parameter) const;
  std::string midiControlTextForMode(int32_t mode) const;
  std::vector<std::string> listMidiAssignments() const;
  BindingCheck checkMacroAssignment(int32_t slot, const VL::ORA::COMP::ParameterBase* parameter) const;
  bool addAssignment(int32_t slot, VL::ORA::COMP::ParameterBase* parameter, ControlAssignment* replaced, float low,
                     float high, bool applyNow);
  void addAssignmentFromState(int32_t slot, VL::ORA::COMP::ParameterBase* parameter, float low, float high,
                              bool enabled);
  void deleteParameterAssignments(const VL::ORA::COMP::ParameterBase* parameter, bool includeGlobalFx);
  // Takes the parameter's assignments out without undo. The database keeps
  // them (an undo step may still point at them) and frees them when it goes.
  void dropParameterAssignments(const VL::ORA::COMP::ParameterBase* parameter);
  void clearMidiControlOfParameter(const VL::ORA::COMP::ParameterBase* parameter);
  void clearMidiControlOfMode(int32_t mode);
  void clearAllMidiControls();
  void clearAllGlobalMidiControls();
  void clearPresetAssignments();
  // The controllers that are not MIDI controls lose their preset steps and
  // their assignments to user components, become toggles and take their
  // default names.
  void clearAllAssignments();
  void renameController(int32_t slot, const std::string& name, bool quiet);
  void setControllerMode(int32_t slot, VL::ORA::COMP::ParameterBase* knob, bool binary);
  void setHoldMode(MacroControl* control, bool hold);
  // Executes a command through this database with rack lock kind 6.
  bool run(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind = 6) { return execute(std::move(command), kind); }

  // --- Documents ---------------------------------------------------------------

  void writeControllerConfig(VL::GP::XmlNode& parent) const;
  // Replaces the controllers by the element's (nothing without a
  // "controller"); parameter assignments to user components are dropped
  // unless `keepAllAssignments`.
  void readControllerConfig(const VL::GP::XmlNode& parent, bool undoable, bool keepAllAssignments);
  void writeLayer(VL::GP::XmlNode& parent, bool withParameters) const;
  void readLayer(const VL::GP::XmlNode& parent, bool withParameters);
  // The controller file's content: u32 12, then the configuration as an XML
  // block. False when the stream failed.
  bool writeControllerFile(VL::GP::Stream& stream) const;
  // Format 11 (binary records) or 12 (XML); false for anything else, a
  // damaged block or a failing stream.
  virtual bool readControllerFile(VL::GP::Stream& stream, bool asUndoable);

  // Marks the sound modified; asks the host to refresh names for a slot
  // below 16.
  void markModified(int32_t slot);
  // The macros' user interface should refresh.
  virtual void controlsChanged();
  // The audio thread's view of the controllers is rebuilt (after every
  // edit; the operations above do it themselves).
  void publish();

 protected:
  struct LiveSet;
  // Null when the slot is out of range or holds the placeholder.
  MacroControl* usedControlAt(int32_t slot) const;
  // Reads one binary controller record (format 11) into the controller.
  bool readControllerRecord(VL::GP::Stream& stream, MacroControl& control);

  mutable std::recursive_mutex controlsMutex_;
  mutable std::recursive_mutex bindingsMutex_;
  mutable std::mutex listenersMutex_;
  std::vector<MacroControl*> controlSlots_;
  std::vector<MacroControl*> controls_;
  // Assignments taken out without undo (under controlsMutex): owned here,
  // never put back.
  std::vector<std::unique_ptr<ControlAssignment>> droppedAssignments_;
  std::map<int32_t, MacroControl*> eventBindings_;
  std::map<int32_t, EventListener> eventListeners_;
  std::atomic<int32_t> lastEventCode_{-1};
  std::atomic<VL::ORA::COMP::ParameterBase*> pendingReport_{nullptr};
  std::atomic<int32_t> pendingKind_{8};

 private:
  friend class MacroControl;
  friend class ControlAssignment;
  // Reader section of the live set.
  const LiveSet* enterLive() const noexcept;
  void leaveLive() const noexcept;
  // The live assignments of a controller, or false when it is not live.
  bool liveAssignments(const LiveSet* set, const MacroControl* control, ControlAssignment* const*& first,
                       size_t& count) const noexcept;
  ControlAssignment* makePresetStep(int32_t slot, int32_t mode);
  // What a press of a step assignment asks for, copied under the locks.
  struct BrowserStep {
    int32_t mode = ControlAssignment::kUnset;
    int32_t presetIndex = -1;
    std::string presetUrl;
    std::array<std::string, 4> tagSet;
    int32_t tagLevels = 0;
  };
  // The browser's part of a pressed step, or the message that it is not
  // available (user-interface thread, no lock held).
  void runBrowserStep(const BrowserStep& step);
  // Posts that the step cannot be carried out for want of a browser.
  void reportBrowserMissing(int32_t mode);
  // A preset step asked for while the owner has no browser: reported, and
  // the edit is refused before anything changes (true).
  bool refusesBrowserStep(int32_t targetKind);
  void deleteAssignmentsWhere(MacroControl* control, const std::function<bool(const ControlAssignment&)>& pick);
  void readAssignment(const VL::GP::XmlNode& element, MacroControl& control, bool keepAll);

  MacroControl placeholderControl_;
  Rack* container_ = nullptr;
  int32_t defaultSlotCount_ = 0;
  std::atomic<const LiveSet*> live_{nullptr};
  mutable std::atomic<int32_t> liveReaders_{0};
  // Raised by the audio thread when a switch moved; the next tick ends the
  // open gestures.
  std::atomic<bool> endGesturesRequested_{false};
  // The preset or tag-set step the audio thread saw pressed last; the next
  // tick hands it to the browser (when it is still an assignment here).
  std::atomic<ControlAssignment*> browserStep_{nullptr};
  // When the timer last ticked (runTimer); unset before its first call.
  std::optional<std::chrono::steady_clock::time_point> timerTicked_;
};

}  // namespace VL::ORA::DB
