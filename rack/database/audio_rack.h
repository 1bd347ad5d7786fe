#pragma once

// The audio side of the rack. The instrument calls process() once per slice
// of a host block on the audio thread; the rack cuts the slice into its
// internal blocks (128 frames), runs the active process list on each section,
// runs the end-of-block steps whenever an internal block is complete, and
// delivers the result through its system component's output stage.
//
// Structural changes arrive from the user-interface thread through
// rebuildProcessLists(): the running rack fades out over 10 ms from the
// gain it has (a fade-in in progress turns round where it is) and then holds
// its output silent, running nothing, while the old lists are copied back
// and the new one is built beside them; the new list is swapped in at the
// start of the next slice, followed by a 10 ms fade-in. So no callback is
// kept out and no output section is silenced at a gain that can be heard:
// a rebuild sounds as its fade. The user-interface thread waits up to
// 349 ms for the fade-out and the swap together and swaps under the
// processing mutex itself when it times out; a rack that is not running
// swaps at once.
//
// The audio thread only try-locks (the processing mutex: silence when it is
// busy; the secondary mutex: the secondary chain is skipped), never
// allocates and never lets an exception out. Work of other threads on the
// processed components (MIDI, suspension, the queued events) runs under the
// processing mutex, which the instrument's block holds from its first event
// to its end.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "host/core/audio_worker.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/component_registries.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/process_list.h"
#include "rack/database/database_owner.h"

namespace VL::ORA::COMP {
class Component;
class ComponentAudioBase;
class InOutProcessorCompAU;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {
class Rack;
}

namespace VL::ORA::AUDIO {

// The pending-update synchronisation of a process list (user-interface
// thread, under the audio rack's build mutex): every component of the
// list's process, ramp and MIDI entries that reports a pending audio update
// gets its update applied to its live copy under its guard, repeated until
// the audio thread did not run the component's callbacks meanwhile; then
// the component is told that the update is done.
void synchroniseList(VL::ORA::COMP::ProcessList& list);
// Copies every live copy of the list back into its component's embedded
// DSP object (user-interface thread, under the build mutex): under the
// component's guard the writes handed off to the live copy are applied
// first, then restoreDsp; then the component leaves the processing list.
void copyBackList(VL::ORA::COMP::ProcessList& list);

class Rack : public VL::ORA::DB::DatabaseOwner, public BackgroundWork, public VL::ORA::COMP::ConvolutionClientRegistry {
 public:
  static constexpr std::chrono::milliseconds kSwapWait{349};

  // `model` is the rack document this audio rack belongs to (may be null
  // in tests that drive the audio rack alone).
  explicit Rack(VL::ORA::DB::Rack* model,
                AudioBackgroundThread::Gate gate = &AudioBackgroundThread::applicationAllowsWork);
  // Stops the background worker first.
  ~Rack() override;
  Rack(const Rack&) = delete;
  Rack& operator=(const Rack&) = delete;

  // --- Audio thread -----------------------------------------------------------

  void process(VL::ORA::COMP::AudioSystemData& slice) noexcept;
  // Runs the MIDI entries of the active and the secondary list under the
  // processing mutex: in the audio context only when the mutex is free (or
  // already held by the block; busy: the message is dropped and counted),
  // elsewhere after waiting for it.
  void sendMidi(uint32_t message) noexcept;

  // --- User-interface thread ----------------------------------------------------

  // Builds the prepared list from the rack's components and swaps it in.
  // `wait` is how long the thread waits for the audio thread's swap before
  // it swaps itself. In order:
  //  1. the components of the active (and secondary) list are collected,
  //     their live copies leave the time-info hub, and they are paused:
  //     parameter writes reaching them on the audio thread from now on are
  //     handed off and applied after the swap;
  //  2. a running rack is asked to fade out (a flag the audio thread takes
  //     at its next slice); the thread waits until the output is silent
  //     and held;
  //  3. under the build mutex: the pending-update synchronisation, the
  //     copy back of every live copy under its guard (then the component
  //     leaves the processing list), and the build of the new lists
  //     (snapshot, live copy, time information, entries, the hooks of
  //     components processed for the first time);
  //  4. the components of the new lists are taken out of the collected
  //     set;
  //  5. the swap: by the audio thread at the start of its next slice when
  //     the rack runs, else (or once `wait` is over, counted from step 2)
  //     here under the processing mutex; either starts the fade-in from the
  //     gain the output has;
  //  6. the components left in the set are detached from processing (still
  //     paused, so no write reaches the old list's copy), the pause ends,
  //     and the components database's deletion ring is drained.
  void rebuildProcessLists(std::chrono::milliseconds wait = kSwapWait);
  // Builds the prepared list from the given components instead of the rack
  // model's (the model's compile uses the first form).
  void rebuildProcessLists(const std::vector<VL::ORA::COMP::Component*>& components,
                           std::chrono::milliseconds wait = kSwapWait);
  // Sets the internal block size (at most kBufferFrames, the size of the
  // rack's and the lists' buffers), clears the six buffers and sets the
  // block position so that the next section starts with an end-of-block
  // step.
  void setBlockSize(float sampleRate, int32_t frames);
  // The rack's input and output stage: the component's live copy while the
  // active list holds the component (its ramp entry steps the master gain),
  // else its own DSP object (stepped here at every block end); both run
  // under the component's callback guard. Without a system component a
  // stage of the audio rack's own passes the main input through.
  void setSystemComponent(VL::ORA::COMP::InOutProcessorCompAU* audio);
  VL::ORA::COMP::InOutProcessorCompAU* systemComponent() const { return system_.load(); }
  // The running state the rebuild uses (normally the sound database's
  // state 1); a rack without a model is running when this says so.
  void setRunningOverride(int32_t state) { runningOverride_.store(state); }
  // The pending-update synchronisation over the active and secondary list.
  void synchroniseComponents();

  // --- Background work ----------------------------------------------------------

  void registerBackgroundComponent(VL::ORA::COMP::ComponentAudioBase* audio);
  void unregisterBackgroundComponent(VL::ORA::COMP::ComponentAudioBase* audio);
  // Any thread: wakes the worker (nothing after stopBackgroundWork).
  void wakeWorker() noexcept override;
  // The convolution bindings' names for the two above.
  void addConvolutionClient(VL::ORA::COMP::ComponentAudioBase& audio) override { registerBackgroundComponent(&audio); }
  void removeConvolutionClient(VL::ORA::COMP::ComponentAudioBase& audio) override {
    unregisterBackgroundComponent(&audio);
  }
  // Ends the background work for good: wakes do nothing, a pass in
  // progress ends after the component in hand.
  void stopBackgroundWork();
  void runBackgroundPass(const std::atomic<bool>& stopRequested) override;
  const AudioBackgroundThread& backgroundWorker() const { return *worker_; }
  // Whether the worker's gate lets background work run (normally: a running
  // application that is not quitting).
  bool backgroundWorkAllowed() const override { return gate_(); }
  // Whether audio blocks are arriving: the rack owner's audio-running flag
  // (false without an owner). Any thread; never locks or allocates.
  bool audioBlocksArriving() const noexcept override;

  // Linear gain ramp over `frames` frames from `offset` of every channel
  // not flagged as disconnected: from `start` at the first frame in steps
  // of (end - start) / (frames - 1), frames below 3 counting as 2; equal
  // gains or a single frame apply `end` as a constant.
  static void applyGainRamp(float* const* channels, int32_t channelCount, uint64_t disconnected, int32_t offset,
                            int32_t frames, float start, float end) noexcept;

  // The peak level the rack's output keeps to, as the last processed
  // section left it: the output stage's limit level while its limiter is
  // Active, 0 when no ceiling holds (limiter off or fading, host bypass).
  // Any thread.
  float outputCeiling() const noexcept { return outputCeiling_.load(std::memory_order_relaxed); }

  // --- State (tests and diagnostics) ---------------------------------------------

  int32_t blockSize() const { return blockSize_; }
  int32_t blockPosition() const { return blockPosition_; }
  int32_t fadeFrames() const { return fadeFrames_.load(); }
  bool swapRequested() const { return swapRequested_.load(); }
  // A rebuild asked for the fade-out and the audio thread has not taken
  // the request yet.
  bool fadeOutRequested() const { return fadeOutRequested_.load(); }
  bool swappedByAudioThread() const { return swapped_.load(); }
  float sampleRate() const { return sampleRate_.load(); }
  uint64_t swapCount() const { return swaps_.load(); }
  uint64_t busySlices() const { return busySlices_.load(std::memory_order_relaxed); }
  uint64_t droppedMidi() const { return droppedMidi_.load(std::memory_order_relaxed); }
  // Output sections left silent because another thread held the output
  // stage, and sections whose secondary list was passed over because its
  // mutex was busy.
  uint64_t silencedSections() const { return silencedSections_.load(std::memory_order_relaxed); }
  uint64_t skippedSecondarySections() const { return skippedSecondary_.load(std::memory_order_relaxed); }
  // Slices held silent between a rebuild's fade-out and its swap.
  uint64_t heldSlices() const { return heldSlices_.load(std::memory_order_relaxed); }
  const VL::ORA::COMP::ProcessList& activeList() const { return *active_.load(); }
  std::recursive_mutex& processMutex() { return processMutex_; }
  std::recursive_mutex& buildMutex() { return buildMutex_; }

 private:
  void swapProcessLists() noexcept;
  // Frames of the 10 ms fade at the current rate.
  int32_t fadeLength() const noexcept;
  // The fade position that starts a fade-out (a fade-in) of `length`
  // frames at the gain of fade position `position`.
  static int32_t fadeOutFrom(int32_t position, int32_t length) noexcept;
  static int32_t fadeInFrom(int32_t position, int32_t length) noexcept;
  // User-interface thread, a rebuild that cannot swap: the fade-out request
  // is withdrawn and a held output fades in again with the old lists.
  void releaseHold() noexcept;
  void processChunks(VL::ORA::COMP::AudioSystemData& slice) noexcept;
  void endOfBlock(VL::ORA::COMP::ProcessList* secondary) noexcept;
  void writeSilence(const VL::ORA::COMP::AudioSystemData& slice) const noexcept;
  bool bypassed() const noexcept;
  // The system component's live copy in the list, or null.
  InOutProcessor* findStage(const VL::ORA::COMP::ProcessList& list) const;
  std::atomic<InOutProcessor*>& stageOf(const VL::ORA::COMP::ProcessList* list) {
    return listStages_[list == &lists_[0] ? 0 : 1];
  }
  int32_t rackState() const;
  VL::ORA::COMP::StereoPair pair(int index) { return {buffers_[2 * index], buffers_[2 * index + 1]}; }

  VL::ORA::DB::Rack* model_;
  VL::ORA::COMP::ProcessList lists_[2];
  std::atomic<VL::ORA::COMP::ProcessList*> active_;
  std::atomic<VL::ORA::COMP::ProcessList*> prepared_;
  // Written under buildMutex_ and secondaryMutex_ (and rebuildMutex_);
  // read under secondaryMutex_ or rebuildMutex_.
  std::unique_ptr<VL::ORA::COMP::ProcessList> secondary_;
  int32_t blockPosition_ = 0;
  int32_t blockSize_ = 0;
  std::atomic<float> sampleRate_{88200.0f};
  // Signal pair, side-chain pair, mix pair; fixed for the rack's life, so
  // the lists' bindings may point at them.
  alignas(64) float buffers_[6][VL::ORA::COMP::kBufferFrames] = {};
  // The rack's signal pair and side-chain pair as the lists' bindings.
  VL::ORA::COMP::BufferBinding mainBinding_;
  VL::ORA::COMP::BufferBinding sideChainBinding_;
  // The mix pair, for components that add to what the output stage mixes in.
  VL::ORA::COMP::BufferBinding mixBinding_;
  AutoResetEvent swapDone_;
  // Set by the audio thread when a requested fade-out has reached silence.
  AutoResetEvent fadedOut_;
  std::atomic<bool> swapRequested_{false};
  // Set by the user-interface thread, taken by the audio thread, which
  // alone moves fadeFrames_ while it runs (the user-interface thread writes
  // it only under the processing mutex).
  std::atomic<bool> fadeOutRequested_{false};
  std::atomic<int32_t> fadeFrames_{0};
  // From a taken fade-out request until the swap (or its release): the
  // output fades out and then stays silent. Under the processing mutex.
  bool holding_ = false;
  std::atomic<float> outputCeiling_{0.0f};
  std::atomic<bool> swapped_{false};
  std::atomic<uint64_t> swaps_{0};
  std::atomic<uint64_t> busySlices_{0};
  std::atomic<uint64_t> droppedMidi_{0};
  std::atomic<uint64_t> silencedSections_{0};
  std::atomic<uint64_t> skippedSecondary_{0};
  std::atomic<uint64_t> heldSlices_{0};
  std::recursive_mutex processMutex_;
  std::recursive_mutex secondaryMutex_;
  std::recursive_mutex buildMutex_;
  // Serialises whole rebuilds (the host's and the editor's threads).
  std::mutex rebuildMutex_;
  std::atomic<VL::ORA::COMP::InOutProcessorCompAU*> system_{nullptr};
  // Per list (lists_[0], lists_[1]): the system component's live copy in it
  // (null when the list does not hold the component). Written while the
  // list is built, read by the audio thread for the active list.
  std::atomic<InOutProcessor*> listStages_[2] = {};
  // The input and output stage while the rack has no system component
  // (before its fixed components exist, or in tests), so an empty rack
  // passes its main input through in every case.
  InOutProcessor fallbackStage_;
  std::set<VL::ORA::COMP::ComponentAudioBase*> backgroundComponents_;
  std::atomic<bool> backgroundStopped_{false};
  std::atomic<int32_t> runningOverride_{-1};
  AudioBackgroundThread::Gate gate_;
  // Declared last: constructed when everything it uses exists, destroyed
  // (stopped and joined) first.
  std::unique_ptr<AudioBackgroundThread> worker_;
};

}  // namespace VL::ORA::AUDIO
