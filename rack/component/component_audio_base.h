#pragma once

// The audio half of a rack component: it owns the component's parameters,
// stands between them and the component's DSP object (a VL::DSP::EffectBase;
// component_audio.h binds one type to it), hands that object to the audio
// rack's process lists, and carries the power switch "Pwr", the suspension
// and the component's modulation sources.
//
// Two DSP objects. The audio half embeds its own (dsp(), dspForEdit(): the
// edit copy). While the component is processed, the audio thread runs a
// private image copy of it inside the active process list (the live copy,
// liveDsp()); the list builder makes it (snapshotDsp) and, before the next
// build, copies it back (restoreDsp) under the callback guard. The two never
// share heap buffers: models are image-copyable (copied with their own copy
// operations, never with memcpy). A model that cannot be copied as an image
// is processed in place: its live object is the embedded one.
//
// Who touches which object:
//   - not processed: the editing side edits the embedded object under the
//     component's guard (audioDataForEdit); the audio thread's own writes
//     (host automation) enter the guard from its side;
//   - processed: only the audio thread runs and writes the live copy.
//     Parameter writes from other threads are handed off: the parameter is
//     marked and the audio thread applies its value to the live copy before
//     the component's next callback (applyHandOff); reads see the marked
//     value meanwhile. Other edits of a processed component's DSP object
//     from the editing side (power, preparation, state readers) hold the
//     guard for their duration, which keeps the audio thread out of the
//     component's callbacks (they are skipped for that block).
//   - while the audio rack rebuilds its lists, the components of the old
//     lists are paused: writes reaching them on the audio thread are handed
//     off too and applied to the new live copy after the swap, so none is
//     lost in the copy taken before the swap.
//
// Threads: the user-interface thread owns the object (creation,
// parameters, state, attach and detach, the list builder's calls); the
// audio thread runs the callbacks and the hand-off, and writes parameters
// (host automation, controllers) through the same routes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/base/effect_base.h"
#include "host/core/audio_worker.h"
#include "rack/component/component_registries.h"
#include "rack/component/parameter.h"
#include "rack/component/process_list.h"
#include "rack/database/database_owner.h"
#include "rack/tables/parameter_tables.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::DB {
class RackAccessLock;
}

namespace VL::DSP {
struct SpeakerLoadRecord;
}

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;
class ModulationSource;

using VL::ORA::LegacyParameterIds;

// A source a modulator offers ("Input Level", id "a"): its owner, name and
// id, and four target slots, each a parameter (null when free) with a
// target-enable switch. The record belongs to the modulator's audio half;
// its DSP object may point at it (a non-owning pointer keeps the object
// image-copyable) to publish the source's value, which is kept within
// -1..1 and read by the modulation database on any thread.
class ModulationSource {
 public:
  static constexpr int32_t kTargetCount = 4;

  Component* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }

  ParameterBase* target(int32_t index) const;
  // -1 when the parameter is not a target.
  int32_t indexOf(const ParameterBase* parameter) const;
  // -1 when all four slots are taken.
  int32_t firstFreeIndex() const;
  bool hasFreeTarget() const { return firstFreeIndex() >= 0; }
  // Only into a free slot; switches the slot's target on. True when stored.
  bool setTarget(ParameterBase* parameter, int32_t index);
  void removeTarget(const ParameterBase* parameter);
  bool targetEnabled(int32_t index) const;
  // False when the parameter is not a target.
  bool targetEnabledFor(const ParameterBase* parameter) const;
  // Only for an occupied slot.
  void setTargetEnabled(int32_t index, bool enabled);
  // Resets the modulation of every target (their offsets go to 0). The
  // editing side only, as the slots change under the modulation database's
  // edits; switching a component off resets through the database
  // (ModulationRegistry::resetSourceModulation), which any thread may.
  void resetTargetModulation();

  float value() const { return value_.load(std::memory_order_relaxed); }
  // Any thread (the modulator's callbacks): limited to -1..1; NaN gives 0.
  void setValue(float value) noexcept;

 protected:
  // For sources that no audio half offers (the rack's logical controller
  // events): their owner, name and id. User-interface thread, while the
  // source is not registered.
  void setIdentity(Component* owner, std::string name, std::string id) {
    owner_ = owner;
    name_ = std::move(name);
    id_ = std::move(id);
  }

 private:
  friend class ComponentAudioBase;
  Component* owner_ = nullptr;
  std::string name_;
  std::string id_;
  ParameterBase* targets_[kTargetCount] = {};
  bool enabled_[kTargetCount] = {};
  std::atomic<float> value_{0.0f};
};

// The creators of a component's parameters, used by its audio half's
// initialize: the parameter belongs to the audio half's component, gets
// the converter (kOwnsConverter when it owns it; a null converter gives one
// that only remembers the value), kStored from `stored` and the value text,
// is attached to the audio half's database and appended to its list.
// Components then set ranges, defaults and flags on the result.
Parameter<float>* createFloatParameter(ComponentAudioBase& audio, ValueAdaptor<float>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter);
Parameter<bool>* createBoolParameter(ComponentAudioBase& audio, ValueAdaptor<bool>* converter, const std::string& name,
                                     const std::string& id, ValueTextFunction valueText, bool stored,
                                     bool ownsConverter);
Parameter<int32_t>* createIntParameter(ComponentAudioBase& audio, ValueAdaptor<int32_t>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter);
// The rows of the component bindings: a stored knob (normalised 0..1,
// 0.5 as value and initial value) and a stored switch (false), each with
// the standard flags (automatable, modulatable, controllable, undoable); a
// switch also carries `binary` unless `binary` is false.
Parameter<float>* createKnobParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                      const char* id, ValueTextFunction valueText);
Parameter<bool>* createSwitchParameter(ComponentAudioBase& audio, ValueAdaptor<bool>& adaptor, const char* name,
                                       const char* id, ValueTextFunction valueText, bool binary = true);

class ComponentAudioBase : public VL::ORA::DB::DatabaseOwner {
 public:
  using EffectBase = VL::DSP::EffectBase;

  ComponentAudioBase();
  // Deletes the parameters.
  ~ComponentAudioBase() override;

  Component* owner() const { return owner_; }
  void setOwner(Component* owner) { owner_ = owner; }

  // --- Life -------------------------------------------------------------------

  // Automation flags from the owner (enable = not fixed, static = fixed),
  // then dspInitialized. The template initialises its DSP object after.
  virtual void initializeDsp();
  // The template releases its DSP object first; then not dspInitialized.
  virtual void releaseDsp();
  bool isDspInitialized() const { return dspInitialized_; }
  // Creates the parameters: the base creates "Pwr" when the owner has an
  // on/off switch; types call the base first, then create their own.
  virtual void initialize();
  // After initialize: modulators register their sources here.
  virtual void initializeMore() {}
  // Sets the defaults of a newly inserted component (an immediate set of
  // value and default, applied at once); empty in the base.
  virtual void configureParameters() {}
  // configureParameters (beforeParameterReset is its older name), then
  // every parameter but "Pwr" goes to its default.
  virtual void initializeParameters();
  virtual void beforeParameterReset() {}
  // The factory "INIT" preset of the type (bank "Factory"), else the
  // type's default preset, through the sound database.
  virtual void loadInitPreset();
  // Every parameter writes its value into the DSP object again (not for
  // the foot-controller manager 89000; the macros override it to nothing).
  virtual void reapplyParameters();
  // Prepares the DSP object an edit reaches for a rate and block size.
  virtual void prepare(float sampleRate, int32_t blockSize) {
    (void)sampleRate;
    (void)blockSize;
  }

  // --- Attaching ----------------------------------------------------------------

  // Before the owner is linked into a list.
  virtual void aboutToBeAdded() {}
  // After it was linked: modulation sources and host automation, the
  // list's modulation database told; then the DSP object is initialised,
  // prepared at the rack's rate and block size, the parameters reapplied,
  // and a component without on/off switch is switched on.
  virtual void attachToRack();
  // Before it is unlinked: its parameters stop being modulation targets,
  // its sources leave the list's modulation database, host automation is
  // withdrawn.
  virtual void detachFromRack();

  // --- Parameters -------------------------------------------------------------

  // Appends a parameter (the list order is the creation and save order)
  // and hands it the owning database.
  template <class P>
  P* addParameter(std::unique_ptr<P> parameter) {
    P* raw = parameter.get();
    parameters_.push_back(std::move(parameter));
    attachChild(*raw);
    return raw;
  }
  // The first parameter with exactly this id (or display name), or null.
  ParameterBase* findParameter(std::string_view id) const;
  ParameterBase* findParameterByName(std::string_view name) const;
  const std::vector<std::unique_ptr<ParameterBase>>& parameters() const { return parameters_; }
  // Gives every parameter the version code a·100000000 + b·1000000 +
  // c·10000 + d·100 + e.
  void setParameterVersion(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  // After a parameter's value or default was set (through the owner); most
  // audio halves leave it empty. Any thread that changes parameters.
  virtual void parameterValueChanged(ParameterBase& parameter) { (void)parameter; }
  // Ids that earlier versions saved for what one parameter holds today (a
  // set of switches replaced by a selector): a saved entry under a legacy
  // id that is on sets the target parameter to the entry's value. Null:
  // none. The table must outlive the audio half.
  void setLegacyParameterIds(const LegacyParameterIds* ids) { legacyIds_ = ids; }
  void databaseChanged() override;

  // --- Host automation and modulation -------------------------------------------

  bool automationEnabled() const { return enableAutomation_; }
  bool staticAutomation() const { return staticAutomation_; }
  // The panel's command: no-op when unchanged; registers (on) or
  // unregisters (off) with host automation, resets its value cache and
  // marks the document modified.
  void setAutomationEnabled(bool on);
  void setStaticAutomation(bool value, bool apply);
  // Only with automation enabled and the owner in the rack's own list or
  // the global effects' list.
  void registerHostAutomation();
  void unregisterHostAutomation();
  // Names the source and appends it (called from initializeMore); the
  // record must live as long as the audio half.
  void addModulationSource(ModulationSource& source, const std::string& name, const std::string& id);
  const std::vector<ModulationSource*>& modulationSources() const { return modulationSources_; }
  // Into (out of) the modulation database of the owner's list.
  void addModulationSources();
  void removeModulationSources();

  // --- State --------------------------------------------------------------------

  // "component-audio" under the component element: "version" 2,
  // "parameters" with one "parameter" per stored parameter, then its
  // attributes "num-parameters", "enable-automation", "static-automation".
  virtual void readXml(const VL::GP::XmlNode& componentElement);
  virtual void writeXml(VL::GP::XmlNode& componentElement) const;
  // Reads one "parameter" element into the parameter of its id (or, for a
  // legacy id, into its target); other ids are passed over.
  virtual void readParameterXml(const VL::GP::XmlNode& element);
  // The audio chunk block (tag 1): the parameter count, then per parameter
  // a block (tag 3, its id; tag 2: the id as UTF-16) followed by the
  // parameter's own blocks. An unknown id is skipped; false when a known
  // parameter's blocks are malformed, and then nothing has changed.
  // afterChunkRead runs after a successful read.
  virtual bool readChunk(VL::GP::Stream& stream);
  // Whether readChunk would read the audio chunk block at the stream's
  // position; nothing changes, the stream moves past the block. What a
  // type reads after the block never makes its read fail.
  bool checkChunk(VL::GP::Stream& stream) { return readChunkBlocks(stream, false); }
  // Throws ChunkBlockError when the stream fails.
  virtual void writeChunk(VL::GP::Stream& stream) const;
  virtual void afterChunkRead() {}
  // Tempo-synced bindings re-derive their synced times and rates from their
  // parameters: after a successful readChunk (after afterChunkRead) and
  // after every rebuild of the processing lists. Editing side; the base
  // does nothing.
  virtual void syncToTempo() {}

  // --- DSP objects ----------------------------------------------------------------

  // The embedded DSP object; null for an audio half without one.
  virtual EffectBase* dsp() { return nullptr; }
  virtual EffectBase* dspForEdit() { return dsp(); }
  // The object as its adaptors and callbacks take it (the DSP type's own
  // address, which the EffectBase part need not share).
  virtual void* dspAddress(EffectBase* effect) const { return effect; }
  // The reverse: the EffectBase part of an object at its own address.
  virtual EffectBase* effectAt(void* address) const { return static_cast<EffectBase*>(address); }
  // The live copy, null when the component is not processed.
  EffectBase* liveDsp() const { return liveDsp_.load(std::memory_order_acquire); }
  // The DSP object reads see: the live copy while processed, else the
  // embedded one. Only read-outs the DSP keeps as atomics may be read from
  // another thread than the audio thread.
  EffectBase* audioDataForRead();
  // The DSP object an edit must change, with what the edit needs kept in
  // the record until it goes:
  //   - not processed: the embedded object, under the guard (a hold off the
  //     audio thread, an entry on it);
  //   - processed, off the audio thread: the live copy under a hold;
  //   - processed, on the audio thread: the live copy under an entry.
  // Null when the audio thread cannot have it now (another thread holds the
  // component, or the rack is rebuilding its lists): the caller hands the
  // edit off instead.
  EffectBase* audioDataForEdit(VL::ORA::DB::RackAccessLock& lock);
  // False while the live DSP object is fading or active.
  bool isEditable();

  // --- Process lists -------------------------------------------------------------

  // Callbacks of the process lists (null: none).
  virtual ProcessCallback processCallback() const { return nullptr; }
  virtual RampCallback rampCallback() const { return nullptr; }
  // Append the entry to the list's process (ramp) entries. True.
  virtual bool addToProcessList(ProcessList& list, const ProcessEntry& entry);
  virtual bool addToRampList(ProcessList& list, const ProcessEntry& entry);
  // Audio thread: one MIDI message, with the live copy.
  virtual void receiveMidi(void* dsp, uint32_t message) noexcept {
    (void)dsp;
    (void)message;
  }
  // Declares the bindings the component needs beyond the main pair;
  // answers how many it declared (0 in the base).
  virtual int32_t requestExtraBuffers(BufferBindingMap& map) {
    (void)map;
    return 0;
  }
  // The binding whose slots the process callback receives (the main
  // binding in the base; null when there is none).
  virtual BufferBinding* buffers(BufferBindingMap& map) { return map.mainBinding(); }
  // Bytes a live copy takes in a list block (its size plus 64; 0 when the
  // object is processed in place).
  virtual size_t dspCopySize() const { return 0; }
  // Makes the live copy at `place` (64-byte aligned, dspCopySize bytes)
  // from the embedded object and answers its address as the callbacks
  // take it; an object processed in place answers its own address. The
  // builder holds the guard.
  virtual void* snapshotDsp(void* place) {
    (void)place;
    return nullptr;
  }
  // Copies the live copy back into the embedded object (the guard held).
  virtual void restoreDsp(const void* copy) { (void)copy; }
  // How a list ends the life of the live copy (null: nothing to end).
  virtual DspCopyDestructor dspCopyDestructor() const { return nullptr; }
  // The list's live copy: the object edits reach while processed (null:
  // not processed). `copy` is the address snapshotDsp answered.
  void setLiveDsp(void* copy);
  // Registers the live copy for the time information it asks for: its
  // relay (the list's) stands in the hub for it, and the list hands what
  // the relay kept to the copy inside the component's callbacks.
  virtual void registerLiveDsp(TimeInfoHub* hub, TimeInfoRelay& relay);
  // Processing ended for good: no live copy; the template also releases
  // its DSP object.
  virtual void clearLiveDsp();
  // The owner entered a processing list (called through the owner).
  virtual void enterProcessingList() {}
  // After the list that first holds the component is built.
  virtual void enteredProcessingList() {}

  // --- Hand-off --------------------------------------------------------------------

  // A parameter's write that could not reach the DSP object now: marked,
  // applied by the audio thread before the component's next callback (or
  // by the editing side when it copies the live copy back or the
  // component is not processed).
  void handOff(ParameterBase& parameter) noexcept;
  bool handOffPending() const { return handOffPending_.load(); }
  // Audio thread: marks the write, then, when the DSP object can be
  // reached now (the guard entered, the component not paused), applies
  // every marked write to it. Inside a HandOffBatch it only marks.
  void handOffFromAudioThread(ParameterBase& parameter) noexcept;
  // Audio thread: applies every marked write now when the DSP object can
  // be reached (as handOffFromAudioThread does after marking); otherwise
  // the marks wait as any hand-off's do.
  void applyMarkedHandOff() noexcept;
  // Audio thread: while one lives on the thread, handOffFromAudioThread
  // only marks; whoever opened it then calls applyMarkedHandOff once per
  // component it wrote, so a pass that writes several parameters of one
  // component enters that component once.
  class HandOffBatch {
   public:
    HandOffBatch() noexcept;
    ~HandOffBatch();
    HandOffBatch(const HandOffBatch&) = delete;
    HandOffBatch& operator=(const HandOffBatch&) = delete;
  };
  // Applies every marked write (and a power step that had to wait) to the
  // DSP object (`dsp` its own address, `effect` the same object). The
  // caller keeps the audio thread out (the guard) or is the audio thread
  // inside the guard.
  void applyHandOff(void* dsp, EffectBase* effect) noexcept;
  // The audio rack pauses the components of its old lists while it
  // rebuilds (from before the copy back until after the swap).
  void setHandOffPaused(bool paused) { handOffPaused_.store(paused); }
  bool handOffPaused() const { return handOffPaused_.load(); }
  // Editing side, the component not processed: applies what the audio
  // thread handed off to the embedded object under the guard.
  void settleHandOff();

  // --- Power ------------------------------------------------------------------------

  // The "Pwr" parameter's adaptor: applyPower for on, switchOff for off,
  // when the value changes (cached true at construction).
  class ComponentOnOffAdaptor : public ValueAdaptor<bool> {
   public:
    explicit ComponentOnOffAdaptor(ComponentAudioBase& audio) : audio_(audio) {}
    void valueChanged(void* dsp, const bool& value, bool apply) override;
    bool cachedValue(void* dsp, bool modulated) const override;

   private:
    ComponentAudioBase& audio_;
    std::atomic<bool> cached_{true};
  };

  // With fade: an active DSP object fades out. Not suspended: a running
  // object is deactivated and the targets of the modulation sources lose
  // their modulation; suspended: an active object stops without fade.
  virtual void switchOff(bool fade);
  // Starts the DSP object as "Pwr" and the suspension say (see the source).
  virtual void applyPower(bool fade);
  bool isSuspended() const { return suspended_.load(); }
  bool wasPreviouslySuspended() const { return previouslySuspended_.load(); }
  // The model half's suspend and resume: previouslySuspended := suspended,
  // suspended := the new value.
  void setSuspended(bool suspended);
  // "Pwr" exists and is on, or the owner has no on/off switch.
  bool powerParameterOn() const;
  ParameterBase* powerParameter() const { return power_; }

  // --- Pending updates and background work ---------------------------------------

  virtual bool hasPendingAudioUpdate() const { return false; }
  virtual void applyPendingUpdate(void* dsp) { (void)dsp; }
  virtual void pendingAudioUpdateDone() {}
  // One step of background work (worker thread, under the guard unless
  // backgroundStepBesideCallbacks); true while more work remains.
  virtual bool runBackgroundStep() { return false; }
  // True when the background step synchronises with this component's
  // callbacks itself and may run while the audio thread runs them (the
  // convolution models load a spare engine while the active one plays, and
  // wait for the audio thread to finish a crossfade). Otherwise the step
  // holds the callback guard, and the callbacks are skipped meanwhile.
  virtual bool backgroundStepBesideCallbacks() const { return false; }

  // Any query type of an audio half answers 0 in every class.
  virtual int32_t reservedQuery() const { return 0; }
  virtual bool isStereoSwitchable() const { return false; }
  // The audio half of an amplifier (ComponentAudioAmpBase): a cabinet that
  // follows it hands it its loudspeaker load.
  virtual bool isAmplifier() const { return false; }

  // The handshake with the audio thread: ranCallback, inCallback, holding,
  // waiterPresent and the wake event (host/core/audio_worker.h).
  VL::ORA::AUDIO::CallbackGuard guard;

 protected:
  // Sets the host-automation switch without the panel command's side effects
  // (registration, document modified): a type whose fixed component still
  // offers its parameters to the host, from its initializeDsp.
  void setAutomationFlag(bool on) { enableAutomation_ = on; }
  // The power steps on a given DSP object (the caller has it).
  void switchOffOn(EffectBase& effect, bool fade);
  void applyPowerOn(EffectBase& effect, bool fade);
  // A power step that could not reach the DSP object now, for applyHandOff.
  enum PowerStep : int32_t { kNoPowerStep = 0, kOffFade, kOff, kOnFade, kOn };
  void handOffPowerStep(PowerStep step) noexcept;
  // A type's own write that could not reach the DSP object now (kept by the
  // type lock-free): marked like a parameter's, applied through
  // applyTypeHandOff when the marked writes are applied.
  void markTypeHandOff() noexcept { handOffPending_.store(true); }
  // Applies the type's own handed-off writes to the DSP object (`dsp` its
  // own address); the same caller and thread rules as applyHandOff.
  virtual void applyTypeHandOff(void* dsp) noexcept { (void)dsp; }

 private:
  const LegacyParameterIds::Entry* legacyEntry(const std::string& id) const;
  // One pass over the audio chunk block: with apply the values are set,
  // without it the blocks are only checked.
  bool readChunkBlocks(VL::GP::Stream& stream, bool apply);
  void applyLegacyEntry(const LegacyParameterIds::Entry& entry);
  void markModified();
  HostAutomationRegistry* hostAutomation() const;
  ModulationRegistry* modulationDatabase() const;
  // The rack's modulation database, which reaches the databases of nested
  // lists too; any thread (the owner's list is not read).
  ModulationRegistry* rackModulation() const;

  ComponentOnOffAdaptor onOffAdaptor_{*this};
  Component* owner_ = nullptr;
  std::atomic<EffectBase*> liveDsp_{nullptr};
  std::atomic<void*> liveAddress_{nullptr};
  std::vector<std::unique_ptr<ParameterBase>> parameters_;
  std::vector<ModulationSource*> modulationSources_;
  const LegacyParameterIds* legacyIds_ = nullptr;
  ParameterBase* power_ = nullptr;
  bool dspInitialized_ = false;
  // Written by the editing side and, for the suspension of processed
  // components, by the audio thread.
  std::atomic<bool> suspended_{false};
  std::atomic<bool> previouslySuspended_{false};
  bool enableAutomation_ = false;
  bool staticAutomation_ = false;
  bool hostAutomationRegistered_ = false;
  std::atomic<bool> handOffPending_{false};
  std::atomic<bool> handOffPaused_{false};
  std::atomic<bool> settling_{false};
  std::atomic<int32_t> pendingPowerStep_{kNoPowerStep};
};

// The audio half of an amplifier: what a cabinet behind it hands over.
class ComponentAudioAmpBase : public ComponentAudioBase {
 public:
  bool isAmplifier() const override { return true; }
  // The loudspeaker load of the cabinet that follows (an index into the
  // speaker-load table and its record; the record is copied, null or an
  // index outside the table means no load). Editing side or audio thread;
  // it reaches the DSP object an edit reaches (audioDataForEdit), or
  // nothing when the audio thread cannot have it now.
  virtual void setSpeakerLoad(int32_t speakerIndex, const VL::DSP::SpeakerLoadRecord* record) {
    (void)speakerIndex;
    (void)record;
  }
};

}  // namespace VL::ORA::COMP
