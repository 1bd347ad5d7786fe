#pragma once

// The rack: the document's signal chain as an intrusive list of components
// (its fixed components and the user's effects and amplifiers), the slots of
// its fixed components, its selection, the counter that batches
// recompilation, its engine lock and, as a member, the audio rack that
// processes the chain. The audio rack never walks this list: compile() asks
// it to rebuild its process lists, which it swaps in at a block boundary.
//
// Every change of the chain is an undoable operation (insert, append, move,
// remove, delete; component_commands.h holds the commands): each opens one
// named undo transaction, runs under the rack access lock of kind 1 and
// brackets its work with a suppress batch, so the rack compiles once per
// operation, and once per undo and redo of it.
//
// Ownership: a component in a list belongs to the rack tree; a removed one
// to the command that removed it (which puts it back on undo); a deleted one
// to the components database's deletion ring, which destroys it only after
// the audio rack swapped to process lists built without it.
//
// Threads: list operations, compile, the commands, the queries and the
// selection run on the user-interface (or host) thread under the rack
// access locks the operations name. The fixed slots are also read by the
// audio thread (the input stage's forwarding), so they are atomics; the
// change mark is set from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rack/component/companion_host.h"
#include "rack/component/component_list.h"
#include "rack/component/component_registries.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/rack_lock.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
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

class ModulationClipboard;

// A depth-first walk over a component list and the lists of the container
// components in it. The walk visits current() and then calls next() until
// current() is null; the constructor does not advance.
class ComponentTreeIterator {
 public:
  enum Mode : int32_t {
    kEveryComponent = 0,
    // Containers are passed over (their insides are visited).
    kLeavesOnly = 1,
    // Every component, but the insides of "Global FX" are skipped.
    kSkipGlobalEffects = 2,
  };

  explicit ComponentTreeIterator(VL::ORA::COMP::Component* root, int32_t mode = kEveryComponent)
      : current_(root), mode_(mode) {}
  VL::ORA::COMP::Component* current() const { return current_; }
  void next();

 private:
  VL::ORA::COMP::Component* step(VL::ORA::COMP::Component* from);

  VL::ORA::COMP::Component* current_;
  int32_t mode_;
  std::deque<VL::ORA::COMP::Component*> stack_;
};

class Rack : public DatabaseOwner,
             public BlockingUndoSubscriber,
             public ComponentContainer,
             public VL::ORA::COMP::StereoInputFollowers,
             public VL::ORA::COMP::ContainerRack,
             public VL::ORA::COMP::ComponentPresetLoader,
             public VL::ORA::COMP::CompanionHost {
 public:
  // Fixed slots (0-based).
  enum FixedSlot : size_t {
    kTapeDeck1 = 0,
    kTapeDeck2 = 1,
    kTuner = 2,
    kStompdeck = 3,
    kStompdeck2 = 4,
    kStompdeck3 = 5,
    kMetronome = 6,
    kAudioIn = 7,
    kPresetVolume = 8,
    kSidechainInput = 9,
    kAmpAnalyser = 10,
    kXk = 11,
    kGlobalFx = 12,
    kMacros = 13,
    // Filled by the loop machine while the user has one in the rack.
    kLoopMachine = 14,
    // "Rack": the input and output stage.
    kRackHeader = 15,
    kFixedSlotCount = 16,
  };
  static constexpr uint32_t kLoopMachineType = 53000;
  static constexpr uint32_t kAmpAnalyserType = 66000;
  static constexpr uint32_t kXkType = 89000;
  static constexpr uint32_t kGlobalFxType = 99000;

  Rack();
  // Deletes what is still linked (shutdown normally left nothing).
  ~Rack() override;

  void databaseChanged() override;
  Database* subscriberDatabase() const override { return database_; }

  VL::ORA::AUDIO::Rack& audioRack() { return audioRack_; }
  const VL::ORA::AUDIO::Rack& audioRack() const { return audioRack_; }

  // A component of the type from the components database (null when no
  // descriptor has the id).
  std::unique_ptr<VL::ORA::COMP::Component> createComponent(uint32_t typeId) override;
  // A component's own companions (CompanionHost).
  void insertCompanion(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* after) override;
  void removeCompanion(VL::ORA::COMP::Component* component) override;

  // Creates and inserts the fixed components (each placed by its own rule),
  // compiles once, hands the header's audio half to the audio rack as its
  // input and output stage and leaves an empty undo history. Once.
  void addFixedComponents();
  bool fixedComponentsAdded() const { return fixedComponentsAdded_; }

  // --- Component operations (undoable; user-interface thread) ----------------------

  // Inserts the component next to the reference (before or after it); with
  // no reference and autoPosition, before the insertion point (the end of
  // the user chain); with neither, at the end. A component the rack never
  // configured is configured first (and, unless it is "XK", its parameters
  // go to their defaults and, when asked and no rack state is loading, its
  // default preset is loaded). The companions follow with withCompanions;
  // activate switches it on. A component already in the top-level list is
  // moved instead; one equal to its reference changes nothing. The rack
  // takes the component over (ownership as in the file comment).
  void insertComponent(VL::ORA::COMP::Component* component, bool activate, VL::ORA::COMP::Component* reference,
                       bool autoPosition, bool withCompanions, bool before, bool loadInitPreset);
  // "append <type>": insertComponent without reference, automatic place.
  void appendComponent(VL::ORA::COMP::Component* component, bool activate = true, bool withCompanions = true,
                       bool loadInitPreset = true);
  // The same for a component the caller owned; answers it (null for none).
  VL::ORA::COMP::Component* appendComponent(std::unique_ptr<VL::ORA::COMP::Component> component);
  // Each companion of the leader right behind the one before it.
  void insertCompanions(VL::ORA::COMP::Component* leader);
  // The components the component asks for behind it (an amplifier's
  // matched cabinet, when no cabinet follows it): each created through the
  // components database, configured, inserted after it (the next one after
  // the one before), given its defaults, set up by the component, switched
  // to stereo when the rack's input is stereo (but not for the amplifiers
  // kept in mono) and switched on. Inside the caller's transaction, so one
  // undo removes them with the component.
  void insertAutoInserts(VL::ORA::COMP::Component* component);
  // The named component preset of the bank loaded into the component as
  // one undoable step "Load Component Preset".
  bool loadComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                           const std::string& bankName) override;
  // The rack's first configuration of a component: its instance number
  // (the counter plus 100), the rack link, the audio half; recorded so
  // that a creation undone and then dropped frees the component.
  void configureComponent(VL::ORA::COMP::Component* component);
  // Moves a top-level component before (or after) the reference; a null
  // reference: before the insertion point.
  void moveComponent(VL::ORA::COMP::Component* component, VL::ORA::COMP::Component* reference, bool before);
  // Where a drop puts the moved components: in front of the reference,
  // behind it (behind its last companion), or at the end of the container
  // the reference is.
  enum class MovePlacement { kBefore, kAfter, kInto };
  // The rack view's drop of the selection onto a reference, as one undoable
  // step "Move Component". A fixed reference stands for the edge of the
  // user part it faces ("Metronome" behind, "Preset Volume" in front).
  // Within the rack's own list each selected component moves on its own
  // and the selection is made again; otherwise one container move command
  // carries them, after their real-time control references in the list
  // they leave were withdrawn (recorded). Nothing moves (false) without a
  // reference or a selection, onto a selected reference, or into a
  // reference that is no container; what the target list may not hold
  // stays where it is.
  bool moveSelectedComponents(VL::ORA::COMP::Component* reference, MovePlacement placement);
  // Removes the component and its companions (last first), after its
  // real-time control references were unregistered; deleteIt also deletes
  // them (queued for destruction when the history drops the step).
  void removeComponent(VL::ORA::COMP::Component* component, bool deleteIt);
  // Removes every selected group (deleted).
  void deleteSelectedComponents();
  // "Clear Rack": every user component removed and deleted, the preset
  // volume back to its defaults; one compile.
  void clearRack();
  // Removes and deletes every user component (the state readers, before
  // they rebuild the chain).
  void removeUserComponents();
  // The first fixed component that does not keep its place ahead of new
  // components (the closing components); null when there is none.
  VL::ORA::COMP::Component* findInsertionPoint(const VL::ORA::COMP::Component* component) const;
  // After a load: a loop machine in the top-level list moves next to its
  // placement (mode 2, and 0 which becomes 2: before "Preset Volume"; mode
  // 1: after "Metronome").
  void placeLoopMachine();
  // The loop machine's own code names itself here (null: none).
  void setLoopMachine(VL::ORA::COMP::Component* component) { fixedSlots_[kLoopMachine].store(component); }
  // The rack header's input channels changed: every stereo-switchable user
  // component (but the amplifiers kept in mono) follows the stereo input,
  // as one undo step "Update Stereo Parameters".
  void updateStereoParameters() override;
  // The modulation database of the rack's own list (the real-time control
  // database's); null before the document has one.
  VL::ORA::COMP::ModulationRegistry* modulationDatabase() const override;
  // While "Tavex Components Default To Mono" is on: the amplifier types it
  // keeps in mono.
  static bool isDefaultMonoAmplifier(const Database& database, uint32_t typeId);
  // Whether the rack's stereo input makes a new component of the type
  // stereo: while the input is stereo, but for the amplifiers kept in mono.
  bool takesStereoInput(uint32_t typeId) const;

  // --- Compilation ---------------------------------------------------------------------

  // Rebuilds the processing order: places the amplifier analyser, asks the
  // audio rack to rebuild and swap its process lists, numbers the
  // splitters, marks the document modified and, with `signal`, the change.
  // Nothing while compilation is suppressed.
  void compile(bool signal = true);
  // The undoable bracket: a SurpressCompilation command (begin or end)
  // executed with lock kind 0.
  void suppressCompilation(bool begin);
  // The end command as a scope-exit action.
  void rebuildAfterSuppress() { suppressCompilation(false); }
  // The counter raised and lowered directly (no undo step); the end at 0
  // compiles.
  void beginSuppressCompilation() { ++suppressCount_; }
  void endSuppressCompilation();
  int32_t suppressCount() const { return suppressCount_; }
  // The counter step of the command (user-interface thread).
  void stepSuppressCount(int32_t delta);

  // Prepares every component for the rate and block size, then the audio
  // rack.
  void setSampleRate(float rate, int32_t blockSize);

  // Fills the access record for the kind (see rack_lock.h). Off the audio
  // thread it waits for every lock and answers true; on the audio thread it
  // only tries and answers whether the record got everything.
  bool lock(RackAccessLock& record, int32_t kind);
  RackLock& engineLock() { return engineLock_; }

  // Stops the audio rack's background work, then unlinks every component
  // and hands it to the deletion ring (destroyed at the next swap).
  void shutdown();

  // Wakes the audio rack's background worker (any thread).
  void setEventSignal() noexcept { audioRack_.wakeWorker(); }

  // --- Queries (the caller holds the access it needs) -------------------------------------

  // The components of the top-level list, in order.
  std::vector<VL::ORA::COMP::Component*> components() const;
  // The components of the global-effects container, depth first (none
  // while the rack has no such container).
  std::vector<VL::ORA::COMP::Component*> globalEffectsComponents() const;
  // What the main process list runs: every component depth first, the
  // containers' children at their containers' places, the global-effects
  // container's children left out (they form the second list).
  std::vector<VL::ORA::COMP::Component*> processedComponents() const;
  // Any thread.
  VL::ORA::COMP::Component* fixedComponent(size_t slot) const {
    return slot < fixedSlots_.size() ? fixedSlots_[slot].load(std::memory_order_acquire) : nullptr;
  }
  VL::ORA::COMP::InOutProcessorComp* headerComponent() const;
  VL::ORA::COMP::Metronom* metronome() const;
  // "Metronome" and "Preset Volume" (either may be null).
  std::pair<VL::ORA::COMP::Component*, VL::ORA::COMP::Component*> componentPair() const {
    return {fixedComponent(kMetronome), fixedComponent(kPresetVolume)};
  }
  // The index-th top-level component counting from 0 (userOnly: fixed
  // components are neither counted nor answered), or null.
  VL::ORA::COMP::Component* componentAt(int32_t index, bool userOnly) const;
  // Its position counted the same way; 0 when it is not in the list.
  int32_t indexOf(const VL::ORA::COMP::Component* component, bool userOnly) const;
  int32_t userComponentCount() const;
  int32_t loopMachineCount() const;
  // From the index-th top-level component, the first of the type towards
  // the first (backward) or the last (forward), the start included; null
  // when the index is past the end or none is found.
  VL::ORA::COMP::Component* findTypeBackward(int32_t index, uint32_t typeId) const;
  VL::ORA::COMP::Component* findTypeForward(int32_t index, uint32_t typeId) const;
  // Depth first over all components: the n-th of the type, from 1.
  VL::ORA::COMP::Component* findNthOfType(uint32_t typeId, int32_t n) const;
  // Depth first: the first component with the identifier.
  VL::ORA::COMP::Component* findById(const std::array<uint8_t, 16>& uuid) const;
  // The identifiers of every component, depth first (containers' children too).
  std::set<std::array<uint8_t, 16>> componentIds() const;
  // The next (previous) component in its list; with activeOnly the next one
  // whose DSP runs. Null at the end.
  VL::ORA::COMP::Component* followingComponent(const VL::ORA::COMP::Component* component, bool activeOnly) const;
  VL::ORA::COMP::Component* precedingComponent(const VL::ORA::COMP::Component* component, bool activeOnly) const;

  // --- Selection ---------------------------------------------------------------------------

  // A click on the component with the modifier keys (ctrl toggles, shift
  // extends); acts on the component's group leader; fixed components other
  // than the loop machine are not selected.
  void select(VL::ORA::COMP::Component* component, bool ctrl, bool shift);
  bool isSelected(const VL::ORA::COMP::Component* component) const;
  // The component and the components after it up to its last companion.
  void selectGroup(VL::ORA::COMP::Component* component);
  void deselect(VL::ORA::COMP::Component* component);
  void setSelected(VL::ORA::COMP::Component* component, bool selected, bool exclusive);
  void clearSelection();
  // Every user group; answers what markChanged answered.
  bool selectAll();
  // Looks every entry up again by its uuid (undo and loading may have
  // replaced objects): entries not found are dropped, the others extended
  // to their whole group.
  void revalidateSelection();
  // The selected components that stand in the rack, in selection order.
  std::vector<VL::ORA::COMP::Component*> selection() const;
  VL::ORA::COMP::Component* selectionAnchor() const { return selectionAnchor_; }
  // A component left the rack tree: its entry keeps only its identifier
  // (revalidateSelection may find a component of that identifier again),
  // so no entry ever points at a component that may be destroyed.
  void forgetSelected(const VL::ORA::COMP::Component* component);

  // --- Component presets from the browser (rack_presets.cpp) ----------------------------

  // The user loads a component preset of the type onto the rack, as one
  // step "Insert Component": into the selected component of that type (an
  // empty preset name: its initial preset), or a new component of the type
  // in place of the selected one (or of a run of selected components), or,
  // with nothing selected, at the end of the user chain. A second loop
  // machine is never made; "Global FX" takes the preset into the rack's
  // own. The component then follows the rack's stereo input (unless it is
  // an amplifier kept in mono). Answers the component that took the preset
  // (null when nothing was done).
  VL::ORA::COMP::Component* loadComponentPresetFromBrowser(uint32_t typeId, const std::string& presetName,
                                                           const std::string& bankName);

  // --- Clipboard (rack_clipboard.cpp) --------------------------------------------------

  // "Copy Components": the selection's payload (see writeClipboard), put on
  // the system clipboard (when there is one) and answered.
  std::vector<uint8_t> copyComponents();
  // "Cut Components": the payload with the copied modulation connections
  // removed, put on the clipboard, then the selection deleted; one step.
  std::vector<uint8_t> cutComponents();
  // "Paste Components" from the system clipboard; false when it holds no
  // rack components.
  bool pasteComponents();
  // The payload of the selection in rack order: an XML block
  // ("clipboard-connections" with the connections of the copied
  // components), then a chunk block (tag 1) with the count and one block
  // per component (type id, uuid block, then its chunk for a copy: a
  // container's carries its children behind its own). With cut, the
  // copied connections are removed as undo commands. Throws
  // ChunkBlockError when the stream fails.
  void writeClipboard(VL::GP::Stream& stream, bool cut);
  // Pastes a payload (untrusted bytes) before the current component (the
  // group leader of the last one clicked; the automatic place when there is
  // none or it is fixed), inside "Paste Components": each component block
  // of a registered type becomes a new component with its own uuid that
  // reads the stored state; other blocks are skipped. The connections are
  // re-created with the copies' identifiers in place of the copied ones.
  // Answers the number of components pasted; 0, with nothing changed, when
  // the XML block or the component list is missing or unreadable.
  int32_t pastePayload(const std::vector<uint8_t>& payload);
  // The modulation side of the clipboard (null: no connections are copied
  // or re-created).
  void setModulationClipboard(ModulationClipboard* clipboard) { modulationClipboard_ = clipboard; }
  ModulationClipboard* modulationClipboard() const { return modulationClipboard_; }

  // --- Change notification --------------------------------------------------------------

  // Atomically sets the change mark; answers its previous value.
  bool markChanged() { return changed_.exchange(true); }
  // With the mark set and a callback installed: the callback, then the mark
  // cleared. Answers the mark's value.
  bool deliverChange();
  void setChangeCallback(std::function<void()> callback) { changeCallback_ = std::move(callback); }
  bool loading() const { return loading_; }

  // --- State --------------------------------------------------------------------------------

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
  // The in-place loads of a rack state whose user chain has the same types
  // in the same order: every user component records a ComponentSnapshot
  // (so the load can be undone) and reads its state; false, with nothing
  // changed, on any count or type mismatch (the loader then rebuilds).
  // stereoInput: stereo-switchable components (but the amplifiers kept in
  // mono) are switched to stereo. The chunk form reads `count` blocks of a
  // type id and the component's audio chunk, then (version above 1) passes
  // one block per fixed component; a block that cannot be read also
  // answers false before anything changed.
  bool applyComponentStatesXml(const std::vector<VL::GP::XmlNode>& elements, bool stereoInput);
  bool applyComponentStatesChunk(VL::GP::Stream& stream, uint32_t count, uint32_t version);
  // One user component's block of the chunk form: its type id, and its
  // audio chunk read into a new component of that type (null for a type
  // this product does not make; a fixed type's audio chunk is not read).
  // False when the block or the audio chunk is damaged; the stream is at
  // the block's end. May throw ChunkBlockError.
  bool readComponentChunkBlock(VL::GP::Stream& stream, int32_t& typeId,
                               std::unique_ptr<VL::ORA::COMP::Component>& component);
  // The loop of clearRack and removeUserComponents: every user component
  // removed and deleted; a component that cannot go is stepped over.
  void removeEveryUserComponent();

  // The macros' user interface should refresh (set after a load and when
  // such a step is undone or redone; only while the rack has its macros
  // component). The user interface takes the mark.
  void markMacrosForRefresh();
  bool takeMacrosRefresh() { return macrosRefresh_.exchange(false); }

  // --- The container components' services (user-interface thread) ---------------------

  VL::PM::UndoSubscriber& containerUndoSubscriber() override { return *this; }
  bool executeContainerCommand(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind) override;
  void lockForContainer(RackAccessLock& record, int32_t kind) override { lock(record, kind); }
  void suppressContainerCompilation(bool begin) override { suppressCompilation(begin); }
  void beginContainerBatch() override { beginSuppressCompilation(); }
  void endContainerBatch() override { endSuppressCompilation(); }
  std::unique_ptr<VL::ORA::COMP::Component> createContainerComponent(uint32_t typeId) override {
    return createComponent(typeId);
  }
  std::string containerTypeName(uint32_t typeId) const override;
  int32_t nextInstanceSerial() override { return nextInstanceNumber_ += 100; }
  void rememberContainerComponent(VL::ORA::COMP::Component* component) override;
  void deleteContainerComponent(VL::ORA::COMP::Component* component, bool withUndo,
                                VL::ORA::COMP::ModulationRegistry* modulation) override;
  void unregisterContainerComponent(VL::ORA::COMP::Component& component,
                                    VL::ORA::COMP::ModulationRegistry* modulation) override;
  void detachContainerComponent(VL::ORA::COMP::Component& component) override;
  void removeListConnections(ComponentContainer& list, VL::ORA::COMP::Component& component) override;
  // The container's own modulation database, attached to this rack's
  // document and registered as a child of the rack's database while the
  // container stands in the rack (null without a real-time control
  // database, or for a list that is no container).
  std::unique_ptr<VL::ORA::COMP::ContainerModulation> createContainerModulation(
      VL::ORA::COMP::ComponentList& list) override;
  bool containerTakesStereo(uint32_t typeId) const override { return takesStereoInput(typeId); }
  VL::ORA::COMP::Component* rackLoopMachine() const override { return fixedComponent(kLoopMachine); }
  void containerContentModified() override;
  void forgetContainerComponent(VL::ORA::COMP::Component* component) override { forgetSelected(component); }

 private:
  // The whole elements of the fixed components that read theirs (host
  // restores).
  void readCompleteFixedComponents(const VL::GP::XmlNode& fixComponents);
  // One "fix-component" of a state: its preset part (or, for the
  // stompdeck and the macros, its element) read by the fixed component of
  // its id.
  void readFixedComponentPart(const VL::GP::XmlNode& fixComponent);
  // The list holding the component (the rack's own when it has none).
  ComponentContainer* containerOf(const VL::ORA::COMP::Component* component);
  std::string typeNameOf(const VL::ORA::COMP::Component* component) const;
  // The leader of the component's group.
  static VL::ORA::COMP::Component* leaderOf(VL::ORA::COMP::Component* component);
  // The group's last member in its list (the last companion, or itself).
  static VL::ORA::COMP::Component* lastOfGroup(VL::ORA::COMP::Component* component);
  void emptySelection();

  std::array<std::atomic<VL::ORA::COMP::Component*>, kFixedSlotCount> fixedSlots_{};
  bool fixedComponentsAdded_ = false;
  std::atomic<bool> changed_{false};
  std::atomic<bool> macrosRefresh_{false};
  int32_t suppressCount_ = 0;
  // The instance numbers: each component the rack configures gets the
  // counter plus 100 (100, 200, ...).
  int32_t nextInstanceNumber_ = 0;
  bool loading_ = false;
  struct SelectionEntry {
    VL::ORA::COMP::Component* component;  // null while it is out of the tree
    std::array<uint8_t, 16> uuid;
  };
  void addSelected(VL::ORA::COMP::Component* component);
  std::vector<SelectionEntry> selection_;
  VL::ORA::COMP::Component* selectionAnchor_ = nullptr;
  RackLock engineLock_;
  ModulationClipboard* modulationClipboard_ = nullptr;
  std::function<void()> changeCallback_;
  // Declared last: destroyed first, so its worker stops and its lists are
  // gone before the components go.
  VL::ORA::AUDIO::Rack audioRack_;
};

// Brackets a batch of rack edits with the undoable suppress commands: the
// begin command now, the end command when the scope ends (also when the
// batch throws), so the batch compiles once.
class SurpressCompilationScope {
 public:
  explicit SurpressCompilationScope(Rack& rack) : rack_(rack) { rack_.suppressCompilation(true); }
  ~SurpressCompilationScope() {
    try {
      rack_.rebuildAfterSuppress();
    } catch (...) {
      // The counter was lowered before the compile that failed.
    }
  }
  SurpressCompilationScope(const SurpressCompilationScope&) = delete;
  SurpressCompilationScope& operator=(const SurpressCompilationScope&) = delete;

 private:
  Rack& rack_;
};

}  // namespace VL::ORA::DB
