#pragma once

// The rack-level controller database: every controller event of the rack
// (MIDI, computer keyboard, foot controllers; host automation goes
// elsewhere) reaches the bound controller on the audio thread; a controller
// learns its event code by the next event that arrives while it is armed;
// the global controls live in the user's "Controller Assignments.shm"; the
// foot-switch snapshots are kept here for the remote-control document.
//
// Threads: handleEvent runs on the audio thread and only reads the live
// set of the controllers and atomics (the learn fields are atomics written
// by one side and read by the other between timer ticks); everything else
// runs on the user-interface thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rack/component/component_audio_base.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/modulation_database.h"
#include "rack/database/realtime_control_database.h"

namespace VL::ORA::AUDIO {
class Event;
}

namespace VL::ORA::DB {

// A foot-switch snapshot: a name and, per component uuid, parameter names
// with their values.
struct Snapshot {
  std::string name;
  std::map<VL::ORA::COMP::Uuid, std::map<std::string, float>, UuidLess> components;
};

// Drops from each snapshot the components whose uuid is not among the
// rack's, then the snapshots left without components.
void pruneSnapshotTable(std::map<uint32_t, Snapshot>& snapshots, const std::set<VL::ORA::COMP::Uuid>& rackUuids);

// A logical event that is also a modulation source (its four target slots
// are those of any source): its display name and short name. The record
// stays in the database until the database is destroyed, so the audio
// thread's published view may point at it; removing the event only
// unregisters it from the modulation database.
class RealEvent : public VL::ORA::COMP::ModulationSource {
 public:
  RealEvent(int32_t code, VL::ORA::COMP::Component* owner, const std::string& name);
  int32_t code() const { return code_; }
  std::string displayName;
  std::string shortName;

 private:
  int32_t code_;
};

class AbstractEventDatabase : public MacroControlDatabase, public ControllerNameSource {
 public:
  // The five maps of potential abstractions (logical code -> the hardware
  // code bound to it, or -1).
  enum PotentialMap : int32_t {
    kPotentialFirst = 0,
    kPotentialSecond = 1,
    kPotentialThird = 2,
    // The snapshot events.
    kPotentialSnapshots = 3,
    // The user switches ("My Switch N").
    kPotentialUserSwitches = 4,
    kPotentialMapCount = 5,
  };
  using CodeMultimap = std::multimap<int32_t, int32_t>;

  // Adds (forward with add) or removes one potential abstraction; for the
  // first and the user-switch map also the modulation source of the
  // logical event. "Add Controller" / "Remove Controller".
  class ManipulatePotentialAbstraction : public VL::PM::UndoCommand {
   public:
    ManipulatePotentialAbstraction(AbstractEventDatabase& database, int32_t map, int32_t logicalCode,
                                   int32_t hardwareCode, bool add);
    bool perform(bool forward, int mode) override;
    const std::string& savedName() const { return savedName_; }

   private:
    AbstractEventDatabase& database_;
    int32_t map_;
    int32_t logicalCode_;
    int32_t hardwareCode_;
    bool add_;
    std::string savedName_;
    uint8_t savedFlag_ = 0;
  };
  // Adds (forward with add) or removes one real abstraction (hardware code
  // standing for a logical code). Its name is kept exactly as the editor's
  // undo menu has always shown it.
  class ManipulateRealAbstraction : public VL::PM::UndoCommand {
   public:
    ManipulateRealAbstraction(AbstractEventDatabase& database, int32_t hardwareCode, int32_t logicalCode, bool add);
    bool perform(bool forward, int mode) override;

   private:
    AbstractEventDatabase& database_;
    int32_t hardwareCode_;
    int32_t logicalCode_;
    bool add_;
  };

  AbstractEventDatabase();
  ~AbstractEventDatabase() override;

  // Audio thread: without a learn in progress the event's code drives its
  // controller (and is kept for a pending report); while a learn is armed
  // the event completes it, except events of the foot controller's own
  // source; the computer keyboard's cancel key (key code 1) cancels it.
  void handleEvent(const VL::ORA::AUDIO::Event& event) noexcept;

  // The editor arms learning for a controller (null disarms).
  void armLearn(MacroControl* control);
  bool learnArmed() const { return learnArmed_.load(); }
  MacroControl* learnControl() const { return learnControl_.load(); }
  // Commits a finished learn ("Learn Controller"), then the base timer
  // work.
  void tick() override;

  // The start: the controller file, or the twelve default global controls
  // when it is missing, does not open or does not read; the undo history
  // is emptied afterwards. True when the file was read.
  bool loadControllerFile(const std::filesystem::path& path);
  bool loadControllerFile();
  // Writes the global controls into the file by replacement (a temporary
  // file renamed over it): a failed or interrupted save leaves the old
  // file whole. False when it could not be written.
  bool saveControllerFile(const std::filesystem::path& path) const;
  bool saveControllerFile() const;
  // The foot controller's twelve controls: Pedal, KickDown, Switch 1 to 8,
  // External Pedal 1 and 2; the switches in toggle mode.
  void loadDefaultGlobalControls();

  std::map<uint32_t, Snapshot>& snapshots() { return snapshots_; }
  const std::map<uint32_t, Snapshot>& snapshots() const { return snapshots_; }
  // pruneSnapshotTable on the table (user-interface thread, under the
  // remote-control database's mutex).
  void pruneSnapshots(const std::set<VL::ORA::COMP::Uuid>& rackUuids);
  // --- Abstractions (user-interface thread) ----------------------------------

  // The modulation database the real events register with (the rack's),
  // set before any real event exists. Null forgets it without touching it:
  // its owner sets null just before that database and the rack's targets
  // go, so nothing is unregistered then.
  void setModulation(ModulationDatabase* modulation) { modulation_ = modulation; }
  // The remote control database this one lives in (its per-code tables
  // mark every added logical event).
  void setRemoteControl(RemoteControlDatabase* remote) { remote_ = remote; }
  const CodeMultimap& realAbstractions() const { return realAbstractions_; }
  const CodeMultimap& potentialAbstractions(int32_t map) const { return potentialAbstractions_.at(size_t(map)); }
  // The map that holds the logical code, searched first, fourth, second,
  // third, fifth; -1 when none does.
  int32_t potentialMapOf(int32_t logicalCode) const;
  const std::map<int32_t, std::pair<std::string, uint8_t>>& switchNames() const { return switchNames_; }
  // Null when the code has no record.
  RealEvent* realEvent(int32_t logicalCode) const;
  // Recorded: "Add Controller" into the map, and a hardware code standing
  // for a logical code.
  bool addPotentialAbstraction(int32_t map, int32_t logicalCode, int32_t hardwareCode);
  bool addRealAbstraction(int32_t hardwareCode, int32_t logicalCode);
  // "Remove Controller": the real abstractions that point to the code, the
  // modulation connections of its real event, and its potential entries.
  void removeController(int32_t logicalCode);
  // removeController for every snapshot event.
  void removeSnapshotControllers();
  // The snapshot events follow the snapshot table: entries without a
  // snapshot go (with the real abstractions pointing to them); a new
  // snapshot takes over the foot-controller switch of its index (byte 2)
  // unless that switch steps presets or banks.
  void syncSnapshotAbstractions();
  // The real events' display and short names from the event naming (user
  // switches: their user names, else "Midi Controller").
  void refreshRealEventNames();

  bool modified() const { return modified_; }
  void setLoading(bool loading) { loading_.store(loading); }
  bool loading() const { return loading_.load(); }

  // The rack's macros component reports knob `index` as binary (its
  // parameter is a switch). Any thread.
  bool macroIsBinary(int32_t index) const override;

  // ControllerNameSource: the controller in the slot.
  bool controllerNames(int32_t slot, std::string& name, std::string& firstAssignment) const override;

 private:
  std::atomic<MacroControl*> learnControl_{nullptr};
  std::atomic<bool> learnArmed_{false};
  std::atomic<bool> learnDone_{false};
  std::atomic<int32_t> learnedCode_{-1};
  // What the audio thread reads: the real abstractions sorted by hardware
  // code and the real events sorted by logical code. Never changed in
  // place; replaced whole after each edit.
  struct AbstractionSet {
    std::vector<std::pair<int32_t, int32_t>> real;
    std::vector<std::pair<int32_t, RealEvent*>> events;
  };
  void publishAbstractions();
  RealEvent& realEventFor(int32_t logicalCode);
  void registerRealEvent(RealEvent& record);
  void unregisterRealEvent(RealEvent& record);

  std::map<uint32_t, Snapshot> snapshots_;
  CodeMultimap realAbstractions_;
  std::array<CodeMultimap, kPotentialMapCount> potentialAbstractions_;
  std::map<int32_t, std::unique_ptr<RealEvent>> realEvents_;
  std::map<int32_t, std::pair<std::string, uint8_t>> switchNames_;
  ModulationDatabase* modulation_ = nullptr;
  RemoteControlDatabase* remote_ = nullptr;
  std::atomic<const AbstractionSet*> abstractions_{nullptr};
  mutable std::atomic<int32_t> abstractionReaders_{0};
  bool modified_ = false;
  std::atomic<bool> loading_{false};
};

}  // namespace VL::ORA::DB
