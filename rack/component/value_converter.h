#pragma once

// Value converters and adaptors: the small objects between a parameter and
// the DSP object its value controls.
//
// A converter turns a parameter's typed value (float, bool or int) into its
// float form and back; modulation offsets are added to the float form, and
// normalised reads and writes use it. An adaptor is a converter that also
// hands a value to the DSP object (valueChanged) and reads it back
// (cachedValue). The DSP-bound templates name the DSP class and its member
// functions in their template arguments, so every parameter of every
// component is served by an instance of a generic template.
//
// Ownership: adaptors are members of the component's audio object and live
// as long as it; a parameter owns its converter only when it was created so
// (kOwnsConverter).
//
// Threads: valueChanged and cachedValue run on the thread that changes or
// reads the parameter (the user-interface thread, or the audio thread for
// host automation, MIDI and foot controllers). The remembered values are
// relaxed atomics, so two writers never tear one; they take no lock and
// never allocate.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {

// Rounds to the nearest integer, halves to the even neighbour (the
// processor's default rounding), whatever the floating-point environment
// says. NaN stays NaN.
inline float roundHalfEven(float x) {
  if (!std::isfinite(x)) return x;
  const float down = std::floor(x);
  const float fraction = x - down;
  if (fraction > 0.5f) return down + 1.0f;
  if (fraction < 0.5f) return down;
  return std::fmod(down, 2.0f) == 0.0f ? down : down + 1.0f;
}

// The int a float form rounds to: halves to even, limited to the range of
// int32_t; NaN gives 0.
inline int32_t roundToInt(float x) {
  if (std::isnan(x)) return 0;
  const float r = roundHalfEven(x);
  if (r >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

template <class T>
constexpr bool kIsParameterValueType =
    std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, int32_t>;

// The root: float form of a value and back, and four persistence hooks the
// owning parameter calls at fixed points of its XML and chunk state (empty
// here and in every converter of the program, so converters store nothing
// of their own).
template <class T>
class ValueConverter {
 public:
  static_assert(kIsParameterValueType<T>, "parameters hold float, bool or int32_t");

  virtual ~ValueConverter() = default;
  // float: the value; int: the value as a float (no scaling); bool: 1 or 0.
  virtual float toNormalized(const T& value) const {
    if constexpr (std::is_same_v<T, bool>)
      return value ? 1.0f : 0.0f;
    else
      return float(value);
  }
  // float: the form; int: rounded, halves to even; bool: whether the
  // rounded form is not 0 (0.5 gives false, -0.6 true).
  virtual T fromNormalized(const float& x) const {
    if constexpr (std::is_same_v<T, float>)
      return x;
    else if constexpr (std::is_same_v<T, bool>)
      return !std::isnan(x) && roundHalfEven(x) != 0.0f;
    else
      return roundToInt(x);
  }
  virtual void readChunk(VL::GP::Stream& stream) { (void)stream; }
  virtual void writeXml(VL::GP::XmlNode& element) const { (void)element; }
  virtual void readXml(const VL::GP::XmlNode& element) { (void)element; }
  virtual void writeChunk(VL::GP::Stream& stream) const { (void)stream; }
};

// A converter bound to a DSP object. `dsp` is the object the change must
// touch (the audio object's audioDataForEdit: the live object or its edit
// copy); it may be null (a parameter without an audio object), and then
// nothing is called on it.
template <class T>
class ValueAdaptor : public ValueConverter<T> {
 public:
  // Hands the value over; `apply` false (a cache-only parameter) lets the
  // adaptor remember it without touching the DSP object.
  virtual void valueChanged(void* dsp, const T& value, bool apply) = 0;
  // The value as the adaptor knows it; `modulated` is true while the
  // parameter carries a modulation offset.
  virtual T cachedValue(void* dsp, bool modulated) const = 0;
};

// The float form of a linear range lo..hi. Both bounds are 0 until the
// component sets them, which it does before it creates the parameter:
// equal bounds give a float form that is not finite.
template <class T>
class LinearValueConverter : public ValueAdaptor<T> {
 public:
  float toNormalized(const T& value) const override {
    const float v = std::is_same_v<T, bool> ? (value ? 1.0f : 0.0f) : float(value);
    return (v - lo) / (hi - lo);
  }
  T fromNormalized(const float& x) const override {
    const float v = lo + (hi - lo) * x;
    if constexpr (std::is_same_v<T, float>)
      return v;
    else if constexpr (std::is_same_v<T, bool>)
      return !std::isnan(v) && roundHalfEven(v) != 0.0f;
    else
      return roundToInt(v);
  }

  float lo = 0.0f;
  float hi = 0.0f;
};

// Values stored by older versions of a component: converted before they are
// written and after they are read. Subclasses belong to single components;
// each keeps its own stored-format version in its own XML attribute and
// chunk block. The base converts nothing and stores nothing.
template <class T>
class StreamValueConverter {
 public:
  static_assert(kIsParameterValueType<T>, "parameters hold float, bool or int32_t");

  virtual ~StreamValueConverter() = default;
  virtual T toStored(const T& value) const { return value; }
  virtual T fromStored(const T& value) const { return value; }
  // Whether the stored form just read is one this converter knows: a read
  // of a form it does not know (a version from elsewhere) changes nothing.
  virtual bool acceptsStoredForm() const { return true; }
  // Called by the owning parameter at the start of every read of a stored
  // value (XML or chunk), before readXml or readChunk, which a stored form
  // without the converter's element or block never reaches.
  virtual void beginRead() {}
  virtual void readXml(const VL::GP::XmlNode& element) { (void)element; }
  virtual void readChunk(VL::GP::Stream& stream) { (void)stream; }
  virtual void writeXml(VL::GP::XmlNode& element) const { (void)element; }
  virtual void writeChunk(VL::GP::Stream& stream) const { (void)stream; }
};

namespace detail {

// A remembered value two threads may write.
template <class T>
class Remembered {
 public:
  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_{T{}};
};

template <class T, class R>
T castResult(R r) {
  if constexpr (std::is_same_v<T, bool>)
    return bool(r);
  else
    return static_cast<T>(r);
}

}  // namespace detail

// Remembers the value and touches no DSP object: for parameters whose value
// the component reads from the parameter itself.
template <class T, class Base = ValueAdaptor<T>>
class CachedValueAdaptor : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)apply;
    remembered_.store(value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// remembered := value; with apply, DSP.setter(value). Reads the remembered
// value.
template <class T, class DSP, auto setter, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptor : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    remembered_.store(value);
    if (apply && dsp != nullptr) (static_cast<DSP*>(dsp)->*setter)(value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// The same on both channel objects of a stereo pair (left, then right),
// whether or not the pair runs in stereo. DSP is the pair (left(),
// right()); the setter is a member of its channel class.
template <class T, class DSP, auto setter, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorStereo : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    remembered_.store(value);
    if (!apply || dsp == nullptr) return;
    auto& pair = *static_cast<DSP*>(dsp);
    (pair.left().*setter)(value);
    (pair.right().*setter)(value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// remembered := value; with apply, DSP.setter(index, value).
template <class T, class DSP, auto setter, int index, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorIdx : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    remembered_.store(value);
    if (apply && dsp != nullptr) (static_cast<DSP*>(dsp)->*setter)(index, value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// The indexed setter on both channel objects of a stereo pair.
template <class T, class DSP, auto setter, int index, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorIdxStereo : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    remembered_.store(value);
    if (!apply || dsp == nullptr) return;
    auto& pair = *static_cast<DSP*>(dsp);
    (pair.left().*setter)(index, value);
    (pair.right().*setter)(index, value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// Only with apply: DSP.setter(value), then remembered := value. Reads the
// remembered value while modulated, else what the DSP object holds now
// (which reflects changes made behind the parameter's back).
template <class T, class DSP, auto setter, auto getter, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorDouble : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    if (!apply) return;
    if (dsp != nullptr) (static_cast<DSP*>(dsp)->*setter)(value);
    remembered_.store(value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    if (modulated || dsp == nullptr) return remembered_.load();
    return detail::castResult<T>((static_cast<const DSP*>(dsp)->*getter)());
  }

 private:
  detail::Remembered<T> remembered_;
};

// With apply, DSP.setter(index, value); remembers nothing and reads
// DSP.getter(index).
template <class T, class DSP, auto setter, auto getter, int index, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorDoubleIdx : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    if (apply && dsp != nullptr) (static_cast<DSP*>(dsp)->*setter)(index, value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)modulated;
    if (dsp == nullptr) return T{};
    return detail::castResult<T>((static_cast<const DSP*>(dsp)->*getter)(index));
  }
};

// remembered := 1 - value; with apply, DSP.setter(1 - value). Reads
// 1 - remembered, so the parameter sees its own value again.
template <class T, class DSP, auto setter, class Base = ValueAdaptor<T>>
class EffectValueChangeAdaptorReverse : public Base {
 public:
  static_assert(std::is_same_v<T, float>, "the reverse form is a float form");
  void valueChanged(void* dsp, const T& value, bool apply) override {
    const float reversed = 1.0f - value;
    remembered_.store(reversed);
    if (apply && dsp != nullptr) (static_cast<DSP*>(dsp)->*setter)(reversed);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return 1.0f - remembered_.load();
  }

 private:
  detail::Remembered<T> remembered_;
};

// Read-only forms (lamps, meters): valueChanged never writes to the DSP
// object; cachedValue reads it.
template <class T, class DSP, auto getter, class Base = ValueAdaptor<T>>
class EffectGetValueAdaptor : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)value;
    (void)apply;
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)modulated;
    if (dsp == nullptr) return T{};
    return detail::castResult<T>((static_cast<const DSP*>(dsp)->*getter)());
  }
};

template <class T, class DSP, auto getter, int index, class Base = ValueAdaptor<T>>
class EffectGetValueAdaptorIdx : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)value;
    (void)apply;
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)modulated;
    if (dsp == nullptr) return T{};
    return detail::castResult<T>((static_cast<const DSP*>(dsp)->*getter)(index));
  }
};

// For a getter that is not const (meter read-outs that also advance their
// smoothing).
template <class T, class DSP, auto getter, class Base = ValueAdaptor<T>>
class EffectGetValueAdaptorNonConst : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)value;
    (void)apply;
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)modulated;
    if (dsp == nullptr) return T{};
    return detail::castResult<T>((static_cast<DSP*>(dsp)->*getter)());
  }
};

// A read-out of a stereo pair: float, the mean of both channel objects
// while the pair runs in stereo, else the left one's; bool, the left one's.
template <class T, class DSP, auto getter, class Base = ValueAdaptor<T>>
class EffectGetValueAdaptorStereo : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)value;
    (void)apply;
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)modulated;
    if (dsp == nullptr) return T{};
    const auto& pair = *static_cast<const DSP*>(dsp);
    if constexpr (std::is_same_v<T, float>) {
      const float left = float((pair.left().*getter)());
      if (!pair.stereo()) return left;
      return (left + float((pair.right().*getter)())) * 0.5f;
    } else {
      return detail::castResult<T>((pair.left().*getter)());
    }
  }
};

}  // namespace VL::ORA::COMP
