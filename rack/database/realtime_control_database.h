#pragma once

// The real-time control part of the rack document: everything that moves
// parameters while the rack plays. It routes the incoming controller and
// host-automation events, owns the host automation of the plug-in's 512 host
// parameters, and writes and reads its "realtimecontroldb" element of the
// rack state document.
//
// Host automation: every component that takes part gets a block of
// consecutive automation numbers (kept per component uuid, so a component
// keeps its numbers across loads until it leaves), and each number below
// 512 binds one automatable parameter to the host index of that number.
// Numbers 0-15 are the macros', 16-383 the rack's (with the fixed
// components at fixed starts), 384-511 the global effects section's.
//
// Threads: registration, binding, names and the document run on the
// user-interface thread. The audio thread applies host automation through
// a published copy of the slot table: the table is never changed in place,
// a rebinding publishes a new one whole and frees the old one only after
// the audio thread has left it, so a parameter that loses its slot is never
// written after the rebinding returned. Parameter change notifications
// arrive on any thread and only touch atomics and the host's notification
// queue.

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/component_registries.h"
#include "rack/component/parameter.h"
#include "rack/component/undo.h"
#include "rack/database/database.h"
#include "rack/database/database_owner.h"
#include "rack/database/modulation_database.h"
#include "rack/database/parameter_change_notifier.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP
namespace VL::AB {
struct ParameterInfo;
}
namespace VL::ORA::AUDIO {
class Event;
}

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class Rack;
class AbstractEventDatabase;

// The part of the numbering an operation covers: the whole rack, the rack
// without the global effects section (numbers below 384), or the global
// effects section (384 and above).
enum class AutomationPart : int32_t { kAll = 0, kRack = 1, kGlobal = 2 };

// The rack-level controllers behind host parameters 0-15 (the macros'
// knobs), which the host sees under the controllers' names.
class ControllerNameSource {
 public:
  // The name of the controller in the slot and the parameter name of its
  // first assignment (empty without assignments); false without a
  // controller in the slot.
  virtual bool controllerNames(int32_t slot, std::string& name, std::string& firstAssignment) const = 0;

 protected:
  ~ControllerNameSource() = default;
};

// What the host is told about a bound parameter besides its name.
struct HostParameterProperties {
  std::string label;
  int32_t flags = 0;
  // 2 for a switch, the number of values for a selector, else 0.
  float step = 0.0f;
};

// One automatable parameter of a registered component.
struct AutomationRecord {
  std::string componentName;
  std::string parameterName;
  std::string parameterId;
  VL::ORA::COMP::ValueTextFunction valueText = nullptr;
  HostParameterProperties properties;
  // The parameter's version code: when two parameters claim one number,
  // the lower code keeps it (the holder on equal codes).
  int32_t priority = 0;
  int32_t number = -1;
};

// Orders uuids as the document does: the first four bytes, the next two
// and the next two as little-endian unsigned numbers, then the last eight
// bytes in order.
struct UuidLess {
  bool operator()(const VL::ORA::COMP::Uuid& a, const VL::ORA::COMP::Uuid& b) const;
};

class HostAutomationDatabase : public DatabaseOwner,
                               public ParameterChangeNotifier,
                               public VL::ORA::COMP::HostAutomationRegistry {
 public:
  static constexpr int32_t kParameterCount = 512;
  static constexpr int32_t kMacroCount = 16;
  // The first number of the rack's user components.
  static constexpr int32_t kUserFirst = 16;
  // The global effects section's own parameter, and the first number of
  // the components inside it.
  static constexpr int32_t kGlobalFxNumber = 383;
  static constexpr int32_t kGlobalFirst = 384;
  // A number that is recorded but never bound (the rack header's
  // parameter that would collide with the tuner's 262).
  static constexpr int32_t kNeverBound = 512;
  static constexpr int32_t kNoLimit = INT32_MAX;

  HostAutomationDatabase();
  ~HostAutomationDatabase() override;

  // --- Registration (user-interface thread) ----------------------------------

  // Gives the component's automatable parameters their numbers from
  // `start` on (a negative start: the type's fixed start, else the first
  // gap large enough in the component's range). Nothing when the
  // component's uuid is registered already. Numbers outside the range or
  // held by a parameter of equal or higher priority are skipped. Binds
  // nothing.
  void registerComponent(VL::ORA::COMP::Component& component, int32_t start);
  // registerComponent with the automatic start, binds the slots again, and
  // asks the host to refresh its display unless the rack is loading.
  void registerAndAnnounce(VL::ORA::COMP::Component& component);
  // Drops the component's numbers and unbinds its parameters, then the
  // host refresh.
  void unregisterComponent(VL::ORA::COMP::Component& component);
  // Binds each recorded parameter of the component to the slot of its
  // number when that slot is free.
  void attachParameters(VL::ORA::COMP::Component& component);
  // Empties every slot and binds the recorded parameters of every
  // component of the rack again; marks the sound modified.
  void rebuildSlots();
  // Takes the parameter out of its slot.
  void unassignParameter(VL::ORA::COMP::ParameterBase& parameter);
  // Removes the records of the part, then registers the fixed components
  // again at their default numbers (the macros first).
  void clear(AutomationPart part);
  // clear, register every component of the part that takes part in host
  // automation, rebuildSlots.
  void rebuild(AutomationPart part);
  // rebuild, then the host refresh.
  void rebuildAndAnnounce(AutomationPart part);
  // After the rack's chain changed (the rack calls it after every
  // compilation): records of components that are no longer in the rack
  // are dropped, components that take part but have no numbers (new ones,
  // or ones whose uuid a load replaced) are registered, and the slots are
  // bound again.
  void rackChanged();
  // Unbinds every slot (before the rack's components are deleted).
  void clearSlots();

  // --- The components' side (HostAutomationRegistry) ---------------------------

  // An audio half that offers its component (attached to the rack with
  // automation enabled): registerAndAnnounce of its component.
  void registerComponent(VL::ORA::COMP::ComponentAudioBase& audio) override;
  // unregisterComponent of its component.
  void unregisterComponent(VL::ORA::COMP::ComponentAudioBase& audio) override;
  // The slot table again and the host refresh (the components' automation
  // switches call it).
  void resetValueCache() override;
  // writeXml and readXml of the global effects section's part.
  void writeGlobalPart(VL::GP::XmlNode& parent) const override;
  void readGlobalPart(const VL::GP::XmlNode& parent) override;
  bool isRegistered(const VL::ORA::COMP::ComponentAudioBase& audio) const;
  size_t registeredCount() const;

  void setControllerNames(const ControllerNameSource* source) { controllerNames_ = source; }

  // --- Queries (user-interface thread) ---------------------------------------

  // The first number of the component's block; -1 when not registered or
  // without numbers.
  int32_t automationNumber(const VL::ORA::COMP::Uuid& uuid) const;
  std::vector<AutomationRecord> records(const VL::ORA::COMP::Uuid& uuid) const;
  // The parameter bound to a host index; null for an unbound or
  // out-of-range index.
  VL::ORA::COMP::ParameterBase* parameterForNumber(int32_t index) const;

  // --- Host side ---------------------------------------------------------------

  // The host's name of an index, at most `maxLength` bytes (never a split
  // UTF-8 sequence): "P001".."P512" without a record, else the component
  // and parameter names shortened step by step until they fit ("Amp
  // Gain", "Amp.Gain", "Amp.Gai", "A.Ga").
  std::string parameterName(int32_t index, int32_t maxLength = kNoLimit) const;
  // Properties of the index for the host, with the name cut to the
  // info's name length (no name for 0).
  void parameterProperties(int32_t index, VL::AB::ParameterInfo& info) const;
  // The bound parameter's normalised value, else the last value the host
  // set (0 for an index out of range).
  float value(int32_t index) const;
  // The bound parameter's text for a normalised value; "unused" for an
  // unbound index; false out of range or without a text function.
  bool parameterDisplay(int32_t index, float value, std::string& text) const;
  // The host's value for an index, applied on the calling thread (the
  // audio thread, or the user-interface thread while the rack does not
  // run): kept as the host's last value and written into the bound
  // parameter without reporting it back to the host. Out-of-range indexes
  // and NaN are ignored; values are limited to 0..1. A bound parameter's
  // change marks the sound modified. Never allocates or blocks.
  void setParameter(int32_t index, float value) noexcept;

  // --- Parameter notifications (ParameterChangeNotifier) -----------------------

  // Marks the sound modified (for fixed components only where their
  // changes belong to the sound) and tells the host the new normalised
  // value of a bound parameter (as a whole gesture for switches), except
  // while the document loads a state (Database::loadingState).
  void parameterChanged(VL::ORA::COMP::ParameterBase& parameter) override;
  // A gesture of a bound parameter that is not a switch; true when the
  // host was told (never while a state loads). An end reaches the host
  // only for a begin it was told of on that index.
  bool beginGesture(VL::ORA::COMP::ParameterBase& parameter) override;
  void endGesture(VL::ORA::COMP::ParameterBase& parameter) override;

  // --- Document ------------------------------------------------------------------

  // "host-automationdb" with "num-parameters" (every registered component)
  // and one "automatable-parameter" ("uuid", "automation-number") per
  // component of the part, in uuid order.
  void writeXml(VL::GP::XmlNode& parent, AutomationPart part) const;
  // Restores the numbers of the part from "host-automationdb": clear, the
  // stored numbers of the components that are still in the rack (raised
  // by 16 for documents of the numbering without macros), the fixed
  // components at their defaults, the slots bound again. Without the
  // element or its "num-parameters" nothing changes (false).
  bool readXml(const VL::GP::XmlNode& parent, AutomationPart part);

 private:
  struct SlotTable;
  // A registered component: the start of its block and the records of the
  // numbers it holds.
  struct Registration {
    int32_t start = -1;
    std::vector<AutomationRecord> records;
  };

  Rack* rack() const;
  void assignNumbers(VL::ORA::COMP::Component& component, int32_t start);
  bool claimNumber(const VL::ORA::COMP::ParameterBase& parameter, int32_t number);
  int32_t automaticStart(const VL::ORA::COMP::Component& component, int32_t count) const;
  void removeRecords(AutomationPart part);
  void registerFixedComponents();
  // Binds the component's free slots (both mutexes held); true when a slot
  // changed.
  bool attachLocked(VL::ORA::COMP::Component& component);
  // Empties the slots and binds every component of the rack again.
  void bindAll();
  void announce() const;
  bool recordFor(int32_t number, AutomationRecord& out) const;
  void publish();

  mutable std::recursive_mutex registryMutex_;
  std::map<VL::ORA::COMP::Uuid, Registration, UuidLess> registrations_;
  // Number to the uuid whose list holds its record.
  std::map<int32_t, VL::ORA::COMP::Uuid> numberIndex_;
  int32_t nextNumber_ = 0;

  // The binding as the user-interface thread keeps it (under slotsMutex_),
  // and the copy the audio thread reads. Whoever takes both mutexes takes
  // registryMutex_ first.
  mutable std::recursive_mutex slotsMutex_;
  std::array<VL::ORA::COMP::ParameterBase*, kParameterCount> hostSlots_{};
  std::atomic<const SlotTable*> published_{nullptr};
  std::atomic<int32_t> audioReaders_{0};

  std::array<std::atomic<float>, kParameterCount> hostValues_{};
  // The gestures the host was told of and not yet the end, per index.
  std::array<std::atomic<int32_t>, kParameterCount> openGestures_{};
  const ControllerNameSource* controllerNames_ = nullptr;
};

// A controller of the rack-level event database: its slot and how many
// assignments it has.
struct ControlTarget {
  int32_t slot = 0;
  int32_t assignmentCount = 0;
};

// The remote-control part of the real-time control database: the frame in
// which a stored remote-control state is read, and the per-code tables of
// the controller layer's events. User-interface thread.
class RemoteControlDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
 public:
  // Raises the loading flag when performed forward and lowers it when
  // performed backward (created with true), or the other way round
  // (created with false).
  class LoadingFlagControlCommand : public VL::PM::UndoCommand {
   public:
    LoadingFlagControlCommand(bool flag, RemoteControlDatabase& database) : flag_(flag), database_(database) {}
    bool perform(bool forward, int mode) override;

   private:
    bool flag_;
    RemoteControlDatabase& database_;
  };

  // Reads the setting "ExternalSwitchMode" (0 when absent).
  RemoteControlDatabase();
  ~RemoteControlDatabase() override;

  // The rack-level event database (its controllers and snapshots).
  AbstractEventDatabase& events() const { return *events_; }
  // Hands the document to the event database and loads the global
  // controls (the controller file, else the defaults).
  void databaseChanged() override;

  // "remotecontroldb" (version 4) under the real-time control element:
  // the parameter connections of the controllers ("connection-data", by
  // component type and number) and the snapshots (by component uuid).
  // The snapshots are written without the entries of components the rack
  // no longer has; the table itself keeps them until the next
  // pruneSnapshotsIfRequested. Any thread that holds the rack (a host's
  // save): it changes nothing.
  void writeXml(VL::GP::XmlNode& realTimeControl) const;
  // After a write: drops those entries from the table, under the mutex.
  // User-interface thread (the real-time control database's tick).
  void pruneSnapshotsIfRequested();
  // Reads it inside the load frame: the non-global controllers lose their
  // preset steps, the stored connections are added, the snapshot table is
  // replaced. Missing parts are passed over.
  void readXml(const VL::GP::XmlNode& realTimeControl);

  // Opens the reading of a stored remote-control state: the loading flag
  // is raised through a LoadingFlagControlCommand (lock kind 6), so that
  // undoing the load raises and lowers it around the undone steps in
  // reverse; the pending items are dropped.
  void beginStateLoad();
  // Closes it: the flag is lowered through a LoadingFlagControlCommand run
  // with lock kind 0.
  void endStateLoad();
  bool loading() const { return loading_.load(); }
  int32_t externalSwitchMode() const { return externalSwitchMode_; }
  // Guards the reading of stored states and the pending items.
  std::recursive_mutex& mutex() { return mutex_; }
  // Event code to value, marked 0 in both when the controller layer makes
  // a logical event.
  std::map<uint32_t, int32_t>& codeTableA() { return codeTableA_; }
  std::map<uint32_t, int32_t>& codeTableB() { return codeTableB_; }
  size_t pendingCount() const { return pending_.size(); }

  Database* subscriberDatabase() const override { return database_; }

 private:
  friend class LoadingFlagControlCommand;
  std::vector<uint32_t> pending_;
  mutable std::recursive_mutex mutex_;
  std::map<uint32_t, int32_t> codeTableA_;
  std::map<uint32_t, int32_t> codeTableB_;
  std::atomic<bool> loading_{false};
  mutable std::atomic<bool> pruneRequested_{false};
  int32_t externalSwitchMode_ = 0;
  std::unique_ptr<AbstractEventDatabase> events_;
};

class RealTimeControlDatabase : public DatabaseOwner {
 public:
  RealTimeControlDatabase();
  // The rack no longer asks the modulation database for connections.
  ~RealTimeControlDatabase() override;

  // Audio thread (or the user-interface thread while the rack does not
  // run), called by the instrument for every event: control events that
  // come from host automation go to the host-automation slot of their
  // index; the others belong to the controller layer.
  void processEvent(const VL::ORA::AUDIO::Event& event) noexcept;
  // Audio thread, once per internal block: the modulation pass.
  void endOfBlockUpdate() noexcept;
  // The timer work of the controllers (learn, host gestures, event
  // reports): their 20 ms timer ticks for the time that has passed since
  // it last ticked (MacroControlDatabase::runTimer); user-interface
  // thread, from the document's tick (`Database::uiTick`); first the
  // snapshot prune a save asked for.
  void tick();

  // "realtimecontroldb" (version 1) with, in order,
  // "controllerdatabase-config", "aelayer", "modulationdb",
  // "remotecontroldb" (with "snapshots") and "host-automationdb" (the rack
  // part).
  void writeXml(VL::GP::XmlNode& root) const;
  // While on (after construction), reading a state document also reads its
  // macro-control part (the controllers and their layer); a rack preset
  // written or read as a preset keeps it off, since its controller
  // assignments travel apart from the state. User-interface thread.
  bool macroControlsFollowState() const { return macroControlsFollowState_.load(std::memory_order_relaxed); }
  void setMacroControlsFollowState(bool on) { macroControlsFollowState_.store(on, std::memory_order_relaxed); }

  // Reads "realtimecontroldb" under the root; without it nothing of the
  // real-time control state changes. The host-automation numbers of the
  // rack part are restored. The host-automation slots follow the rack
  // either way.
  void readXml(const VL::GP::XmlNode& root);
  // The real-time control section of the binary state of older documents:
  // a u32 version (only 1 is read) and one chunk block with the modulation,
  // remote-control and host-automation parts. The remote-control part's
  // parameter connections (unless skipped) and the host-automation numbers
  // are restored; the rest is read over. Every part is left through its
  // end, so a damaged part does not shift the ones after it. False when the
  // section is not there or not of version 1 (nothing changes then).
  bool readChunk(VL::GP::Stream& stream, bool skipRemoteControl);

  // User-interface thread: a component deleted without undo leaves host
  // automation for good (its parameters lose their slots).
  // What the component commands ask when a component leaves the rack.
  // unregisterComponent records, as undo commands of the transaction in
  // progress, the withdrawal of the component's real-time control
  // references (controller and macro assignments of its parameters,
  // modulation connections against `modulation`, the list's modulation
  // database): the controllers' assignments to its parameters are deleted
  // by recorded commands; host automation follows the component's own
  // detach. dropComponent removes them at once and unrecorded, before the
  // component is destroyed (its host automation included), and no
  // assignment keeps one of its parameters as target.
  void unregisterComponent(VL::ORA::COMP::Component& component, VL::ORA::COMP::ModulationRegistry* modulation);
  void dropComponent(VL::ORA::COMP::Component& component);

  HostAutomationDatabase& hostAutomation() { return hostAutomation_; }
  const HostAutomationDatabase& hostAutomation() const { return hostAutomation_; }
  RemoteControlDatabase& remoteControl() { return remoteControl_; }
  // The rack's modulation connections.
  ModulationDatabase& modulation() { return modulation_; }
  const ModulationDatabase& modulation() const { return modulation_; }
  // What parameters report their changes and gestures to: the host
  // automation unless replaced (null: nothing); parameters take it when
  // they are attached to the document.
  ParameterChangeNotifier* parameterChangeNotifier() const { return parameterChangeNotifier_; }
  void setParameterChangeNotifier(ParameterChangeNotifier* notifier) { parameterChangeNotifier_ = notifier; }
  // The controllers of the event database in list order.
  std::vector<ControlTarget> controlTargets() const;
  uint64_t handledEvents() const { return handled_.load(std::memory_order_relaxed); }
  uint64_t endOfBlockUpdates() const { return endOfBlocks_.load(std::memory_order_relaxed); }

  // Attaches its parts; the modulation database becomes the rack's
  // clipboard partner for connections.
  void databaseChanged() override;

 private:
  // Destroyed in reverse: the modulation, the host automation, then the
  // remote control.
  RemoteControlDatabase remoteControl_;
  HostAutomationDatabase hostAutomation_;
  ModulationDatabase modulation_;
  ParameterChangeNotifier* parameterChangeNotifier_ = &hostAutomation_;
  std::atomic<uint64_t> handled_{0};
  std::atomic<uint64_t> endOfBlocks_{0};
  std::atomic<bool> macroControlsFollowState_{true};
};

// Lowers the database's macro-control switch for its lifetime and raises
// it again at the end (null: does nothing).
class MacroControlsFollowStateOff {
 public:
  explicit MacroControlsFollowStateOff(RealTimeControlDatabase* database) : database_(database) {
    if (database_ != nullptr) database_->setMacroControlsFollowState(false);
  }
  ~MacroControlsFollowStateOff() {
    if (database_ != nullptr) database_->setMacroControlsFollowState(true);
  }
  MacroControlsFollowStateOff(const MacroControlsFollowStateOff&) = delete;
  MacroControlsFollowStateOff& operator=(const MacroControlsFollowStateOff&) = delete;

 private:
  RealTimeControlDatabase* database_;
};

}  // namespace VL::ORA::DB
