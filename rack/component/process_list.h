#pragma once

// Process lists of the audio rack: the components of a chain in processing
// order, flattened into three lists of callback entries that the audio
// thread runs without walking the component tree:
//   process entries       callback(user data, frames, entry area), for every
//                         section of an internal block;
//   end-of-block entries  callback(user data), once per internal block;
//   MIDI entries          the audio object's MIDI operation (user data,
//                         message word).
// Every entry runs under the callback guard of its component's audio object.
//
// A list is built completely on the user-interface thread before the audio
// thread sees it; the audio thread only reads the entries. Nothing here
// allocates on the audio thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "rack/component/time_info.h"

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;

// Two channel buffers of the rack (one internal block each).
struct StereoPair {
  float* left = nullptr;
  float* right = nullptr;
};

// The rack's buffer pairs handed to the components of a process list.
struct RackBuffers {
  StereoPair mainInput;       // the chain's signal (in place)
  StereoPair sideChainInput;  // the host's side-chain input
  StereoPair output;          // the mix pair, added to the signal at the end
};

// Buffer slots of one process entry, in this order: main left, main right,
// side-chain left, side-chain right, mix left, mix right.
constexpr size_t kEntrySlots = 6;
using EntryArea = std::array<float*, kEntrySlots>;

// The callbacks run on the audio thread and must not throw: the types say
// so, and the compiler refuses a callback that does not.
using ProcessCallback = void (*)(void* userData, int32_t frames, EntryArea& area) noexcept;
using EndOfBlockCallback = void (*)(void* userData) noexcept;

struct ProcessEntry {
  Component* component = nullptr;
  ComponentAudioBase* audio = nullptr;
  ProcessCallback process = nullptr;
  EndOfBlockCallback endOfBlock = nullptr;
  void* userData = nullptr;
  EntryArea area{};
};

class ProcessList {
 public:
  ProcessList() = default;
  ProcessList(const ProcessList&) = delete;
  ProcessList& operator=(const ProcessList&) = delete;

  // Empties the list (user-interface thread).
  void clear();
  bool empty() const { return processEntries.empty() && endOfBlockEntries.empty() && midiEntries.empty(); }

  // Audio thread. Each entry runs under its component's callback guard and
  // is skipped for this call while another thread holds the component.
  void runProcess(int32_t frames) noexcept;
  // Entries whose component is inactive are skipped.
  void runEndOfBlock() noexcept;
  void runMidi(uint32_t message) noexcept;

  // User-interface thread: the components of the three lists into a set,
  // and out of it.
  void collectComponents(std::set<Component*>& components) const;
  void removeComponents(std::set<Component*>& components) const;
  // Removes the time-info listeners of the list's components from the hub;
  // afterwards the audio thread no longer calls them.
  void detachTimeInfo(TimeInfoHub& hub) const;

  // Components in processing order.
  std::vector<Component*> components;
  std::vector<ProcessEntry> processEntries;
  std::vector<ProcessEntry> endOfBlockEntries;
  std::vector<ProcessEntry> midiEntries;
};

// Fills the list from the components in processing order: each component
// with an audio object contributes a process entry (when it has a process
// function), an end-of-block entry (when it has one) and a MIDI entry (when
// it receives MIDI), with the rack's buffers as the entry area; its time-info
// listener, when it has one, is registered with the hub in the lists its
// needs name. Components without any entry are left out.
void buildProcessList(ProcessList& list, const std::vector<Component*>& components, const RackBuffers& buffers,
                      TimeInfoHub* hub);

}  // namespace VL::ORA::COMP
