#pragma once

// The product's instrument: the host-facing audio object behind the
// plug-in. The host interface owns one per plug-in instance and calls it on
// the host's audio thread (process) and on its user-interface thread
// (activation, state, programs, parameters).
//
// The instrument owns the rack database (created on activation), turns the
// host's MIDI and automation events into rack events at their frames,
// chooses the rack's sample rate and block size (128 frames; hosts from
// 88,200 to 176,399 Hz run directly, others are resampled by a power of
// two), runs the audio rack once per slice of a host block, and reads and
// writes the whole plug-in state as one chunk.
//
// Threads: process(), the event dispatch and the drain of the event queue
// run on the audio thread and never allocate, block, log or throw; the block
// holds the audio rack's processing mutex (a try-lock) from its first event
// to its end. The event queue (257 nodes, lock-free, multiple producers, one
// consumer at a time) is the only path from the foot-controller threads to
// the audio thread. Everything else runs on the user-interface thread; its
// work on the processed components (the queue's drain, suspension, MIDI)
// runs under the rack's processing mutex, and host parameter changes reach
// the rack on the audio thread while audio runs (docs/decisions.md, "Thread
// rules").

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/instrument.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_info.h"
#include "rack/database/database_owner.h"
#include "rack/database/rack_owner.h"

namespace VL::GP {
class Document;
class Stream;
}  // namespace VL::GP

namespace VL::ORA::DB {
class SoundDatabase;
}
namespace VL::ORA::GUI {
class AQ4BrowserController;
}

namespace VL::ORA::AUDIO {

class Event;
class Rack;

// The preset browser's side of the host's program list (the editor's
// browser controller implements it): the current program, the names of
// the listed programs, selection and the browser's saved state.
class ProgramBrowser {
 public:
  virtual ~ProgramBrowser() = default;
  // The current program number, or -1.
  virtual int32_t currentProgram() const = 0;
  // The current preset's name ("" when there is none).
  virtual std::string currentPresetName() const = 0;
  // The name of the listed preset with this program number.
  virtual bool programName(int32_t program, std::string& name) const = 0;
  // Selects (and with load, loads) the program.
  virtual void selectProgram(int32_t program, bool load) = 0;
  // Selects the entry at the index of the current list; does nothing when
  // the browser is busy.
  virtual void selectListEntry(int32_t index) = 0;
  virtual std::vector<uint8_t> writeState() const = 0;
  virtual void readState(const std::vector<uint8_t>& state) = 0;
};

// An event record for the instrument's queue (foot-controller threads post
// them; the audio thread dispatches them).
struct InstrumentEvent {
  enum Kind : int32_t { kMidi = 1, kAutomation = 4 };
  int32_t kind = -1;
  // MIDI: status in bits 16 to 23, data bytes below.
  uint32_t midiWord = 0;
  // Automation: host parameter and value.
  int32_t parameter = 0;
  float value = 0.0f;
};

class alignas(64) AmporaInstrument : public VL::AB::IInstrument,
                                     public VL::ORA::DB::DatabaseCreator,
                                     public VL::ORA::DB::RackOwner,
                                     public VL::PM::MGR::PresetInstrument {
 public:
  static constexpr int32_t kParameterCount = 512;
  static constexpr int32_t kBlockSize = 128;
  static constexpr uint32_t kQueueNodes = 257;
  // The host chunk a state read accepts at most.
  static constexpr uint64_t kMaxChunkBytes = 64ull << 20;
  // Idle ticks without an audio block after which audio counts as stopped.
  static constexpr int32_t kIdleTicksWithoutAudio = 4;
  // The host interface's notification that carries a loaded preset's
  // controller assignments.
  static constexpr int32_t kPresetAssignmentsNotification = 17;

  explicit AmporaInstrument(VL::AB::InterfaceBase* host);
  ~AmporaInstrument() override;

  // --- IInstrument ------------------------------------------------------------

  bool activate() override;
  void deactivate() override;
  void process() noexcept override;
  // The audio rack's output ceiling (its output stage's limit level while
  // that limiter is Active) when the rack played the last block, else 0.
  float outputCeiling() const noexcept override;
  // The host suspended: host events a busy block deferred are dispatched
  // now, under the rack's processing mutex (the interface then hands over
  // the changes still queued for the next block, which are newer).
  void processingStopped() override;
  void setSampleRate(uint32_t rate) override;
  bool getInputProperties(int32_t group, VL::AB::ChannelInfo& info) override;
  bool getOutputProperties(int32_t group, VL::AB::ChannelInfo& info) override;
  int32_t getProgram() override;
  void setProgram(int32_t program) override;
  void getProgramName(int32_t program, std::string& name) override;
  void getParameterName(int32_t index, std::string& name) override;
  void getParameterProperties(int32_t index, VL::AB::ParameterInfo& info) override;
  float getParameter(int32_t index) override;
  void setParameter(int32_t index, float value, int32_t flags = 0) override;
  bool getParameterDisplay(int32_t index, float value, std::string& text) override;
  bool getChunk(VL::GP::Stream& stream, bool preset) override;
  bool setChunk(VL::GP::Stream& stream, bool preset, uint64_t size) override;
  int32_t openFile(VL::GP::Stream& stream, const void* data, uint64_t size) override;
  void suspendComponents() override;
  void resumeComponents() override;
  bool componentsAreSuspended() const override { return componentsSuspended_.load(); }

  // --- RackOwner ----------------------------------------------------------------
  bool componentsSuspended() const noexcept override { return componentsSuspended_.load(); }

  // Activated and the host interface processes.
  bool processesAudio() const noexcept override;
  // Set by every audio block; cleared by the idle tick after more than
  // kIdleTicksWithoutAudio ticks without one (with or without an editor),
  // and by the deactivation.
  bool audioBlocksArriving() const noexcept override { return audioRunning_.load(std::memory_order_relaxed); }
  void suspendHostProcessing() override;
  void resumeHostProcessing() override;
  float cpuLoad() const noexcept override;
  float hostSampleRate() const noexcept override;
  // The running product application's Cmajor engine cache.
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override;
  void setHostTimeInfoEnabled(bool enabled) noexcept override { timeInfoEnabled_.store(enabled); }
  void dispatchQueuedEvents() noexcept override;
  // Edit notifications of host automation, through the host interface:
  // at once from the instrument's user-interface thread, queued for the
  // host from any other thread (tagged 2 on the audio thread, 3 on the
  // thread that last dispatched a rack event, 0 on others).
  void hostEditBegin(int32_t index) noexcept override;
  void hostAutomate(int32_t index, float value) noexcept override;
  void hostEditEnd(int32_t index) noexcept override;
  void refreshHostDisplay() override { updateHostDisplay(); }
  // The rack-preset browser controller, for the controllers' preset and
  // tag steps (null while there is none).
  VL::ORA::DB::ControllerBrowser* controllerBrowser() const override;
  bool hostNamesWithoutComponent() const noexcept override { return namesWithoutComponent_.load(); }
  // Host parameter names without the component's name (off).
  void setHostNamesWithoutComponent(bool on) { namesWithoutComponent_.store(on); }

  // --- Set-up -------------------------------------------------------------------

  // Called once by the application after it created the plug-in and this
  // instrument: from now on a host rate outside 88,200 .. 176,399 Hz is
  // resampled.
  void applySampleRatePolicy();
  // The host record of the bridge's host detection: kind 3 and the
  // side-chain sanitising of an unrecognised host named "WaveLab" (kind 99).
  void setHostRecord(int32_t kind, const std::string& product);
  int32_t hostKind() const { return hostKind_; }
  bool hostIsKind3() const { return hostIsKind3_; }
  bool sideChainSanitise() const { return sideChainSanitise_.load(); }
  void setProgramBrowser(std::unique_ptr<ProgramBrowser> browser);
  ProgramBrowser* browserController() const { return browser_.get(); }
  // The rack-preset browser controller the first activation creates (null
  // before, and while another program browser is set).
  VL::ORA::GUI::AQ4BrowserController* presetBrowser() const { return presetBrowser_; }
  // The instrument's preset manager: made with the instrument, it follows
  // the rack database as it is created and destroyed, and goes with the
  // instrument after its browser has stopped.
  VL::PM::MGR::AQ4BrowserManager& presetManager() const { return *presetManager_; }

  // --- Events -------------------------------------------------------------------

  // Any thread: queues the event for the audio thread while activated; a
  // full queue drops it (false).
  bool postEvent(const InstrumentEvent& event) noexcept;
  // Audio thread (or the user-interface thread while the rack does not
  // run): dispatches every queued event.
  void drainEventQueue() noexcept;
  bool eventQueueEmpty() const noexcept;

  // User-interface thread, every idle tick (the runtime's pump, the
  // editor's tick): MIDI program changes and list selections, host display
  // updates, the queued events no block took, the database's deferred work.
  void idle() override;

  // --- Host display ---------------------------------------------------------------

  void updateHostDisplay();
  void requestHostDisplayUpdate();
  void markHostUpdatePending() { hostUpdatePending_.store(true); }

  // --- Sound info -----------------------------------------------------------------

  using SoundInfoListener = std::function<void(const VL::PM::PRS::AQSoundInfo&)>;
  int32_t addSoundInfoListener(SoundInfoListener listener);
  void removeSoundInfoListener(int32_t handle);
  void setSoundInfo(const VL::PM::PRS::AQSoundInfo& info);
  // The same as an undo step "Set Sound Info".
  void setEditBufferSoundInfo(const VL::PM::PRS::AQSoundInfo& info) override;
  // A rack preset was applied: the controller assignments of its first
  // preset (none without a repository) become the instrument's, go to the
  // host interface as notification 17 (their stored list; no data without
  // any) and to the rack's macros component, and the rack counts as
  // unmodified.
  void applySoundObject(const VL::ORA::VLS::RackRepository* repository) override;
  // A version-3 library preset: its rack data (the binary rack state of
  // that version) read into the rack, the macro controls not following the
  // state meanwhile, the rack then unmodified. False, with the rack as it
  // was, when the data does not read.
  bool applyLegacyPreset(const VL::PM::MGR::Preset& preset) override;
  // The controller assignments of the last loaded rack preset.
  VL::SOUND::ControllerAssignmentList presetControllerAssignments() const;
  VL::PM::PRS::AQSoundInfo soundInfo() const;
  void notifySoundInfoChanged();

  // --- State document ---------------------------------------------------------------

  // Builds the state document ("aq-instrument-chunk") and refreshes the edit
  // buffer's sound info from it.
  void writeStateXml(VL::GP::Document& document);
  // False only when the document has no root element; a foreign root reads
  // nothing and answers true.
  bool readInstrumentStateXml(const VL::GP::Document& document, bool readUserInterface, bool fullLoad);
  // --- PresetInstrument (rack preset files) ---------------------------------
  // The state document and its read, with the real-time control database's
  // macro-control switch lowered around them: a rack preset's controller
  // assignments travel apart from its state.
  bool writeInstrumentState(VL::GP::Document& document) override;
  // Reads without the user interface's part and not as a full load; false
  // when the document has no root element.
  bool readInstrumentState(const VL::GP::Document& document) override;
  // The "time" attribute's text; the C library's asctime of the local time
  // without its line end unless a source is set (tests).
  void setTimeStampSource(std::function<std::string()> source) { timeStamp_ = std::move(source); }

  // --- Queries -----------------------------------------------------------------------

  bool isActivated() const { return activated_.load(); }
  // The thread edit notifications count as the user-interface thread's
  // (the editor sets it to its tick's thread before the tick starts).
  void setUiThread(std::thread::id thread) { uiThread_.store(thread, std::memory_order_release); }
  std::thread::id uiThread() const { return uiThread_.load(std::memory_order_acquire); }
  VL::ORA::DB::SoundDatabase* soundDatabase() const;
  Rack* audioRack() const;
  void setTimeInfoEnabled(bool on) { timeInfoEnabled_.store(on); }
  bool timeInfoEnabled() const { return timeInfoEnabled_.load(); }
  // 1: input channel 0 to every output; 2: channel 1 (0 for mono); 3: each
  // channel to itself; 0: silence. Used while the rack is in state 0.
  void setPassThroughMode(int32_t mode) { passThroughMode_.store(mode < 0 || mode > 3 ? 0 : mode); }
  int32_t passThroughMode() const { return passThroughMode_.load(); }
  bool loading() const { return loading_.load(); }
  int32_t holdCount() const { return holdCount_.load(); }

  int32_t mainInputChannels() const { return mainInputChannels_.load(); }
  int32_t sideChainChannels() const { return sideChainChannels_.load(); }
  int32_t outputChannels() const { return outputChannels_.load(); }
  int64_t lastBlockFrames() const { return blockFrames_.load(); }
  size_t usedParameterCount() const;
  size_t usedControllerCount() const;
  size_t usedNoteCount() const;
  uint64_t droppedEvents() const { return droppedEvents_.load(std::memory_order_relaxed); }
  // Blocks that found the rack's processing mutex held by another thread
  // (silent; their events went to the event queue).
  uint64_t busyBlocks() const { return busyBlocks_.load(std::memory_order_relaxed); }
  int32_t pendingSkip() const { return pendingSkip_; }

  // Live instruments in the process.
  static size_t liveInstruments();

 private:
  struct alignas(64) QueueNode {
    std::atomic<uint32_t> next{0};
    InstrumentEvent event;
  };

  // Lock-free queue primitives (indexes with 16-bit counters).
  static constexpr uint32_t kNone = kQueueNodes;
  static uint32_t pack(uint32_t index, uint32_t tag) { return (tag << 16) | (index & 0xFFFFu); }
  static uint32_t indexOf(uint32_t word) { return word & 0xFFFFu; }
  static uint32_t tagOf(uint32_t word) { return word >> 16; }
  uint32_t takeFreeNode() noexcept;
  void giveFreeNode(uint32_t index) noexcept;
  bool dequeue(InstrumentEvent& out) noexcept;

  void dispatchEvent(const Event& event) noexcept;
  void dispatchQueued(const InstrumentEvent& event) noexcept;
  void setComponentsSuspendedFromAudioThread(bool suspended) noexcept;
  // Off the audio thread under the rack's processing mutex; on it through
  // the audio path.
  void setComponentsSuspended(bool suspended);
  // Audio thread, rack busy: the block's MIDI and automation go to the event
  // queue for the next block.
  void deferBlockEvents() noexcept;
  void applyRate(uint32_t rate);
  std::string timeStamp() const;
  // The mode of an edit notification made on the calling thread.
  int32_t hostEditMode() const noexcept;

  mutable std::recursive_mutex mutex_;
  std::map<int32_t, SoundInfoListener> listeners_;
  int32_t nextListener_ = 1;

  std::array<QueueNode, kQueueNodes> nodes_;
  alignas(64) std::atomic<uint32_t> head_{0};
  alignas(64) std::atomic<uint32_t> tail_{0};
  alignas(64) std::atomic<uint32_t> freeList_{0};
  std::atomic<bool> draining_{false};

  int32_t pendingSkip_ = 0;
  // The rack played the last block (audio thread).
  bool rackRan_ = false;
  std::atomic<int32_t> holdCount_{0};
  std::atomic<bool> activated_{false};
  // The audio-running flag and the mark of a block since the last idle tick
  // (audio thread sets, the idle tick reads and clears); the tick count is
  // the idle tick's own.
  std::atomic<bool> audioRunning_{false};
  std::atomic<bool> blockSinceTick_{false};
  int32_t ticksWithoutAudio_ = 0;
  std::atomic<bool> timeInfoEnabled_{true};
  std::atomic<int32_t> mainInputChannels_{-1};
  std::atomic<int32_t> sideChainChannels_{-1};
  std::atomic<int32_t> outputChannels_{-1};
  std::atomic<int64_t> blockFrames_{0};
  std::array<std::atomic<bool>, kParameterCount> parameterUsed_{};
  std::array<std::atomic<bool>, 128> controllerUsed_{};
  std::array<std::atomic<bool>, 128> noteUsed_{};
  std::atomic<bool> hostUpdatePending_{false};
  std::atomic<bool> hostCallsAllowed_{true};
  std::atomic<bool> loading_{false};
  std::atomic<bool> componentsSuspended_{false};
  std::atomic<bool> namesWithoutComponent_{false};
  // The user-interface thread: the thread the host created the instrument
  // on until the editor names the one its tick runs on (the audio thread
  // reads it for every edit notification).
  std::atomic<std::thread::id> uiThread_{std::this_thread::get_id()};
  std::atomic<int32_t> passThroughMode_{3};
  // Program changes and list selections that arrived as MIDI on the audio
  // thread, performed on the next user-interface tick (-1: none).
  std::atomic<int32_t> pendingProgram_{-1};
  std::atomic<int32_t> pendingListEntry_{-1};
  VL::PM::PRS::AQSoundInfo soundInfo_;
  VL::SOUND::ControllerAssignmentList presetAssignments_;
  int64_t chunkLoadTime_ = 0;
  bool chunkLoadTimeValid_ = false;
  int32_t hostKind_ = 0;
  bool hostIsKind3_ = false;
  std::atomic<bool> sideChainSanitise_{false};
  bool rateChosen_ = false;
  uint32_t lastRate_ = 0;
  std::unique_ptr<ProgramBrowser> browser_;
  // browser_ when it is the instrument's own rack-preset browser controller.
  VL::ORA::GUI::AQ4BrowserController* presetBrowser_ = nullptr;
  std::unique_ptr<VL::PM::MGR::AQ4BrowserManager> presetManager_;
  // The rack database's component presets as the preset manager sees them.
  std::unique_ptr<VL::PM::MGR::ComponentPresetStore> componentPresetStore_;
  std::function<std::string()> timeStamp_;
  std::atomic<uint64_t> droppedEvents_{0};
  std::atomic<uint64_t> busyBlocks_{0};

 public:
  // The undo command of setEditBufferSoundInfo: swaps its record with the
  // edit buffer's in both directions.
  class SetEditBufferSoundInfoCmd;
};

}  // namespace VL::ORA::AUDIO
