#include "rack/database/audio_rack.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include "host/core/thread_helpers.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "rack/component/undo.h"

namespace VL::ORA::AUDIO {

using VL::ORA::COMP::AudioSystemData;
using VL::ORA::COMP::ProcessList;

Rack::Rack(VL::ORA::DB::Rack* model, AudioBackgroundThread::Gate gate)
    : model_(model),
      active_(&lists_[0]),
      prepared_(&lists_[1]),
      gate_(gate != nullptr ? gate : &AudioBackgroundThread::applicationAllowsWork) {
  mainBinding_.slotPointers = {buffers_[0], buffers_[1]};
  sideChainBinding_.slotPointers = {buffers_[2], buffers_[3]};
  sideChainBinding_.ownsBuffers = false;
  mixBinding_.slotPointers = {buffers_[4], buffers_[5]};
  mixBinding_.ownsBuffers = false;
  mainBinding_.ownsBuffers = false;
  worker_ = std::make_unique<AudioBackgroundThread>(this, gate_);
}

Rack::~Rack() {
  backgroundStopped_.store(true);
  worker_.reset();
}

// ---------------------------------------------------------------------------
// Pending updates

void synchroniseList(VL::ORA::COMP::ProcessList& list) {
  std::set<VL::ORA::COMP::ComponentAudioBase*> done;
  auto synchronise = [&done](VL::ORA::COMP::ProcessEntry& entry) {
    VL::ORA::COMP::ComponentAudioBase* audio = entry.audio;
    if (audio == nullptr || done.count(audio) != 0 || !audio->hasPendingAudioUpdate()) return;
    void* copy = entry.engineCopy;
    do {
      runGuarded(audio->guard, [audio, copy] { audio->applyPendingUpdate(copy); });
    } while (audio->guard.ranCallback.load());
    audio->pendingAudioUpdateDone();
    done.insert(audio);
  };
  for (auto& e : list.processEntries) synchronise(e);
  for (auto& e : list.rampEntries) synchronise(e);
  for (auto& e : list.midiEntries) synchronise(e);
}

void copyBackList(VL::ORA::COMP::ProcessList& list) {
  for (VL::ORA::COMP::Component* c : list.components) {
    VL::ORA::COMP::ComponentAudioBase* audio = c->audio();
    if (audio == nullptr) continue;
    VL::DSP::EffectBase* live = audio->liveDsp();
    if (live != nullptr) {
      void* copy = audio->dspAddress(live);
      // The audio thread is kept out while the copy is read; a callback that
      // runs is waited for (in 100 ms slices, so a stalled host delays the
      // rebuild without deadlocking it).
      runGuarded(audio->guard, [audio, copy, live] {
        audio->applyHandOff(copy, live);
        audio->restoreDsp(copy);
      });
    }
    c->leaveProcessingList();
  }
}

// ---------------------------------------------------------------------------
// Audio thread

void Rack::applyGainRamp(float* const* channels, int32_t channelCount, uint64_t disconnected, int32_t offset,
                         int32_t frames, float start, float end) noexcept {
  if (channels == nullptr || frames <= 0) return;
  const bool constant = start == end || frames == 1;
  const int32_t n = frames < 3 ? 2 : frames;
  const float step = constant ? 0.0f : (end - start) / float(n - 1);
  for (int32_t c = 0; c < channelCount; ++c) {
    if (c < 64 && ((disconnected >> c) & 1u) != 0) continue;
    float* x = channels[c];
    if (x == nullptr) continue;
    x += offset;
    if (constant) {
      for (int32_t i = 0; i < frames; ++i) x[i] *= end;
    } else {
      for (int32_t i = 0; i < frames; ++i) x[i] *= start + step * float(i);
    }
  }
}

void Rack::writeSilence(const AudioSystemData& slice) const noexcept {
  if (slice.output == nullptr || slice.frames <= 0) return;
  for (int32_t c = 0; c < slice.outputChannels; ++c) {
    if (c < 64 && ((slice.outputDisconnected >> c) & 1u) != 0) continue;
    if (float* x = slice.output[c]) std::memset(x + slice.offset, 0, size_t(slice.frames) * sizeof(float));
  }
}

InOutProcessor* Rack::findStage(const ProcessList& list) const {
  VL::ORA::COMP::InOutProcessorCompAU* system = system_.load();
  if (system == nullptr) return nullptr;
  for (const VL::ORA::COMP::ProcessEntry& e : list.rampEntries)
    if (e.audio == system) return static_cast<InOutProcessor*>(e.engineCopy);
  return nullptr;
}

bool Rack::bypassed() const noexcept {
  VL::ORA::COMP::InOutProcessorCompAU* system = system_.load(std::memory_order_acquire);
  return system != nullptr && system->isVst3Bypassed();
}

int32_t Rack::fadeLength() const noexcept { return int32_t(sampleRate_.load() * 0.01f); }

int32_t Rack::fadeOutFrom(int32_t position, int32_t length) noexcept {
  if (position > 0) return position;
  if (position == 0) return length;
  // A fade-in at gain 1 - (-position) / length turns round at that gain.
  return std::max(length + position, int32_t(0));
}

int32_t Rack::fadeInFrom(int32_t position, int32_t length) noexcept {
  // A fade-out at gain position / length continues upward from there; the
  // end of one (or no fade at all) starts the full fade-in.
  if (position > 0 && position < length) return position - length;
  return -length;
}

void Rack::swapProcessLists() noexcept {
  swapRequested_.store(false);
  fadeOutRequested_.store(false);
  holding_ = false;
  ProcessList* active = active_.load();
  active_.store(prepared_.load());
  prepared_.store(active);
  fadeFrames_.store(fadeInFrom(fadeFrames_.load(), fadeLength()));
  swaps_.fetch_add(1);
}

void Rack::releaseHold() noexcept {
  std::lock_guard<std::recursive_mutex> lock(processMutex_);
  fadeOutRequested_.store(false);
  if (!holding_) return;
  holding_ = false;
  fadeFrames_.store(fadeInFrom(fadeFrames_.load(), fadeLength()));
}

void Rack::process(AudioSystemData& slice) noexcept {
  std::unique_lock<std::recursive_mutex> lock(processMutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    busySlices_.fetch_add(1, std::memory_order_relaxed);
    writeSilence(slice);
    return;
  }
  if (slice.frames <= 0) return;
  if (blockSize_ <= 0) {
    writeSilence(slice);
    return;
  }

  // Host bypass: the input goes straight to the output (a mono input feeds
  // every output channel), also while the lists are being rebuilt.
  if (bypassed()) {
    outputCeiling_.store(0.0f, std::memory_order_relaxed);
    for (int32_t c = 0; c < slice.outputChannels; ++c) {
      if (c < 64 && ((slice.outputDisconnected >> c) & 1u) != 0) continue;
      float* out = slice.output != nullptr ? slice.output[c] : nullptr;
      if (out == nullptr) continue;
      const float* in = nullptr;
      if (slice.mainInput != nullptr && slice.mainInputChannels == 1)
        in = slice.mainInput[0];
      else if (slice.mainInput != nullptr && c < slice.mainInputChannels)
        in = slice.mainInput[c];
      if (in != nullptr)
        std::memmove(out + slice.offset, in + slice.offset, size_t(slice.frames) * sizeof(float));
      else
        std::memset(out + slice.offset, 0, size_t(slice.frames) * sizeof(float));
    }
    return;
  }

  // A rebuild's fade-out starts from the gain the output has now, so a
  // fade-in still running turns round where it is.
  if (fadeOutRequested_.load() && fadeOutRequested_.exchange(false)) {
    holding_ = true;
    const int32_t r = fadeOutFrom(fadeFrames_.load(), fadeLength());
    fadeFrames_.store(r);
    if (r == 0) fadedOut_.set();
  }
  if (holding_ && fadeFrames_.load() == 0) {
    if (!swapRequested_.load()) {
      // Faded out: the user-interface thread copies the lists back and
      // builds the new ones; nothing runs until it asks for the swap.
      heldSlices_.fetch_add(1, std::memory_order_relaxed);
      writeSilence(slice);
      slice.skippedFrames = 0;
      return;
    }
    swapProcessLists();
    swapped_.store(true);
    swapDone_.set();
  }

  // The metronome's own clock, when it does not follow the host.
  if (model_ != nullptr) {
    if (VL::ORA::COMP::Metronom* metronome = model_->metronome()) {
      if (auto* audio = metronome->metronomAudio()) {
        if (VL::ORA::DB::Database* db = database_) audio->distributeOwnClock(db->timeInfoHub());
      }
    }
  }

  const int32_t offset = slice.offset;
  const int32_t frames = slice.frames;
  processChunks(slice);
  slice.offset = offset;
  slice.frames = frames;

  // A fade lasts its 10 ms whatever the slice length: the ramp covers the
  // frames the fade has left, and a slice longer than that plays its rest
  // at the gain the fade ended on (0 after a fade-out, 1 after a fade-in).
  const int32_t r = fadeFrames_.load();
  if (r != 0) {
    const float perFrame = 100.0f / sampleRate_.load();
    if (r > 0) {
      const int32_t used = std::min(r, frames);
      const int32_t rest = r - used;
      fadeFrames_.store(rest);
      applyGainRamp(slice.output, slice.outputChannels, slice.outputDisconnected, offset, used, float(r) * perFrame,
                    float(rest) * perFrame);
      if (used < frames)
        applyGainRamp(slice.output, slice.outputChannels, slice.outputDisconnected, offset + used, frames - used, 0.0f,
                      0.0f);
      if (rest == 0 && holding_) fadedOut_.set();
    } else {
      const int32_t used = std::min(-r, frames);
      const int32_t rest = r + used;
      fadeFrames_.store(rest);
      applyGainRamp(slice.output, slice.outputChannels, slice.outputDisconnected, offset, used,
                    1.0f - float(-r) * perFrame, 1.0f - float(-rest) * perFrame);
    }
  }
  slice.skippedFrames = 0;
}

void Rack::processChunks(AudioSystemData& slice) noexcept {
  VL::ORA::COMP::InOutProcessorCompAU* system = system_.load(std::memory_order_acquire);
  VL::ORA::DB::UIDatabase* ui = database_ != nullptr ? database_->uiDatabase() : nullptr;
  ProcessList* active = active_.load();
  InOutProcessor* stage = &fallbackStage_;
  CallbackGuard* guard = nullptr;
  if (system != nullptr) {
    InOutProcessor* copy = stageOf(active).load(std::memory_order_acquire);
    stage = copy != nullptr ? copy : &system->processor();
    guard = &system->guard;
  }
  // The secondary list is read only under its mutex (a rebuild replaces it
  // under the same mutex); busy: it is skipped for this slice.
  std::unique_lock<std::recursive_mutex> secondaryLock(secondaryMutex_, std::try_to_lock);
  ProcessList* secondary = secondaryLock.owns_lock() ? secondary_.get() : nullptr;
  if (!secondaryLock.owns_lock()) skippedSecondary_.fetch_add(1, std::memory_order_relaxed);
  int32_t n = slice.frames;
  while (n > 0) {
    const int32_t b = std::min(blockSize_ - blockPosition_, n);
    if (b > 0) {
      // The input copy reads only the pair pointers, which change under the
      // processing mutex alone.
      stage->processInput(slice, slice.offset, b);
      active->runBlock(b);
      if (secondary != nullptr) secondary->runBlock(b);
      float peaks[2] = {0.0f, 0.0f};
      if (guard == nullptr || guard->enter()) {
        stage->processOutput(slice, slice.offset, b, peaks);
        outputCeiling_.store(stage->outputCeiling(), std::memory_order_relaxed);
        if (guard != nullptr) guard->leave();
      } else {
        // Another thread changes the stage (its gain, its limiter): this
        // section is silent rather than unlimited.
        AudioSystemData section = slice;
        section.frames = b;
        writeSilence(section);
        silencedSections_.fetch_add(1, std::memory_order_relaxed);
      }
      if (ui != nullptr) ui->setMeters(peaks[0], peaks[1]);
      n -= b;
      blockPosition_ += b;
      slice.offset += b;
      slice.skippedFrames = 0;
    } else {
      endOfBlock(secondary);
    }
  }
}

void Rack::endOfBlock(ProcessList* secondary) noexcept {
  ProcessList* active = active_.load();
  active->runEndOfBlock();
  // A system component outside the lists: its own stage's block step.
  if (VL::ORA::COMP::InOutProcessorCompAU* system = system_.load(std::memory_order_acquire)) {
    if (stageOf(active).load(std::memory_order_acquire) == nullptr) {
      InOutProcessor& own = system->processor();
      VL::ORA::AUDIO::runCallbackGuarded(system->guard, [&own]() noexcept { own.updateGainRamp(); });
    }
  }
  if (database_ != nullptr) {
    database_->endOfBlockUpdate();
    if (VL::ORA::DB::RackOwner* owner = database_->instrument()) owner->dispatchQueuedEvents();
  }
  blockPosition_ = 0;
  if (secondary != nullptr) secondary->runEndOfBlock();
}

void Rack::sendMidi(uint32_t message) noexcept {
  // The lists may be swapped or rebuilt by another thread only while it
  // holds the processing mutex: the audio thread (which holds it for its
  // block already) only tries it, other threads wait for it.
  std::unique_lock<std::recursive_mutex> lock(processMutex_, std::defer_lock);
  if (VL::AB::inAudioContext()) {
    if (!lock.try_lock()) {
      droppedMidi_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  } else {
    lock.lock();
  }
  active_.load()->runMidi(message);
  std::unique_lock<std::recursive_mutex> secondaryLock(secondaryMutex_, std::try_to_lock);
  if (secondaryLock.owns_lock() && secondary_) secondary_->runMidi(message);
}

// ---------------------------------------------------------------------------
// User-interface thread

int32_t Rack::rackState() const {
  const int32_t forced = runningOverride_.load();
  if (forced >= 0) return forced;
  if (database_ != nullptr && database_->soundDatabase() != nullptr) return database_->soundDatabase()->state();
  return 3;
}

void Rack::setBlockSize(float sampleRate, int32_t frames) {
  frames = std::clamp(frames, int32_t(0), VL::ORA::COMP::kBufferFrames);
  std::lock_guard<std::recursive_mutex> lock(processMutex_);
  for (auto& buffer : buffers_) std::fill(std::begin(buffer), std::end(buffer), 0.0f);
  blockSize_ = frames;
  blockPosition_ = (frames % 2 != 0) ? frames - 1 : frames;
  if (sampleRate > 0.0f) sampleRate_.store(sampleRate);
  if (VL::ORA::COMP::InOutProcessorCompAU* system = system_.load())
    system->processor().setBuffers(pair(0), pair(2), pair(1));
  for (ProcessList& list : lists_)
    if (InOutProcessor* stage = stageOf(&list).load()) stage->setBuffers(pair(0), pair(2), pair(1));
  fallbackStage_.setBuffers(pair(0), pair(2), pair(1));
}

void Rack::setSystemComponent(VL::ORA::COMP::InOutProcessorCompAU* audio) {
  // The rebuilds' order: no list is built meanwhile.
  std::lock_guard<std::mutex> rebuild(rebuildMutex_);
  std::lock_guard<std::recursive_mutex> lock(processMutex_);
  if (audio != nullptr) audio->processor().setBuffers(pair(0), pair(2), pair(1));
  system_.store(audio, std::memory_order_release);
  // The lists built so far hold the new component's copy or none; a copy
  // made before the component became the system one gets the pairs now.
  for (ProcessList& list : lists_) {
    InOutProcessor* stage = findStage(list);
    if (stage != nullptr) stage->setBuffers(pair(0), pair(2), pair(1));
    stageOf(&list).store(stage, std::memory_order_release);
  }
}

void Rack::synchroniseComponents() {
  std::lock_guard<std::mutex> rebuild(rebuildMutex_);
  std::lock_guard<std::recursive_mutex> build(buildMutex_);
  synchroniseList(*active_.load());
  if (secondary_) synchroniseList(*secondary_);
}

void Rack::rebuildProcessLists(std::chrono::milliseconds wait) {
  if (model_ == nullptr) return;
  rebuildProcessLists(model_->processedComponents(), wait);
}

void Rack::rebuildProcessLists(const std::vector<VL::ORA::COMP::Component*>& components,
                               std::chrono::milliseconds wait) {
  std::lock_guard<std::mutex> rebuild(rebuildMutex_);
  VL::ORA::COMP::TimeInfoHub* hub = database_ != nullptr ? &database_->timeInfoHub() : nullptr;

  // 1. The components processed now; those not in the new lists are
  // detached from processing afterwards. Their live copies stop receiving
  // time information, and their writes from the audio thread wait for the
  // swap.
  std::set<VL::ORA::COMP::Component*> dropped;
  active_.load()->collectComponents(dropped);
  if (secondary_) secondary_->collectComponents(dropped);
  if (hub != nullptr) {
    active_.load()->detachEngines(*hub);
    if (secondary_) secondary_->detachEngines(*hub);
  }
  const std::set<VL::ORA::COMP::Component*> paused = dropped;
  for (VL::ORA::COMP::Component* c : paused)
    if (c->audio() != nullptr) c->audio()->setHandOffPaused(true);
  // The pause ends whatever happens below, so no write waits for good.
  // It is disarmed before the deletion ring is drained: a component the
  // new lists do not hold may go then.
  struct EndPause {
    const std::set<VL::ORA::COMP::Component*>* components;
    ~EndPause() {
      if (components == nullptr) return;
      for (VL::ORA::COMP::Component* c : *components)
        if (c->audio() != nullptr) c->audio()->setHandOffPaused(false);
    }
  } endPause{&paused};

  // 2. A running rack fades out first and holds its output silent, so the
  // copy back below keeps the audio thread out of callbacks it no longer
  // runs: a rebuild is heard as its fade and nothing else. The audio thread
  // is waited for up to `wait` in all, fade-out and swap together.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto remaining = [&deadline] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
  };
  const bool running = rackState() == 1;
  // A hold the swap does not end (the build threw) ends here, with a
  // fade-in of the old lists.
  struct EndHold {
    Rack* rack;
    ~EndHold() {
      if (rack != nullptr) rack->releaseHold();
    }
  } endHold{nullptr};
  if (running) {
    fadedOut_.tryWait();
    swapDone_.tryWait();
    swapped_.store(false);
    endHold.rack = this;
    fadeOutRequested_.store(true);
    fadedOut_.waitFor(remaining());
  }

  // 3. Copy back and build.
  {
    std::lock_guard<std::recursive_mutex> build(buildMutex_);
    synchroniseList(*active_.load());
    if (secondary_) synchroniseList(*secondary_);
    copyBackList(*active_.load());
    if (secondary_) copyBackList(*secondary_);
    ProcessList* prepared = prepared_.load();
    stageOf(prepared).store(nullptr);
    prepared->build(components, hub, &mainBinding_, &sideChainBinding_, &mixBinding_);
    InOutProcessor* stage = findStage(*prepared);
    if (stage != nullptr) stage->setBuffers(pair(0), pair(2), pair(1));
    stageOf(prepared).store(stage, std::memory_order_release);
    // An empty main chain (the teardown's rebuilds) empties the second
    // list as well.
    const std::vector<VL::ORA::COMP::Component*> global = model_ != nullptr && !components.empty()
                                                              ? model_->globalEffectsComponents()
                                                              : std::vector<VL::ORA::COMP::Component*>();
    // The new second list (none when the global effects are gone: no list
    // may keep running them) is swapped in under the lock; the old one is
    // freed after it, so the audio thread, which only tries the lock, skips
    // as little as it can.
    std::unique_ptr<ProcessList> list;
    if (!global.empty()) {
      list = std::make_unique<ProcessList>();
      list->build(global, hub, &mainBinding_, &sideChainBinding_, &mixBinding_);
    }
    if (list || secondary_) {
      std::lock_guard<std::recursive_mutex> secondary(secondaryMutex_);
      secondary_.swap(list);
    }
  }

  // 4. What stays processed.
  prepared_.load()->removeComponents(dropped);
  if (secondary_) secondary_->removeComponents(dropped);

  // 5. The swap: by the audio thread once it has faded out, else here.
  bool swappedInTime = false;
  if (running) {
    swapRequested_.store(true);
    swappedInTime = swapDone_.waitFor(remaining());
  }
  if (!swappedInTime) {
    // Not running, or the audio thread did not swap in time: swap here,
    // under the processing mutex, unless the audio thread did it meanwhile.
    std::lock_guard<std::recursive_mutex> lock(processMutex_);
    if (!swapped_.load())
      swapProcessLists();
    else
      swapRequested_.store(false);
  }
  endHold.rack = nullptr;
  // Every later rebuild starts from a clear request and a clear swap mark.
  swapRequested_.store(false);
  swapped_.store(false);

  // 6. The components no longer processed leave processing for good, still
  // paused: a write the audio thread makes meanwhile waits and settles into
  // the embedded object, where an unpaused one would reach the old list's
  // copy, already copied back. Then the held-back writes go to the new live
  // copies.
  for (VL::ORA::COMP::Component* c : dropped) c->detachFromProcessing();
  // Tempo-synced components re-derive their times for the lists now running.
  for (VL::ORA::COMP::Component* c : components)
    if (c->audio() != nullptr) c->audio()->syncToTempo();
  for (VL::ORA::COMP::Component* c : paused)
    if (c->audio() != nullptr) c->audio()->setHandOffPaused(false);
  endPause.components = nullptr;
  // The lists in use were built without the components waiting for
  // deletion: they can go now.
  if (database_ != nullptr)
    if (VL::ORA::DB::ComponentsDatabase* registry = database_->componentsDatabase()) registry->drainDeletionQueue();
}

// ---------------------------------------------------------------------------
// Background work

void Rack::registerBackgroundComponent(VL::ORA::COMP::ComponentAudioBase* audio) {
  if (audio == nullptr) return;
  std::lock_guard<std::recursive_mutex> build(buildMutex_);
  backgroundComponents_.insert(audio);
}

void Rack::unregisterBackgroundComponent(VL::ORA::COMP::ComponentAudioBase* audio) {
  std::lock_guard<std::recursive_mutex> build(buildMutex_);
  backgroundComponents_.erase(audio);
}

bool Rack::audioBlocksArriving() const noexcept {
  if (database_ == nullptr) return false;
  const VL::ORA::DB::RackOwner* owner = database_->instrument();
  return owner != nullptr && owner->audioBlocksArriving();
}

void Rack::wakeWorker() noexcept {
  if (!backgroundStopped_.load() && worker_) worker_->wake();
}

void Rack::stopBackgroundWork() {
  backgroundStopped_.store(true);
  // Wait for a pass in progress to leave the component set.
  std::lock_guard<std::recursive_mutex> build(buildMutex_);
}

void Rack::runBackgroundPass(const std::atomic<bool>& stopRequested) {
  auto stopping = [&] { return stopRequested.load() || backgroundStopped_.load(); };
  if (stopping()) return;
  // The tape decks' loads run first; this rack has none of them yet (their
  // components belong to the media layer), so the undo buffer's lock that
  // guards their look-up is not taken.
  for (;;) {
    bool more = false;
    {
      std::lock_guard<std::recursive_mutex> build(buildMutex_);
      for (VL::ORA::COMP::ComponentAudioBase* audio : backgroundComponents_) {
        if (audio->backgroundStepBesideCallbacks())
          more = audio->runBackgroundStep() || more;
        else
          runGuarded(audio->guard, [audio, &more] { more = audio->runBackgroundStep() || more; });
        if (stopping()) return;
      }
    }
    if (!more) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stopping()) return;
  }
}

}  // namespace VL::ORA::AUDIO
