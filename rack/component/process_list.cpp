#include "rack/component/process_list.h"

#include <cstring>
#include <new>

#include "dsp/base/effect_base.h"
#include "dsp/base/finite_samples.h"
#include "host/core/audio_worker.h"
#include "host/core/thread_helpers.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"

namespace VL::ORA::COMP {

namespace {

constexpr size_t kAlignment = 64;

uintptr_t alignUp(uintptr_t address) { return (address + kAlignment - 1) & ~uintptr_t(kAlignment - 1); }

}  // namespace

// ---------------------------------------------------------------------------
// Buffer bindings

BufferBinding& BufferBindingMap::insert(const ComponentAudioBase* owner, uint32_t port, size_t slotCount,
                                        bool ownsBuffers) {
  const Key key{owner, port};
  auto found = bindings_.find(key);
  if (found != bindings_.end()) return found->second;
  BufferBinding binding;
  binding.slotPointers.assign(slotCount, nullptr);
  binding.owner = owner;
  binding.ownsBuffers = ownsBuffers;
  return bindings_.emplace(key, std::move(binding)).first->second;
}

BufferBinding& BufferBindingMap::insertAt(int32_t id, const ComponentAudioBase* owner, size_t slotCount) {
  BufferBinding& binding = insert(owner, 0, slotCount, true);
  byId_[id] = Key{owner, 0};
  return binding;
}

BufferBinding* BufferBindingMap::find(const ComponentAudioBase* owner, uint32_t port) {
  auto found = bindings_.find(Key{owner, port});
  return found != bindings_.end() ? &found->second : nullptr;
}

BufferBinding* BufferBindingMap::findById(int32_t id) {
  auto found = byId_.find(id);
  if (found == byId_.end()) return nullptr;
  auto binding = bindings_.find(found->second);
  return binding != bindings_.end() ? &binding->second : nullptr;
}

BufferBinding* BufferBindingMap::fillFromMain(BufferBinding* target,
                                              std::initializer_list<const BufferBinding*> pairs) const {
  if (target == nullptr || main_ == nullptr || main_->slotPointers.size() < 2 ||
      target->slotPointers.size() < 2 * (pairs.size() + 1))
    return nullptr;
  std::vector<float*>& slots = target->slotPointers;
  slots[0] = main_->slotPointers[0];
  slots[1] = main_->slotPointers[1];
  size_t k = 2;
  for (const BufferBinding* pair : pairs) {
    const bool whole = pair != nullptr && pair->slotPointers.size() >= 2;
    slots[k] = whole ? pair->slotPointers[0] : nullptr;
    slots[k + 1] = whole ? pair->slotPointers[1] : nullptr;
    k += 2;
  }
  return target;
}

size_t BufferBindingMap::slotCount() const {
  size_t n = 0;
  for (const auto& [key, binding] : bindings_) n += binding.slotPointers.size();
  return n;
}

void BufferBindingMap::assignBuffers(float* const* buffers) {
  size_t k = 0;
  for (auto& [key, binding] : bindings_) {
    for (float*& slot : binding.slotPointers) {
      if (binding.ownsBuffers) slot = buffers[k];
      ++k;
    }
  }
}

void BufferBindingMap::clear() {
  bindings_.clear();
  byId_.clear();
  main_ = nullptr;
  sideChain_ = nullptr;
  mix_ = nullptr;
}

// ---------------------------------------------------------------------------
// Building

void ProcessList::AlignedFree::operator()(uint8_t* p) const noexcept {
  ::operator delete[](p, std::align_val_t(kAlignment));
}

ProcessList::~ProcessList() { clear(); }

void ProcessList::clear() {
  for (const Copy& copy : copies_)
    if (copy.destroy != nullptr) copy.destroy(copy.place);
  copies_.clear();
  relays_.reset();
  relayCount_ = 0;
  components.clear();
  processEntries.clear();
  rampEntries.clear();
  midiEntries.clear();
  bindings.clear();
  memory_.reset();
  memorySize_ = 0;
  bufferCount_ = 0;
}

void ProcessList::build(const std::vector<Component*>& chain, TimeInfoHub* hub, BufferBinding* mainBinding,
                        BufferBinding* sideChain, BufferBinding* mix) {
  clear();
  std::vector<std::pair<Component*, ComponentAudioBase*>> members;
  members.reserve(chain.size());
  for (Component* c : chain)
    if (c != nullptr && c->audio() != nullptr) members.emplace_back(c, c->audio());
  if (members.empty()) return;

  // Everything that may fail happens before the first copy: the lists and
  // the block are sized first, and nothing after that allocates.
  components.reserve(members.size());
  processEntries.reserve(members.size());
  rampEntries.reserve(members.size());
  midiEntries.reserve(members.size());
  copies_.reserve(members.size());
  relays_.reset(new TimeInfoRelay[members.size()]);
  relayCount_ = members.size();

  // 1. Declarations.
  size_t copyBytes = 0;
  for (auto& [component, audio] : members) {
    audio->requestExtraBuffers(bindings);
    copyBytes += audio->dspCopySize();
  }

  // 2. The block: pointer table, gap, buffers, copies.
  const size_t slotTotal = bindings.slotCount();
  memorySize_ = slotTotal * (sizeof(float*) + kBufferBytes) + copyBytes + kAlignment;
  memory_.reset(static_cast<uint8_t*>(::operator new[](memorySize_, std::align_val_t(kAlignment))));
  std::memset(memory_.get(), 0, memorySize_);
  bufferCount_ = slotTotal;
  const uintptr_t base = reinterpret_cast<uintptr_t>(memory_.get());
  const uintptr_t tableEnd = base + slotTotal * sizeof(float*);
  // A full 64 bytes when the table already ends on a boundary.
  const uintptr_t firstBuffer = alignUp(tableEnd + 1);
  auto** table = reinterpret_cast<float**>(memory_.get());
  for (size_t k = 0; k < slotTotal; ++k) table[k] = reinterpret_cast<float*>(firstBuffer + k * kBufferBytes);
  bindings.assignBuffers(table);
  bindings.setMainBinding(mainBinding);
  bindings.setSideChainBinding(sideChain);
  bindings.setMixBinding(mix);

  // 3. Entries and copies.
  uintptr_t next = firstBuffer + slotTotal * kBufferBytes;
  size_t member = 0;
  for (auto& [component, audio] : members) {
    TimeInfoRelay& relay = relays_[member++];
    ProcessEntry entry;
    entry.component = component;
    entry.audio = audio;
    entry.processCallback = audio->processCallback();
    entry.rampCallback = audio->rampCallback();
    const bool midi = component->receivesMidi();
    if (entry.processCallback == nullptr && entry.rampCallback == nullptr && !midi) continue;
    if (BufferBinding* binding = audio->buffers(bindings)) {
      entry.bufferSlots = binding->slotPointers.data();
      entry.slotCount = binding->slotPointers.size();
      entry.owner = binding->owner;
      entry.ownsBuffers = binding->ownsBuffers;
    }
    void* place = reinterpret_cast<void*>(alignUp(next));
    if (audio->liveDsp() == nullptr) {
      // A component not processed yet: the audio thread's own writes reach
      // its embedded object, so they wait while it is copied.
      VL::ORA::AUDIO::GuardHold hold(audio->guard);
      entry.engineCopy = audio->snapshotDsp(place);
      audio->setLiveDsp(entry.engineCopy);
    } else {
      // Processed already: the audio thread runs the old copy and leaves
      // the embedded object alone (its writes are held back while the rack
      // rebuilds).
      entry.engineCopy = audio->snapshotDsp(place);
      audio->setLiveDsp(entry.engineCopy);
    }
    entry.effect = audio->liveDsp();
    if (entry.engineCopy != nullptr && entry.engineCopy == place)
      copies_.push_back(Copy{place, audio->dspCopyDestructor()});
    entry.timeInfo = &relay;
    try {
      audio->registerLiveDsp(hub, relay);
    } catch (...) {
      // No room in the hub's lists: the component runs without time
      // information rather than not at all.
    }
    if (entry.processCallback != nullptr) audio->addToProcessList(*this, entry);
    if (entry.rampCallback != nullptr) audio->addToRampList(*this, entry);
    if (midi) midiEntries.push_back(entry);
    components.push_back(component);
    next += audio->dspCopySize();
  }

  // 4. Components entering processing.
  for (Component* c : components) {
    if (!c->notInProcessingList()) continue;
    c->enterProcessingList();
    c->audio()->enteredProcessingList();
  }
}

// ---------------------------------------------------------------------------
// Audio thread

namespace {

// The audio side of one entry: the guard, the writes handed off to the live
// copy (unless the rack is rebuilding), the time information its relay
// kept (only where the hub's calls are made: the audio thread), then the
// call.
template <class Call>
inline void runEntry(ProcessEntry& e, bool timeInfo, Call&& call) noexcept {
  ComponentAudioBase& audio = *e.audio;
  VL::ORA::AUDIO::CallbackGuard& guard = audio.guard;
  if (!guard.enter()) return;
  if (audio.handOffPending() && !audio.handOffPaused()) audio.applyHandOff(e.engineCopy, e.effect);
  if (timeInfo && e.timeInfo != nullptr && e.effect != nullptr && e.timeInfo->pending()) e.timeInfo->deliver(*e.effect);
  call();
  guard.leave();
}

// After a model's block, its buffers are looked at once: a model whose
// output is not finite (an unstable state, or one that took in a bad value)
// would keep it for ever. Its block is silenced, so the models after it
// never take the value in, and it is reset, so its next block starts from
// rest.
void recoverNonFiniteOutput(ProcessEntry& e, int32_t frames) noexcept {
  bool finite = true;
  for (size_t s = 0; s < e.slotCount && finite; ++s) finite = VL::DSP::allSamplesFinite(e.bufferSlots[s], frames);
  if (finite) return;
  for (size_t s = 0; s < e.slotCount; ++s)
    if (float* x = e.bufferSlots[s]) std::memset(x, 0, size_t(frames) * sizeof(float));
  if (e.effect != nullptr) e.effect->reset();
}

}  // namespace

void ProcessList::runBlock(int32_t frames) noexcept {
  if (frames > kBufferFrames) frames = kBufferFrames;
  for (ProcessEntry& e : processEntries)
    runEntry(e, true, [&e, frames]() noexcept {
      e.processCallback(e.engineCopy, frames, e.bufferSlots);
      if (e.bufferSlots != nullptr) recoverNonFiniteOutput(e, frames);
    });
}

void ProcessList::runEndOfBlock() noexcept {
  for (ProcessEntry& e : rampEntries)
    runEntry(e, true, [&e]() noexcept {
      if (e.effect != nullptr && e.effect->isProcessing()) e.rampCallback(e.engineCopy);
    });
}

void ProcessList::runMidi(uint32_t message) noexcept {
  // Other threads send MIDI under the processing mutex; the time
  // information waits for the copy's next callback on the audio thread.
  const bool audioThread = VL::AB::inAudioContext();
  for (ProcessEntry& e : midiEntries)
    runEntry(e, audioThread, [&e, message]() noexcept { e.audio->receiveMidi(e.engineCopy, message); });
}

// ---------------------------------------------------------------------------
// Sets

void ProcessList::collectComponents(std::set<Component*>& set) const {
  for (const auto* list : {&processEntries, &rampEntries, &midiEntries})
    for (const ProcessEntry& e : *list) set.insert(e.component);
  for (Component* c : components) set.insert(c);
}

void ProcessList::removeComponents(std::set<Component*>& set) const {
  for (const auto* list : {&processEntries, &rampEntries, &midiEntries})
    for (const ProcessEntry& e : *list) set.erase(e.component);
  for (Component* c : components) set.erase(c);
}

void ProcessList::detachEngines(TimeInfoHub& hub) const {
  for (size_t k = 0; k < relayCount_; ++k)
    if (relays_[k].timeInfoNeeds() != 0) hub.removeListener(&relays_[k]);
}

}  // namespace VL::ORA::COMP
