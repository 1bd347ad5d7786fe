#pragma once

// Parameters of a component: every knob, switch and selector that the user,
// the host, controllers, modulation and presets change. A parameter lives in
// its component's audio object, is found by its short id ("Pwr", "Sn",
// "VBP") and reaches the DSP object through its converter (an adaptor, see
// value_converter.h). The value itself lives on the DSP side: the parameter
// keeps what was last asked for (the pending value), the default, the
// modulation offset, the remote range, the host-automation slot, change bits
// that panels poll, persistence in the rack document, and undo steps for
// user gestures.
//
// Persistence: a stored parameter writes a "parameter" element (with
// "base-parameters" first, then "name", "id" and "value") and two chunk
// blocks (the remote range, then the value with two nested converter
// blocks). Numbers are written and read in the C locale.
//
// Threads: values are written from the user-interface thread and, for host
// automation, MIDI and foot controllers, from the audio thread. The fields
// both touch (change bits, flags, pending value, modulation offset and
// residual, the modulated mark, the engine-sync guard, the remote range and
// the automation index) are relaxed atomics; a write from the audio thread
// that must not be reported back passes `quiet` instead of toggling
// kNoNotify. Gestures, undo recording and observer bits belong to the
// user-interface thread. setValue never allocates unless a change notifier
// or the owning component does.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::PM {
class UndoCommand;
}

namespace VL::ORA::DB {
class ParameterChangeNotifier;
class RackAccessLock;
}  // namespace VL::ORA::DB

namespace VL::ORA::COMP {

class Component;
class ParameterBase;

// Renders the display text of a normalised value ("+3.0dB").
using ValueTextFunction = void (*)(float normalizedValue, std::string& out, Component* owner);

// How a gesture's undo step is recorded: the rack document opens the named
// transaction and runs the record under its undo lock (its root database
// implements this). User-interface thread.
class ParameterUndoRecorder {
 public:
  // True when the record was taken into the history.
  virtual bool recordParameterEdit(const std::string& stepName, std::unique_ptr<VL::PM::UndoCommand> record) = 0;

 protected:
  ~ParameterUndoRecorder() = default;
};

class ParameterBase : public VL::ORA::DB::DatabaseOwner {
 public:
  enum Flags : uint32_t {
    // A two-state switch: controllers toggle it, its changes reach the host
    // as complete gestures ("binary").
    kBinary = 0x1,
    // With kBinary, a push button: held on while the control is down
    // ("gate").
    kMomentary = 0x2,
    // Saved and loaded ("auto_save").
    kStored = 0x4,
    // Value changes are not reported to the owner.
    kNoNotify = 0x8,
    // The parameter deletes its converter, and its stream converter. Only
    // the parameter itself sets these (at its creation, setStreamConverter):
    // the flag setters below leave them as they are.
    kOwnsConverter = 0x10,
    kOwnsStreamConverter = 0x20,
    kAutomatable = 0x40,
    // A meta parameter for the host; never modulated.
    kMetaParam = 0x80,
    kModulatable = 0x100,
    // syncFromEngine adopts a changed engine value without writing it back
    // or reporting it.
    kNoWriteBack = 0x200,
    // Writes reach the converter with apply false: it only remembers.
    kCacheOnly = 0x400,
    kControllable = 0x800,
    // The host's bypass parameter ("vst3_bypass").
    kHostBypass = 0x1000,
    // A gesture that moved the value is an undo step.
    kUndoable = 0x2000,
  };
  static constexpr uint32_t kDefaultFlags = kUndoable | kControllable | kModulatable | kAutomatable;
  static constexpr uint32_t kOwnershipFlags = kOwnsConverter | kOwnsStreamConverter;
  static constexpr uint32_t kAllChangeFlags = 0xFFFFFFFFu;

  ParameterBase(std::string name, std::string id, Component* component);
  ~ParameterBase() override = default;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  Component* component() const { return component_; }

  // --- Flags -----------------------------------------------------------------

  uint32_t flags() const { return flags_.load(std::memory_order_relaxed); }
  // The setters change every bit but the ownership bits (kOwnershipFlags):
  // a flag word copied from elsewhere neither leaks a converter nor hands a
  // member adaptor to the parameter's destructor.
  void setFlags(uint32_t flags);
  void addFlags(uint32_t bits) { flags_.fetch_or(bits & ~kOwnershipFlags, std::memory_order_relaxed); }
  void clearFlags(uint32_t bits) { flags_.fetch_and(~(bits & ~kOwnershipFlags), std::memory_order_relaxed); }
  bool hasFlags(uint32_t bits) const { return (flags() & bits) == bits; }
  bool isStored() const { return hasFlags(kStored); }
  bool isBinary() const { return hasFlags(kBinary); }
  bool isAutomatable() const { return hasFlags(kAutomatable); }
  bool isControllable() const { return hasFlags(kControllable); }
  bool isMetaParameter() const { return hasFlags(kMetaParam); }
  bool isHostBypass() const { return hasFlags(kHostBypass); }
  // Modulation is allowed: automatable and modulatable, and not a meta
  // parameter.
  bool isModulatable() const {
    const uint32_t f = flags();
    return (f & (kAutomatable | kModulatable)) == (kAutomatable | kModulatable) && (f & kMetaParam) == 0;
  }

  // --- Change bits and observers -----------------------------------------------

  // Set whole by every change of value, default, modulation offset or the
  // modulated mark; each consumer clears only its own bits.
  uint32_t changeFlags() const { return changeFlags_.load(std::memory_order_relaxed); }
  void clearChangeFlags(uint32_t bits) { changeFlags_.fetch_and(~bits, std::memory_order_relaxed); }
  // The lowest free bit of bits 0 to 30, now taken; 0 when all 31 are
  // taken. Taking and releasing are atomic, so a panel may be destroyed
  // (and give its bits back) on another thread than the one that polls.
  uint32_t allocateObserverBit();
  void releaseObserverBits(uint32_t bits);
  uint32_t observerBits() const { return observerBits_.load(std::memory_order_relaxed); }

  // Set by the panel poll around its syncFromEngine, so changes found by
  // polling are not reported to the owner.
  bool engineSyncGuard() const { return engineSyncGuard_.load(std::memory_order_relaxed); }
  void setEngineSyncGuard(bool on) { engineSyncGuard_.store(on, std::memory_order_relaxed); }

  // --- Modulation ----------------------------------------------------------------

  // The normalised offset added whenever the value is written into the
  // engine; 0 = not modulated.
  float modulationOffset() const { return modulationOffset_.load(std::memory_order_relaxed); }
  // An offset equal to the current one changes nothing. Otherwise it is
  // stored, the value is written again while the component is processed,
  // and all change bits are set. A NaN offset is ignored.
  void setModulationOffset(float offset);
  // Offset 0, the value written again while the component is processed,
  // all change bits set.
  void resetModulation();
  // Set while the parameter has at least one modulation connection.
  bool isModulated() const { return modulated_.load(std::memory_order_relaxed); }
  void setModulated(bool modulated);

  // --- Identity for controllers and the host ----------------------------------------

  // The range remote controllers (MIDI, foot controllers, macros) map onto.
  float remoteMin() const { return remoteMin_.load(std::memory_order_relaxed); }
  float remoteMax() const { return remoteMax_.load(std::memory_order_relaxed); }
  void setRemoteRange(float lo, float hi) {
    remoteMin_.store(lo, std::memory_order_relaxed);
    remoteMax_.store(hi, std::memory_order_relaxed);
  }
  // The number of discrete values; 0 when continuous.
  int32_t stepCount() const { return stepCount_; }
  void setStepCount(int32_t steps) { stepCount_ = steps; }
  // a·100000000 + b·1000000 + c·10000 + d·100 + e of the component's
  // parameter set; not saved.
  int32_t versionCode() const { return versionCode_; }
  void setVersionCode(int32_t code) { versionCode_ = code; }
  ValueTextFunction valueText() const { return valueText_; }
  void setValueText(ValueTextFunction text) { valueText_ = text; }
  // The display text of a normalised value; false without a text function.
  bool valueTextFor(float normalizedValue, std::string& out) const;
  // The host parameter number, -1 when the parameter has no host slot.
  int32_t automationIndex() const { return automationIndex_.load(std::memory_order_relaxed); }
  void setAutomationIndex(int32_t index) { automationIndex_.store(index, std::memory_order_relaxed); }
  VL::ORA::DB::ParameterChangeNotifier* changeNotifier() const { return changeNotifier_; }

  // Takes the change notifier of the document's real-time control part and
  // the document's undo recorder (both null without a document).
  void databaseChanged() override;

  // The engine data a change must touch: the owning component's audio
  // object decides (and records in the lock what it needs); null without
  // a component or audio object, or when the audio thread cannot reach it
  // now.
  void* audioDataForEdit(VL::ORA::DB::RackAccessLock& lock) const;

  // --- Hand-off ------------------------------------------------------------------
  //
  // A write that cannot reach the engine at once (the component is
  // processed and the writer is not the audio thread, or the audio thread
  // finds the component held or paused) is marked; the owning audio half
  // applies the marked value later (ComponentAudioBase::applyHandOff).
  // Reads answer the marked value meanwhile.
  void markHandOff() noexcept { handOff_.store(true); }
  bool takeHandOff() noexcept { return handOff_.exchange(false); }
  bool handOffMarked() const noexcept { return handOff_.load(); }
  // Writes the marked value into the engine data at `dsp`.
  virtual void applyHandOff(void* dsp) noexcept = 0;
  // Hands the parameter to the change notifier (nothing without one).
  void notifyOwner();

  // --- Values ----------------------------------------------------------------------
  //
  // The typed operations convert between the three types: float to int
  // truncates toward zero; float to bool is "not 0" (NaN gives false); bool
  // to float or int gives 0 or 1; a float set on a bool is "rounds (halves
  // to even) to non-zero", on an int it is rounded halves to even; an int
  // set on a bool is "not 0".

  // Writes the value unless it equals both the engine value and the
  // pending value (floats within 1e-20; a NaN is ignored). `quiet` keeps
  // the change from being reported to the owner. True when it changed.
  virtual bool setValue(int32_t value, bool quiet = false) = 0;
  virtual bool setValue(bool value, bool quiet = false) = 0;
  virtual bool setValue(float value, bool quiet = false) = 0;
  // The engine value (see Parameter<T>::value), converted.
  virtual void getValue(int32_t& value) const = 0;
  virtual void getValue(bool& value) const = 0;
  virtual void getValue(float& value) const = 0;
  virtual float normalizedValue() const = 0;
  // The panel poll: adopts a value the engine changed by itself.
  virtual void syncFromEngine() = 0;
  // setValue of the converted form; a NaN is ignored.
  virtual bool setNormalizedValue(float value, bool quiet = false) = 0;

  // Value and default become the value, which is written and reported
  // without an equality test.
  virtual void setDefaultValue(int32_t value) = 0;
  virtual void setDefaultValue(bool value) = 0;
  virtual void setDefaultValue(float value) = 0;
  virtual void getDefaultValue(int32_t& value) const = 0;
  virtual void getDefaultValue(bool& value) const = 0;
  virtual void getDefaultValue(float& value) const = 0;
  // setValue of the default (in its float form).
  bool resetToDefault(bool quiet = false) {
    float value = 0.0f;
    getDefaultValue(value);
    return setValue(value, quiet);
  }

  // A user gesture: beginEdit, any number of setValue, endEdit. The base
  // parts report the gesture to the change notifier. User-interface thread.
  virtual void beginEdit();
  virtual void endEdit();
  // Writes the current value into the engine again.
  virtual void reapplyValue() = 0;
  // Writes the default into the engine (a fresh engine object).
  virtual void applyDefaultValue() = 0;

  virtual bool isFloat() const = 0;
  virtual bool isInt() const = 0;
  virtual bool isBool() const = 0;

  // Convenience reads through getValue.
  float asFloat() const {
    float v = 0.0f;
    getValue(v);
    return v;
  }
  bool asBool() const {
    bool v = false;
    getValue(v);
    return v;
  }
  int32_t asInt() const {
    int32_t v = 0;
    getValue(v);
    return v;
  }

  // --- Persistence -------------------------------------------------------------------
  //
  // The base parts write and read the remote range; the typed class calls
  // them first. Without kStored nothing is written into XML, the chunk
  // blocks stay empty and reads change nothing.

  // Appends "base-parameters" with "remote-min" and "remote-max" ("%f") to
  // the given element.
  virtual void writeXml(VL::GP::XmlNode& element) const;
  // Reads the range from the first child element of the given element;
  // false when an attribute is missing (a range read before stays).
  virtual bool readXml(const VL::GP::XmlNode& element);
  // One block (tag 1) with the range; throws ChunkBlockError when the
  // stream fails.
  virtual void writeChunk(VL::GP::Stream& stream) const;
  // False when the block or the stream is bad.
  virtual bool readChunk(VL::GP::Stream& stream);
  // Walks the same blocks as readChunk and answers what it would, changing
  // nothing but the stream's position: a reader checks a whole state this
  // way before it applies any of it.
  virtual bool checkChunk(VL::GP::Stream& stream);

 protected:
  // Sets every change bit.
  void markChanged() { changeFlags_.store(kAllChangeFlags, std::memory_order_relaxed); }
  // Reports a value change: to the owner unless quiet, kNoNotify or the
  // engine-sync guard say otherwise; always to the owning component.
  void reportValueChange(bool quiet);
  ParameterUndoRecorder* undoRecorder() const { return undoRecorder_; }

 private:
  template <class T>
  friend class Parameter;
  // Sets or clears ownership bits: the typed parameter's own business.
  void setOwnership(uint32_t bits, bool owns);
  // readChunk (apply) or checkChunk (not) of the range block.
  bool readRangeChunk(VL::GP::Stream& stream, bool apply);

  std::atomic<uint32_t> changeFlags_{kAllChangeFlags};
  std::atomic<uint32_t> observerBits_{0};
  std::atomic<float> modulationOffset_{0.0f};
  std::atomic<uint32_t> flags_{kDefaultFlags};
  std::atomic<bool> engineSyncGuard_{false};
  std::atomic<bool> modulated_{false};
  std::string name_;
  std::string id_;
  Component* component_;
  std::atomic<float> remoteMin_{0.0f};
  std::atomic<float> remoteMax_{1.0f};
  int32_t stepCount_ = 0;
  int32_t versionCode_ = 0;
  ValueTextFunction valueText_ = nullptr;
  std::atomic<int32_t> automationIndex_{-1};
  std::atomic<bool> handOff_{false};
  VL::ORA::DB::ParameterChangeNotifier* changeNotifier_ = nullptr;
  ParameterUndoRecorder* undoRecorder_ = nullptr;
};

// A typed parameter over its converter.
template <class T>
class Parameter : public ParameterBase {
 public:
  static_assert(kIsParameterValueType<T>, "parameters hold float, bool or int32_t");

  // Flags kDefaultFlags (the creators add kStored and kOwnsConverter). A
  // null converter is replaced by one the parameter owns that only
  // remembers the value.
  Parameter(std::string name, std::string id, Component* component, ValueAdaptor<T>* converter,
            bool ownsConverter = false);
  // Deletes the converters it owns.
  ~Parameter() override;
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  ValueAdaptor<T>& converter() const { return *converter_; }
  // Installs the converter of values stored by older versions (null:
  // none); `owns` as kOwnsStreamConverter.
  void setStreamConverter(StreamValueConverter<T>* converter, bool owns);
  StreamValueConverter<T>* streamConverter() const { return streamConverter_; }

  // The one read of the engine value: the converter's cached value for the
  // engine data, with the applied modulation taken off again (float form
  // minus the residual, limited to 0..1).
  T value() const;
  T pendingValue() const { return pendingValue_.load(std::memory_order_relaxed); }
  T defaultValue() const { return defaultValue_.load(std::memory_order_relaxed); }
  // The part of the modulation offset that the last write applied after
  // limiting the float form to 0..1.
  float modulationResidual() const { return modulationResidual_.load(std::memory_order_relaxed); }
  // The value last read from a chunk.
  T loadedValue() const { return loadedValue_; }

  bool setValue(int32_t value, bool quiet = false) override;
  bool setValue(bool value, bool quiet = false) override;
  bool setValue(float value, bool quiet = false) override;
  void getValue(int32_t& value) const override;
  void getValue(bool& value) const override;
  void getValue(float& value) const override;
  float normalizedValue() const override;
  void syncFromEngine() override;
  bool setNormalizedValue(float value, bool quiet = false) override;
  void setDefaultValue(int32_t value) override;
  void setDefaultValue(bool value) override;
  void setDefaultValue(float value) override;
  void getDefaultValue(int32_t& value) const override;
  void getDefaultValue(bool& value) const override;
  void getDefaultValue(float& value) const override;
  void beginEdit() override;
  void endEdit() override;
  void reapplyValue() override { applyToEngine(value()); }
  void applyDefaultValue() override { applyToEngine(defaultValue()); }
  void applyHandOff(void* dsp) noexcept override;
  bool isFloat() const override { return std::is_same_v<T, float>; }
  bool isInt() const override { return std::is_same_v<T, int32_t>; }
  bool isBool() const override { return std::is_same_v<T, bool>; }

  // Appends the "parameter" element to `parent` (stored parameters only).
  void writeXml(VL::GP::XmlNode& parent) const override;
  // Reads a "parameter" element: its "id" must be this parameter's (checked
  // before anything is read), its range and "value" must be there;
  // otherwise false, and the value stays.
  bool readXml(const VL::GP::XmlNode& element) override;
  // The range block, then the value block; throws ChunkBlockError when the
  // stream fails.
  void writeChunk(VL::GP::Stream& stream) const override;
  // False when a block is malformed (values of earlier blocks stay).
  bool readChunk(VL::GP::Stream& stream) override;
  bool checkChunk(VL::GP::Stream& stream) override;

 private:
  bool setTyped(T value, bool quiet);
  void setDefaultTyped(T value);
  void applyToEngine(T value);
  // The converted, modulated engine form of a value; stores the residual.
  T engineForm(T value);
  // readChunk (apply) or checkChunk (not).
  bool readChunkBlocks(VL::GP::Stream& stream, bool apply);

  std::atomic<T> pendingValue_;
  // The value a hand-off will write.
  std::atomic<T> handOffValue_;
  std::atomic<T> defaultValue_;
  T editStartValue_{};
  ValueAdaptor<T>* converter_;
  StreamValueConverter<T>* streamConverter_ = nullptr;
  std::atomic<float> modulationResidual_{0.0f};
  T loadedValue_{};
};

extern template class Parameter<float>;
extern template class Parameter<bool>;
extern template class Parameter<int32_t>;

// The flags of the power switch "Pwr" ("On/Off") and of the stereo switch
// "CASSt" ("Stereo"), both stored and without an owned converter.
constexpr uint32_t kPowerParameterFlags = ParameterBase::kBinary | ParameterBase::kStored |
                                          ParameterBase::kAutomatable | ParameterBase::kModulatable |
                                          ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kStereoParameterFlags =
    ParameterBase::kBinary | ParameterBase::kStored | ParameterBase::kControllable | ParameterBase::kUndoable;

}  // namespace VL::ORA::COMP
