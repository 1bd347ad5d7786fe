#pragma once

// The root of one plug-in instance's rack document. The instrument creates
// it on activation (and is its RackOwner); it owns the UI database, the sound
// database (with the rack and the audio rack), the components database, the
// real-time control database, the undo buffer, the two foot-controller
// interfaces and the time distributor.
//
// Threads: the root is created, initialised, loaded, saved, shut down and
// destroyed on the host's or the editor's thread, never on the audio
// thread, which reaches the tree only through the audio rack and the rack's
// locks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "rack/component/parameter.h"
#include "rack/component/time_info.h"
#include "rack/database/database_owner.h"
#include "rack/database/rack_owner.h"
#include "rack/component/undo.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP
namespace VL::ORA::COMP {
class Stompdeck2Interface;
class Stompdeck3Interface;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

class UIDatabase;
class SoundDatabase;
class ComponentsDatabase;
class RealTimeControlDatabase;

// The undo subscriber of every database object, of the rack and of the
// parameters: its buffer is the root's.
class BlockingUndoSubscriber : public VL::PM::UndoSubscriber {
 public:
  VL::PM::UndoBuffer* undoBuffer() override;
  virtual Database* subscriberDatabase() const = 0;

  // The one path by which the rack document runs an undo command: under a
  // rack access lock of the kind (see rack_lock.h), the command goes to the
  // buffer (which owns it from then on). An undo-synchronisation failure
  // does not leave: the user is told (reportUndoError) and both histories
  // are emptied, so no later undo replays a broken state (while a command
  // runs the emptying waits until it ends). Other exceptions pass through,
  // with the lock released. True when the command was recorded.
  bool execute(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind);
  // Posts the undo failure for the command with the title "Error" to the
  // UI database's message listeners (nothing without one).
  void reportUndoError(const std::string& commandName);
};

// The text reportUndoError posts for a command.
std::string undoErrorMessage(const std::string& commandName);

class Database : public DatabaseOwner, public BlockingUndoSubscriber, public VL::ORA::COMP::ParameterUndoRecorder {
 public:
  Database();
  // Lowers the host's processing hold that shutdown raised, after
  // everything the rack had is gone.
  ~Database() override;

  // Builds the tree, applies the processing defaults (88,200 Hz, 128
  // frames), attaches everything to this root and switches undo recording
  // on.
  virtual void initialise();
  // Raises the host's processing hold, stops the sound, resets the
  // components database, disables and clears the undo buffer, shuts the
  // rack down (its components are deleted) and stops and deletes the
  // foot-controller interfaces. The controllers are removed between the
  // undo buffer and the rack. Nothing when not initialised.
  virtual void shutdown();
  bool isInitialised() const { return initialised_.load(); }

  UIDatabase* uiDatabase() const { return uiDatabase_.get(); }
  SoundDatabase* soundDatabase() const { return soundDatabase_.get(); }
  ComponentsDatabase* componentsDatabase() const { return componentsDatabase_.get(); }
  RealTimeControlDatabase* realTimeControlDatabase() const { return realTimeControlDatabase_.get(); }
  VL::ORA::COMP::Stompdeck2Interface* stompdeck2Interface() const { return stompdeck2Interface_.get(); }
  VL::ORA::COMP::Stompdeck3Interface* stompdeck3Interface() const { return stompdeck3Interface_.get(); }
  // The application's Cmajor engine cache, through the instrument.
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const;
  VL::PM::UndoBuffer* ownUndoBuffer() const { return undoBuffer_.get(); }
  // A parameter gesture's undo step: the transaction of the step's name
  // around the record, which runs under lock kind 6 (the undo buffer's
  // lock and a shared rack hold). User-interface thread.
  bool recordParameterEdit(const std::string& stepName, std::unique_ptr<VL::PM::UndoCommand> record) override;
  Database* subscriberDatabase() const override { return database_; }
  // The time distributor of this rack (also known as its time-info hub).
  VL::DSP::TimeInfoDistributor& timeInfoDistributor() { return timeInfoDistributor_; }
  VL::ORA::COMP::TimeInfoHub& timeInfoHub() { return timeInfoDistributor_; }

  // The instrument that created this root; may be null.
  void setInstrument(RackOwner* instrument) { instrument_ = instrument; }
  RackOwner* instrument() const { return instrument_; }
  // Hands the instrument to each foot-controller interface.
  void connectFootControllers();

  // No effect when both are unchanged; otherwise stores them and passes the
  // rate to the foot-controller interfaces and rate and size to the rack
  // (every component, then the audio rack).
  void setRateAndBlockSize(float rate, int32_t blockSize);
  void setSampleRate(float rate, int32_t blockSize) { setRateAndBlockSize(rate, blockSize); }
  float sampleRate() const { return sampleRate_.load(); }
  int32_t blockSize() const { return blockSize_.load(); }
  // The host interface's smoothed processing load in percent, and the host
  // rate in Hz (0 without an instrument).
  float cpuLoad() const;
  float hostSampleRate() const;

  // Set while the instrument restores a host state.
  bool chunkLoading() const { return chunkLoading_.load(); }
  void setChunkLoading(bool loading) { chunkLoading_.store(loading); }
  // While a host state is restored or the rack's state is read (readXml,
  // readChunk): the values that change then are the stored state's, which
  // the host reads again afterwards (its display refresh); they reach it
  // neither as automation nor as gestures. Any thread.
  bool loadingState() const { return chunkLoading_.load() || stateReads_.load() > 0; }

  // The thread that last dispatched events into the rack (diagnostics; the
  // audio thread is the one inside the host's process call, never "the last
  // thread that processed").
  void setEventThread(std::thread::id id) noexcept { eventThread_.store(id, std::memory_order_relaxed); }
  std::thread::id eventThread() const { return eventThread_.load(std::memory_order_relaxed); }

  int32_t instanceNumber() const { return instanceNumber_; }
  static int32_t liveCount();
  // The setting "Stompdeck1" (2 when absent), read at construction.
  int32_t stompdeck1Setting() const { return stompdeck1Setting_; }

  // Inside the undo transaction "Load": "sound-database" (with the rack)
  // and "realtimecontroldb"; the sound's modified flag is cleared; the
  // command "Update Macros UI" ends the step.
  void readXml(const VL::GP::XmlNode& root, bool fullLoad);
  // "sound-database", "aq-rack", "realtimecontroldb" under the root.
  void writeXml(VL::GP::XmlNode& root) const;
  // The binary state of older documents, inside the undo transaction
  // "Load": the rack section, then the real-time control section (its
  // remote-control part skipped when asked); the modified flag is cleared.
  // False when the rack section could not be read (the rack then stays as
  // it was, its modified flag too).
  bool readChunk(VL::GP::Stream& stream, bool skipRemoteControl);

  // Wakes the audio background worker (any thread).
  void wakeBackgroundWorker() noexcept;
  // Audio thread, once per internal block: the real-time control data.
  void endOfBlockUpdate() noexcept;
  // UI thread, every editor tick: a deferred undo clear, then the
  // controllers' timer work (learn, host gestures, event reports).
  void uiTick();
  void processDeferredUndoClear();
  void requestUndoClear() { undoClearRequested_.store(true); }

 private:
  std::unique_ptr<UIDatabase> uiDatabase_;
  std::unique_ptr<SoundDatabase> soundDatabase_;
  std::unique_ptr<ComponentsDatabase> componentsDatabase_;
  std::unique_ptr<RealTimeControlDatabase> realTimeControlDatabase_;
  RackOwner* instrument_ = nullptr;
  std::unique_ptr<VL::PM::UndoBuffer> undoBuffer_;
  std::atomic<int32_t> blockSize_{0};
  std::atomic<float> sampleRate_{-1.0f};
  VL::DSP::TimeInfoDistributor timeInfoDistributor_;
  std::atomic<bool> chunkLoading_{false};
  std::atomic<int32_t> stateReads_{0};
  std::atomic<bool> initialised_{false};
  int32_t stompdeck1Setting_ = 2;
  std::unique_ptr<VL::ORA::COMP::Stompdeck2Interface> stompdeck2Interface_;
  std::unique_ptr<VL::ORA::COMP::Stompdeck3Interface> stompdeck3Interface_;
  int32_t instanceNumber_ = 0;
  std::atomic<bool> undoClearRequested_{false};
  std::atomic<std::thread::id> eventThread_{};
  // Processing holds raised by shutdown and not yet lowered.
  int32_t processingHolds_ = 0;
};

// --- Application start ----------------------------------------------------------

// The program's setting that asks for the preset database to be recreated at
// the next start (false when absent); the start clears it again.
constexpr const char* kResetDatabaseSetting = "ResetDatabase";

// Creates the user's preset folders and the product's "Database" folder,
// keeps the settings of the preset database ("version", "ResetDatabase",
// "RescanDatabase" and "Ampora 6 PresetManagerDirectory") and installs the
// user's preset database and controller assignments from the factory
// content when missing. `presetManagerNeedsRescan` says whether the preset
// manager asks for a rescan (may be empty). A reset request empties the
// "Database" folder and nothing outside it. Never throws.
void setUpPresetManagerFolders(const std::function<bool()>& presetManagerNeedsRescan);
// (Re)installs the user's preset database "aq6db" and "User.pmad" from the
// factory content when the user's entry is missing or `force` is set; with
// `force` the "Database" folder is emptied first. True when it installed.
bool restoreUserDatabase(bool force);
// The result of the last restore of setUpPresetManagerFolders.
bool userDatabaseRestored();
void clearUserDatabaseRestored();
// The version the settings record ("version"): 6.3.0.
constexpr int32_t kProductSettingsVersion = 0x60300;

}  // namespace VL::ORA::DB
