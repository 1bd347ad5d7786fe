#pragma once

// Parameters of a component: the settings that the user, the host,
// controllers and presets change. A parameter lives in its component's audio
// object, is found by its short id ("Pwr", "Sn", "VBP"), keeps its value,
// default and remote range, and hands every new value to the DSP side
// through its adaptor (a function that the audio object binds; it runs on
// the thread that changes the parameter and writes the DSP data under the
// component's callback guard).
//
// Persistence: a stored parameter writes a "parameter" element (with
// "base-parameters" first, then "name", "id" and "value") and two chunk
// blocks (the remote range, then the value with two nested converter
// blocks).

#include <cstdint>
#include <functional>
#include <string>

#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {

class Component;

class ParameterBase : public VL::ORA::DB::DatabaseOwner {
 public:
  enum Flags : uint32_t {
    kBinary = 0x1,
    kMomentary = 0x2,
    kStored = 0x4,
    kNoNotify = 0x8,
    kAutomatable = 0x40,
    kMetaParam = 0x80,
    kModulatable = 0x100,
    kControllable = 0x800,
    kHostBypass = 0x1000,
    kUndoable = 0x2000,
  };
  static constexpr uint32_t kDefaultFlags = kUndoable | kControllable | kModulatable | kAutomatable;

  ParameterBase(std::string name, std::string id, Component* owner);
  ~ParameterBase() override = default;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  Component* owner() const { return owner_; }

  uint32_t flags() const { return flags_; }
  void setFlags(uint32_t flags) { flags_ = flags; }
  void addFlags(uint32_t bits) { flags_ |= bits; }
  void clearFlags(uint32_t bits) { flags_ &= ~bits; }
  bool isStored() const { return (flags_ & kStored) != 0; }

  // The host parameter index, -1 when the parameter is not automated.
  int32_t hostIndex() const { return automationIndex_; }
  void setHostIndex(int32_t index) { automationIndex_ = index; }
  // A parameter with a host index is reported to the host unless its first
  // flag bit (kBinary) keeps its changes from being reported.
  bool reportsToHost() const { return automationIndex_ != -1 && (flags_ & kBinary) == 0; }

  float remoteMin() const { return remoteMin_; }
  float remoteMax() const { return remoteMax_; }
  void setRemoteRange(float lo, float hi) {
    remoteMin_ = lo;
    remoteMax_ = hi;
  }
  uint32_t changeFlags() const { return changeFlags_; }
  void clearChangeFlags(uint32_t bits) { changeFlags_ &= ~bits; }

  virtual bool isFloat() const { return false; }
  virtual bool isBool() const { return false; }
  virtual bool isInt() const { return false; }

  virtual float normalizedValue() const = 0;
  virtual void setNormalizedValue(float value) = 0;
  virtual void setFloat(float value) = 0;
  virtual void setBool(bool value) = 0;
  virtual void setInt(int32_t value) = 0;
  virtual float asFloat() const = 0;
  virtual bool asBool() const = 0;
  virtual int32_t asInt() const = 0;
  virtual void resetToDefault() = 0;
  // Sends the current value to the DSP side again.
  virtual void reapply() = 0;

  // Appends the "parameter" element to `parent` (stored parameters only).
  virtual void writeXml(VL::GP::XmlNode& parent) const = 0;
  // Reads a "parameter" element; false when its id differs, its range or
  // its value is missing (the value then stays).
  virtual bool readXml(const VL::GP::XmlNode& element) = 0;
  // Two chunk blocks (throws ChunkBlockError when the stream fails).
  virtual void writeChunk(VL::GP::Stream& stream) const = 0;
  // False when a block is malformed.
  virtual bool readChunk(VL::GP::Stream& stream) = 0;

 protected:
  // The base parts of the two persistence forms.
  void writeBaseXml(VL::GP::XmlNode& element) const;
  bool readBaseXml(const VL::GP::XmlNode& element);
  void writeBaseChunk(VL::GP::Stream& stream) const;
  bool readBaseChunk(VL::GP::Stream& stream);
  void valueChanged() { changeFlags_ = 0xFFFFFFFFu; }

 private:
  std::string name_;
  std::string id_;
  Component* owner_;
  uint32_t flags_ = kDefaultFlags;
  uint32_t changeFlags_ = 0xFFFFFFFFu;
  float remoteMin_ = 0.0f;
  float remoteMax_ = 1.0f;
  int32_t automationIndex_ = -1;
};

// A typed parameter: float (normalised 0..1), bool or int.
template <class T>
class Parameter : public ParameterBase {
 public:
  using Adaptor = std::function<void(T)>;

  Parameter(std::string name, std::string id, Component* owner, T initial = T{});

  // The adaptor receives every value that is set (also the default and a
  // reapplied value).
  void setAdaptor(Adaptor adaptor) { adaptor_ = std::move(adaptor); }

  T value() const { return value_; }
  T defaultValue() const { return default_; }
  // Stores and applies the value; nothing happens when it equals the
  // current one (floats: within 1e-20; NaN is ignored).
  void setValue(T value);
  // Value and default become the value, which is applied.
  void setDefault(T value);

  bool isFloat() const override;
  bool isBool() const override;
  bool isInt() const override;
  float normalizedValue() const override;
  void setNormalizedValue(float value) override;
  void setFloat(float value) override;
  void setBool(bool value) override;
  void setInt(int32_t value) override;
  float asFloat() const override;
  bool asBool() const override;
  int32_t asInt() const override;
  void resetToDefault() override { setValue(default_); }
  void reapply() override { apply(value_); }
  void writeXml(VL::GP::XmlNode& parent) const override;
  bool readXml(const VL::GP::XmlNode& element) override;
  void writeChunk(VL::GP::Stream& stream) const override;
  bool readChunk(VL::GP::Stream& stream) override;

 private:
  void apply(T value) {
    if (adaptor_) adaptor_(value);
  }

  T value_;
  T default_;
  Adaptor adaptor_;
};

extern template class Parameter<float>;
extern template class Parameter<bool>;
extern template class Parameter<int32_t>;

}  // namespace VL::ORA::COMP
