#pragma once

// Process lists of the audio rack. The audio thread never walks the
// component tree: whenever the chain changes, the user-interface thread
// builds a process list, one block of memory holding the audio buffers the
// chain's components declared and a private copy (the live copy) of every
// taking-part component's DSP object, plus three lists of entries saying
// which function runs with which copy and which buffers:
//   process entries  processCallback(live copy, frames, buffer slots), for
//                    every section of an internal block;
//   ramp entries     rampCallback(live copy), once per internal block
//                    (parameter ramps, bypass fades); skipped while the
//                    copy is neither active nor fading out;
//   MIDI entries     the audio object's receiveMidi(live copy, message).
// Every entry runs under its component's callback guard; before its first
// callback of a block the component's handed-off parameter writes are
// applied to the copy (ComponentAudioBase::applyHandOff), then the time
// information its relay kept (TimeInfoRelay, one per live copy that asks
// for it; the list owns them). After each process callback the entry's
// buffer slots are checked once: when a sample is not finite, the slots
// are cleared for the block and the live copy is reset
// (EffectBase::reset), so a model that went non-finite plays from rest
// again at its next block.
//
// Memory layout (one 64-byte aligned block): the buffer-pointer table (one
// pointer per buffer slot), a gap up to the next 64-byte boundary (a full
// 64 bytes when the table ends on one), the buffers (kBufferFrames floats =
// 512 bytes each), then the live copies, each at a 64-byte boundary and
// dspCopySize bytes after the one before. Total: slots x 520 + copies + 64.
//
// Buffer bindings: while a list is built, the components declare the
// buffers they need in a BufferBindingMap, keyed by (audio object, port);
// after the buffers are handed out each component names the binding whose
// slots its process callback receives (ComponentAudioBase::buffers): by
// default the map's main binding, the audio rack's own signal pair.
//
// Threads: build, clear and the set operations run on the user-interface
// thread while the list is not the active one; runBlock, runEndOfBlock and
// runMidi on the audio thread, which only reads the entries, takes no lock
// and never allocates.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "rack/component/time_info.h"

namespace VL::DSP {
class EffectBase;
}

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;

// The callbacks run on the audio thread and must not throw: the types say
// so, and the compiler refuses a callback that does not. `dsp` is the live
// copy of the component's DSP object (its own type, not the EffectBase
// part); `channels` the buffer slots of the entry's binding.
using ProcessCallback = void (*)(void* dsp, int32_t frames, float* const* channels) noexcept;
using RampCallback = void (*)(void* dsp) noexcept;
// Ends the life of a live copy when its list is cleared (the copy's
// destructor, without freeing memory).
using DspCopyDestructor = void (*)(void* dsp) noexcept;

// Frames of one internal block: every list buffer holds one.
constexpr int32_t kBufferFrames = 128;
constexpr size_t kBufferBytes = size_t(kBufferFrames) * sizeof(float);

// The buffer slots one component (its audio object, `owner`) declared
// under one port. With ownsBuffers the list hands every slot a buffer of
// its own; otherwise the component fills the slots itself from other
// bindings (the main pair and its own pair for a stereo amplifier).
struct BufferBinding {
  std::vector<float*> slotPointers;
  const ComponentAudioBase* owner = nullptr;
  bool ownsBuffers = true;
};

class BufferBindingMap {
 public:
  using Key = std::pair<const ComponentAudioBase*, uint32_t>;

  // The binding of (owner, port): a new one with `slotCount` null slots,
  // or the existing one unchanged (with the slot count it was declared
  // with).
  BufferBinding& insert(const ComponentAudioBase* owner, uint32_t port, size_t slotCount, bool ownsBuffers);
  // insert(owner, 0, slotCount, true), recorded under `id` (replacing an
  // earlier record of that id).
  BufferBinding& insertAt(int32_t id, const ComponentAudioBase* owner, size_t slotCount);
  // Null when there is no such binding.
  BufferBinding* find(const ComponentAudioBase* owner, uint32_t port);
  BufferBinding* findById(int32_t id);

  // The binding whose buffers carry the signal at the current point of the
  // chain (the audio rack's main pair while the list is built). Routing
  // components may install one of their own for the components after them.
  void setMainBinding(BufferBinding* binding) { main_ = binding; }
  bool hasMainBinding() const { return main_ != nullptr; }
  BufferBinding* mainBinding() const { return main_; }
  // The rack's side-chain input pair (null when the rack has none).
  void setSideChainBinding(BufferBinding* binding) { sideChain_ = binding; }
  BufferBinding* sideChainBinding() const { return sideChain_; }
  // The rack's mix pair, added to the signal by the output stage: what a
  // component wants heard beside the chain (a reference tone, a listened
  // side-chain). Null when the rack has none.
  void setMixBinding(BufferBinding* binding) { mix_ = binding; }
  BufferBinding* mixBinding() const { return mix_; }

  // The slots a component's callback gets, filled into `target` (a binding
  // the component declared without buffers): the main pair, then two slots
  // of each pair in `pairs` in turn, null for a pair that is missing or has
  // fewer than two slots. Answers `target`, or null with nothing written
  // when there is no target, no main pair or too few slots in the target.
  BufferBinding* fillFromMain(BufferBinding* target, std::initializer_list<const BufferBinding*> pairs) const;

  // Slots of all bindings.
  size_t slotCount() const;
  // Walks the bindings in key order and their slots in order, counting k
  // over all slots: a slot of a binding that owns buffers gets buffer k.
  void assignBuffers(float* const* buffers);
  void clear();
  const std::map<Key, BufferBinding>& bindings() const { return bindings_; }

 private:
  std::map<Key, BufferBinding> bindings_;
  std::map<int32_t, Key> byId_;
  BufferBinding* main_ = nullptr;
  BufferBinding* sideChain_ = nullptr;
  BufferBinding* mix_ = nullptr;
};

// One component in one of the three lists.
struct ProcessEntry {
  Component* component = nullptr;
  ComponentAudioBase* audio = nullptr;
  ProcessCallback processCallback = nullptr;
  RampCallback rampCallback = nullptr;
  // The live copy as the callbacks receive it, and the same object as an
  // effect (its run state).
  void* engineCopy = nullptr;
  VL::DSP::EffectBase* effect = nullptr;
  // The slots of the binding the component processes (stable for the
  // list's life; null when the component has no binding).
  float* const* bufferSlots = nullptr;
  size_t slotCount = 0;
  const ComponentAudioBase* owner = nullptr;
  bool ownsBuffers = false;
  // The copy's stand-in in the time-information hub (shared by the
  // component's entries in the three lists; null without one).
  TimeInfoRelay* timeInfo = nullptr;
};

class ProcessList {
 public:
  ProcessList() = default;
  // Ends the live copies' lives.
  ~ProcessList();
  ProcessList(const ProcessList&) = delete;
  ProcessList& operator=(const ProcessList&) = delete;

  // User-interface thread. Empties the list, then builds it from the
  // components in processing order (the audio objects of components
  // without one are passed over):
  //  1. every audio object declares its bindings (requestExtraBuffers);
  //  2. the block is sized and the buffers handed out; the map's main
  //     binding is `mainBinding`, its side-chain binding `sideChain`;
  //  3. per component: its process and ramp callbacks, its binding
  //     (buffers); entries go to the lists through addToProcessList and
  //     addToRampList, and to the MIDI list when the component receives
  //     MIDI. A component in none gets no copy. Otherwise the DSP object
  //     is copied into the block (snapshotDsp, under the component's
  //     guard), the copy becomes the live one (setLiveDsp) and its relay
  //     is registered for time information (registerLiveDsp);
  //  4. every taking-part component not yet in a processing list enters
  //     it (Component::enterProcessingList, then the audio object's
  //     enteredProcessingList).
  // May throw (allocation) before the lists hold anything.
  void build(const std::vector<Component*>& components, TimeInfoHub* hub, BufferBinding* mainBinding,
             BufferBinding* sideChain = nullptr, BufferBinding* mix = nullptr);
  // Empties the lists and the block (the copies end their lives).
  void clear();
  bool empty() const { return processEntries.empty() && rampEntries.empty() && midiEntries.empty(); }

  // Audio thread: every process entry with the frames (at most
  // kBufferFrames); every ramp entry whose copy runs; every MIDI entry.
  void runBlock(int32_t frames) noexcept;
  void runEndOfBlock() noexcept;
  void runMidi(uint32_t message) noexcept;

  // User-interface thread: the components of the three lists into a set,
  // and out of it.
  void collectComponents(std::set<Component*>& components) const;
  void removeComponents(std::set<Component*>& components) const;
  // Removes the relays of the live copies from the hub; afterwards no time
  // information reaches the copies any more.
  void detachEngines(TimeInfoHub& hub) const;

  // The block (tests and diagnostics).
  size_t memorySize() const { return memorySize_; }
  const uint8_t* memory() const { return memory_.get(); }
  float* buffer(size_t k) const {
    return k < bufferCount_ ? reinterpret_cast<float* const*>(memory_.get())[k] : nullptr;
  }
  size_t bufferCount() const { return bufferCount_; }

  // Taking-part components in processing order.
  std::vector<Component*> components;
  std::vector<ProcessEntry> processEntries;
  std::vector<ProcessEntry> rampEntries;
  std::vector<ProcessEntry> midiEntries;
  BufferBindingMap bindings;

 private:
  struct AlignedFree {
    void operator()(uint8_t* p) const noexcept;
  };
  struct Copy {
    void* place;
    DspCopyDestructor destroy;
  };

  std::unique_ptr<uint8_t[], AlignedFree> memory_;
  size_t memorySize_ = 0;
  size_t bufferCount_ = 0;
  std::vector<Copy> copies_;
  // One relay per member, made before the first copy.
  std::unique_ptr<TimeInfoRelay[]> relays_;
  size_t relayCount_ = 0;
};

}  // namespace VL::ORA::COMP
