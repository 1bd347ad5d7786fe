#pragma once

// The audio half of a rack component: its parameters, its DSP data, the
// callbacks the audio rack's process lists run, and the callback guard that
// keeps the audio thread out of those callbacks while another thread
// changes the DSP data.
//
// Threads: the user-interface thread owns the object; the audio thread only
// runs the callbacks (through the process lists, under the guard) and reads
// the atomic active flag. Every change of the DSP data from outside the
// audio thread goes through editDsp(), which holds the guard.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/audio_worker.h"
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
class TimeInfoListener;
}

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;

using VL::ORA::LegacyParameterIds;

// The creators of a component's parameters, used by its audio object's
// initialize: the parameter belongs to the audio object's component, gets
// the converter (kOwnsConverter when it owns it; a null converter gives one
// that only remembers the value), kStored from `stored` and the value text,
// is attached to the audio object's database and appended to its list.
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

class ComponentAudioBase : public VL::ORA::DB::DatabaseOwner {
 public:
  ComponentAudioBase() = default;
  ~ComponentAudioBase() override;

  Component* owner() const { return owner_; }
  void setOwner(Component* owner) { owner_ = owner; }
  // Creates the parameters; called once by the owner after it set itself
  // as owner.
  virtual void initialize() {}

  // --- Parameters -----------------------------------------------------------

  // Appends a parameter (the list order is the save order) and hands it the
  // owning database.
  template <class P>
  P* addParameter(std::unique_ptr<P> parameter) {
    P* raw = parameter.get();
    parameters_.push_back(std::move(parameter));
    attachChild(*raw);
    return raw;
  }
  // The first parameter with exactly this id, or null.
  ParameterBase* findParameter(std::string_view id) const;
  const std::vector<std::unique_ptr<ParameterBase>>& parameters() const { return parameters_; }
  // Gives every parameter the version code a·100000000 + b·1000000 +
  // c·10000 + d·100 + e.
  void setParameterVersion(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
  // After a parameter's value changed (through the component); most audio
  // objects leave it empty. Any thread that changes parameters.
  virtual void parameterValueSet(ParameterBase& parameter) { (void)parameter; }
  // Ids that earlier versions saved for what one parameter holds today (a
  // set of switches replaced by a selector): a saved entry under a legacy
  // id that is on sets the target parameter to the entry's value. Null:
  // none. The table must outlive the audio object.
  void setLegacyParameterIds(const LegacyParameterIds* ids) { legacyIds_ = ids; }
  void databaseChanged() override;

  // --- State ----------------------------------------------------------------

  // Reads the parameters from the "component-audio" child of the component
  // element.
  virtual void readXml(const VL::GP::XmlNode& componentElement);
  // Appends "component-audio" (version 2) with the stored parameters.
  virtual void writeXml(VL::GP::XmlNode& componentElement) const;
  // The audio chunk block: the parameter count, then per parameter a block
  // with its id followed by the parameter's own blocks. False when a
  // parameter's blocks are malformed.
  virtual bool readChunk(VL::GP::Stream& stream);
  // Throws ChunkBlockError when the stream fails.
  virtual void writeChunk(VL::GP::Stream& stream) const;
  // Reads one "parameter" element into the parameter of its id (or, for
  // a legacy id, into its target).
  void readParameterXml(const VL::GP::XmlNode& element);

  // --- DSP data ---------------------------------------------------------------

  // The DSP data the callbacks receive as user data (null: none).
  virtual void* dspData() { return nullptr; }
  // The DSP data an edit must change; kind 2 of the rack access lock (no
  // lock) is recorded. Change it through editDsp().
  void* audioDataForEdit(VL::ORA::DB::RackAccessLock& lock);
  // Runs the edit on the DSP data while the audio thread is kept out of
  // this component's callbacks.
  void editDsp(const std::function<void(void*)>& edit);
  // Whether state reads are written into the edit copy under the guard
  // (true) or straight into the DSP data (the component is not processed).
  bool stateReadsIntoEditCopy() const;

  // Prepares the DSP data for a rate and an internal block size.
  virtual void prepare(float sampleRate, int32_t blockSize) {
    (void)sampleRate;
    (void)blockSize;
  }

  // Callbacks of the process lists (null: none).
  virtual ProcessCallback processFunction() const { return nullptr; }
  virtual EndOfBlockCallback endOfBlockFunction() const { return nullptr; }
  // Audio thread: one MIDI message for this component.
  virtual void receiveMidi(void* userData, uint32_t message) noexcept {
    (void)userData;
    (void)message;
  }
  // The object that receives the rack's time information, or null.
  virtual VL::DSP::TimeInfoListener* timeInfoListener() { return nullptr; }

  // --- Pending updates and background work -----------------------------------

  virtual bool hasPendingAudioUpdate() const { return false; }
  virtual void applyPendingUpdate(void* userData) { (void)userData; }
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

  // --- Power ------------------------------------------------------------------

  bool isActive() const { return active_.load(std::memory_order_acquire); }
  bool isSuspended() const { return suspended_.load(); }
  void setSuspended(bool suspended);
  void setPowered(bool powered);
  bool isPowered() const { return powered_.load(); }

  VL::ORA::AUDIO::CallbackGuard guard;

 protected:
  void updateActive() { active_.store(powered_.load() && !suspended_.load(), std::memory_order_release); }

 private:
  const LegacyParameterIds::Entry* legacyEntry(const std::string& id) const;
  void applyLegacyEntry(const LegacyParameterIds::Entry& entry);

  Component* owner_ = nullptr;
  std::vector<std::unique_ptr<ParameterBase>> parameters_;
  const LegacyParameterIds* legacyIds_ = nullptr;
  // Written by the user-interface thread and, for the suspension of the
  // processed components, by the audio thread.
  std::atomic<bool> suspended_{false};
  std::atomic<bool> powered_{true};
  std::atomic<bool> active_{true};
};

}  // namespace VL::ORA::COMP
