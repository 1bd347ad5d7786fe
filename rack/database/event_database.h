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
#include <set>
#include <string>

#include "rack/database/controller_assignments.h"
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

class AbstractEventDatabase : public MacroControlDatabase, public ControllerNameSource {
 public:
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
  // Drops component entries whose uuid the rack no longer has, then
  // snapshots left without components.
  void pruneSnapshots(const std::set<VL::ORA::COMP::Uuid>& rackUuids);
  // The logical events that stand for snapshots are not kept by this
  // database; nothing to remove.
  void removeSnapshotControllers() {}
  void refreshRealEventNames() {}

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
  std::map<uint32_t, Snapshot> snapshots_;
  bool modified_ = false;
  std::atomic<bool> loading_{false};
};

}  // namespace VL::ORA::DB
