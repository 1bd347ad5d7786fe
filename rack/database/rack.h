#pragma once

// The rack: the document's signal chain as an intrusive list of components,
// the slots of its fixed components, the counters that batch
// recompilation, its engine lock and, as a member, the audio rack that
// processes the chain. The audio rack never walks this list: compile()
// asks it to rebuild its process lists, which it swaps in at a block
// boundary.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rack/component/component_list.h"
#include "rack/component/rack_lock.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {
class Component;
class InOutProcessorComp;
class Metronom;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

// The intrusive list; it does not own its components. With `notify`,
// linking calls the component's aboutToBeAdded before and attachToRack
// after (the component is first given this list), unlinking calls
// detachFromRack before and removedFromContainer after.
class ComponentContainer : public VL::ORA::COMP::ComponentList {
 public:
  ~ComponentContainer() override = default;
  void append(VL::ORA::COMP::Component* component, bool notify = true);
  void remove(VL::ORA::COMP::Component* component, bool notify = true);
  // Before (after = false) or after the reference.
  void insert(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool after, bool notify = true);
  void clearList();
  int32_t componentCount() const;
  VL::ORA::COMP::Component* first() const { return first_; }
  VL::ORA::COMP::Component* last() const { return last_; }
  virtual void changed() {}

  // The rack's own list: no owning component.
  VL::ORA::COMP::Component* listOwner() const override { return nullptr; }
  bool isSubContainer() const override { return false; }

 protected:
  void link(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool after);
  VL::ORA::COMP::Component* first_ = nullptr;
  VL::ORA::COMP::Component* last_ = nullptr;
};

class Rack : public DatabaseOwner, public ComponentContainer {
 public:
  // Fixed slots (0-based here): 0 "TapeDeck 1" ... 6 "Metronome",
  // 15 "Rack" (the input/output header).
  enum FixedSlot : size_t {
    kTapeDeck1 = 0,
    kTapeDeck2 = 1,
    kTuner = 2,
    kMetronome = 6,
    kAudioIn = 7,
    kPresetVolume = 8,
    kGlobalFx = 12,
    kMacros = 13,
    kLoopMachine = 14,
    kRackHeader = 15,
    kFixedSlotCount = 16,
  };

  Rack();
  ~Rack() override;

  void databaseChanged() override;

  VL::ORA::AUDIO::Rack& audioRack() { return audioRack_; }
  const VL::ORA::AUDIO::Rack& audioRack() const { return audioRack_; }

  // Creates and inserts the fixed components the components database
  // knows, compiles once and hands the header's audio object to the audio
  // rack as its input and output stage.
  void addFixedComponents();
  bool fixedComponentsAdded() const { return fixedComponentsAdded_; }

  // Takes ownership of a user component and appends it to the chain (the
  // caller compiles).
  VL::ORA::COMP::Component* appendComponent(std::unique_ptr<VL::ORA::COMP::Component> component);
  // Unlinks and keeps the component alive until shutdown (the audio rack
  // may still refer to it until its next swap).
  void removeComponent(VL::ORA::COMP::Component* component);
  // Removes every user component.
  void removeUserComponents();

  // Rebuilds the processing order: the audio rack rebuilds its process
  // lists and swaps them in. Nothing while compilation is suppressed.
  void compile(bool signal = true);
  void beginSuppressCompilation() { ++suppressCount_; }
  void endSuppressCompilation();
  int32_t suppressCount() const { return suppressCount_; }

  // Prepares every component for the rate and block size, then the audio
  // rack.
  void setSampleRate(float rate, int32_t blockSize);

  // Fills the access record for the kind (see rack_lock.h). Off the audio
  // thread it waits for every lock and answers true; on the audio thread it
  // only tries and answers whether the record got everything.
  bool lock(RackAccessLock& record, int32_t kind);
  RackLock& engineLock() { return engineLock_; }

  // Stops the audio rack's background work, then deletes every component.
  void shutdown();

  // Wakes the audio rack's background worker (any thread).
  void setEventSignal() noexcept { audioRack_.wakeWorker(); }

  // The components of the top-level list, in order.
  std::vector<VL::ORA::COMP::Component*> components() const;
  // The components of the global-effects container (none yet).
  std::vector<VL::ORA::COMP::Component*> globalEffectsComponents() const { return {}; }
  VL::ORA::COMP::Component* fixedComponent(size_t slot) const {
    return slot < fixedSlots_.size() ? fixedSlots_[slot] : nullptr;
  }
  VL::ORA::COMP::InOutProcessorComp* headerComponent() const;
  VL::ORA::COMP::Metronom* metronome() const;
  int32_t userComponentCount() const;

  bool markChanged() { return changed_.exchange(true); }
  bool deliverChange();
  void setChangeCallback(std::function<void()> callback) { changeCallback_ = std::move(callback); }
  bool loading() const { return loading_; }

  // "aq-rack": the fixed components (complete element and preset part),
  // then the user components.
  void writeXml(VL::GP::XmlNode& root) const;
  // Reads the user chain (rebuilt when it differs from the present one) and,
  // with `complete`, the complete fixed components.
  void readXml(const VL::GP::XmlNode& root, bool complete);
  // The rack section of the binary state of older documents: a section
  // whose state is negative loads nothing; otherwise the user chain is
  // rebuilt from the component blocks (each a type id and the component's
  // own chunk; fixed types are dropped) and the fixed components' blocks
  // are passed over. Every component is made and read before the chain
  // changes, so a section that cannot be read leaves the rack as it was
  // (false).
  bool readChunk(VL::GP::Stream& stream);

  // The macros' user interface should refresh (set after a load and when
  // such a step is undone or redone; only while the rack has its macros
  // component). The user interface takes the mark.
  void markMacrosForRefresh();
  bool takeMacrosRefresh() { return macrosRefresh_.exchange(false); }

 private:
  void readCompleteFixedComponents(const VL::GP::XmlNode& fixComponents);
  VL::ORA::COMP::Component* adopt(std::unique_ptr<VL::ORA::COMP::Component> component);

  std::array<VL::ORA::COMP::Component*, kFixedSlotCount> fixedSlots_{};
  bool fixedComponentsAdded_ = false;
  std::atomic<bool> changed_{false};
  std::atomic<bool> macrosRefresh_{false};
  int32_t suppressCount_ = 0;
  // The instance serials: each configured component gets the counter plus
  // 100 (100, 200, ...).
  int32_t serialCounter_ = 0;
  bool loading_ = false;
  std::vector<std::unique_ptr<VL::ORA::COMP::Component>> owned_;
  RackLock engineLock_;
  std::function<void()> changeCallback_;
  // Declared last: destroyed first, so its worker stops before the
  // components go.
  VL::ORA::AUDIO::Rack audioRack_;
};

}  // namespace VL::ORA::DB
