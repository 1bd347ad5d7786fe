#include "rack/component/parameter.h"

#include <cmath>
#include <sstream>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

ParameterBase::ParameterBase(std::string name, std::string id, Component* owner)
    : name_(std::move(name)), id_(std::move(id)), owner_(owner) {}

void ParameterBase::writeBaseXml(XmlNode& element) const {
  if (!isStored()) return;
  XmlNode base = element.appendChildElement("base-parameters");
  base.setAttribute("remote-min", XmlValue::fromFloat(remoteMin_));
  base.setAttribute("remote-max", XmlValue::fromFloat(remoteMax_));
}

bool ParameterBase::readBaseXml(const XmlNode& element) {
  if (!isStored()) return true;
  XmlNode base = element;
  if (!base.firstChildElement()) return false;
  XmlValue v;
  if (!base.getAttribute("remote-min", v)) return false;
  remoteMin_ = v.toFloat();
  if (!base.getAttribute("remote-max", v)) return false;
  remoteMax_ = v.toFloat();
  return true;
}

void ParameterBase::writeBaseChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 1);
  if (isStored()) {
    block.writeFloat(remoteMin_);
    block.writeFloat(remoteMax_);
  }
  block.finish();
}

bool ParameterBase::readBaseChunk(VL::GP::Stream& stream) {
  ChunkBlockRead block(stream);
  if (isStored()) {
    float lo = remoteMin_, hi = remoteMax_;
    if (block.read(lo)) remoteMin_ = lo;
    if (block.read(hi)) remoteMax_ = hi;
  }
  return block.skipToEnd();
}

namespace {

template <class T>
struct ValueTraits;

template <>
struct ValueTraits<float> {
  static bool same(float a, float b) { return std::isnan(a) || std::fabs(a - b) < 1e-20f; }
  static float fromFloat(float x) { return x; }
  static float fromBool(bool x) { return x ? 1.0f : 0.0f; }
  static float fromInt(int32_t x) { return float(x); }
  static float toFloat(float x) { return x; }
  static std::string text(float x) { return XmlValue::fromFloat(x).str(); }
  static float parse(const std::string& t) {
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    float v = 0.0f;
    if (!(in >> v)) v = 0.0f;
    return v;
  }
  static void write(ChunkBlockWrite& b, float x) { b.writeFloat(x); }
  static bool read(ChunkBlockRead& b, float& x) { return b.read(x); }
};

template <>
struct ValueTraits<bool> {
  static bool same(bool a, bool b) { return a == b; }
  static bool fromFloat(float x) { return std::nearbyint(x) != 0.0f; }
  static bool fromBool(bool x) { return x; }
  static bool fromInt(int32_t x) { return x != 0; }
  static float toFloat(bool x) { return x ? 1.0f : 0.0f; }
  static std::string text(bool x) { return x ? "1" : "0"; }
  static bool parse(const std::string& t) {
    std::istringstream in(t);
    int v = 0;
    if (!(in >> v)) v = 0;
    return v != 0;
  }
  static void write(ChunkBlockWrite& b, bool x) { b.writeUInt8(x ? 1 : 0); }
  static bool read(ChunkBlockRead& b, bool& x) {
    uint8_t v = 0;
    if (!b.read(v)) return false;
    x = v != 0;
    return true;
  }
};

template <>
struct ValueTraits<int32_t> {
  static bool same(int32_t a, int32_t b) { return a == b; }
  static int32_t fromFloat(float x) {
    if (!std::isfinite(x)) return 0;
    const float r = std::nearbyint(x);
    if (r >= 2147483647.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return int32_t(r);
  }
  static int32_t fromBool(bool x) { return x ? 1 : 0; }
  static int32_t fromInt(int32_t x) { return x; }
  static float toFloat(int32_t x) { return float(x); }
  static std::string text(int32_t x) { return XmlValue::fromInt(x).str(); }
  static int32_t parse(const std::string& t) {
    std::istringstream in(t);
    int32_t v = 0;
    if (!(in >> v)) v = 0;
    return v;
  }
  static void write(ChunkBlockWrite& b, int32_t x) { b.writeInt32(x); }
  static bool read(ChunkBlockRead& b, int32_t& x) { return b.read(x); }
};

}  // namespace

template <class T>
Parameter<T>::Parameter(std::string name, std::string id, Component* owner, T initial)
    : ParameterBase(std::move(name), std::move(id), owner), value_(initial), default_(initial) {
  addFlags(kStored);
}

template <class T>
void Parameter<T>::setValue(T value) {
  if (ValueTraits<T>::same(value, value_)) return;
  value_ = value;
  apply(value_);
  valueChanged();
}

template <class T>
void Parameter<T>::setDefault(T value) {
  default_ = value;
  value_ = value;
  apply(value_);
  valueChanged();
}

template <class T>
bool Parameter<T>::isFloat() const {
  return std::is_same_v<T, float>;
}
template <class T>
bool Parameter<T>::isBool() const {
  return std::is_same_v<T, bool>;
}
template <class T>
bool Parameter<T>::isInt() const {
  return std::is_same_v<T, int32_t>;
}

template <class T>
float Parameter<T>::normalizedValue() const {
  const float v = ValueTraits<T>::toFloat(value_);
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
template <class T>
void Parameter<T>::setNormalizedValue(float value) {
  if (std::isnan(value)) return;
  setValue(ValueTraits<T>::fromFloat(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value)));
}
template <class T>
void Parameter<T>::setFloat(float value) {
  if (std::isnan(value)) return;
  setValue(ValueTraits<T>::fromFloat(value));
}
template <class T>
void Parameter<T>::setBool(bool value) {
  setValue(ValueTraits<T>::fromBool(value));
}
template <class T>
void Parameter<T>::setInt(int32_t value) {
  setValue(ValueTraits<T>::fromInt(value));
}
template <class T>
float Parameter<T>::asFloat() const {
  return ValueTraits<T>::toFloat(value_);
}
template <class T>
bool Parameter<T>::asBool() const {
  return ValueTraits<T>::toFloat(value_) != 0.0f;
}
template <class T>
int32_t Parameter<T>::asInt() const {
  return ValueTraits<int32_t>::fromFloat(std::trunc(ValueTraits<T>::toFloat(value_)));
}

template <class T>
void Parameter<T>::writeXml(XmlNode& parent) const {
  if (!isStored()) return;
  XmlNode element = parent.appendChildElement("parameter");
  if (element.isNull()) return;
  writeBaseXml(element);
  element.setAttribute("name", name());
  element.setAttribute("id", id());
  element.setAttribute("value", ValueTraits<T>::text(value_));
}

template <class T>
bool Parameter<T>::readXml(const XmlNode& element) {
  if (!isStored()) return true;
  std::string id;
  if (!element.getAttribute("id", id) || id != this->id()) return false;
  if (!readBaseXml(element)) return false;
  std::string text;
  if (!element.getAttribute("value", text)) return false;
  setValue(text.empty() ? T{} : ValueTraits<T>::parse(text));
  return true;
}

template <class T>
void Parameter<T>::writeChunk(VL::GP::Stream& stream) const {
  writeBaseChunk(stream);
  ChunkBlockWrite block(stream, 1);
  if (isStored()) {
    ValueTraits<T>::write(block, value_);
    // The converter's and the stream converter's blocks, empty here.
    {
      ChunkBlockWrite converter(stream, 1);
      converter.finish();
    }
    {
      ChunkBlockWrite streamConverter(stream, 1);
      streamConverter.finish();
    }
  }
  block.finish();
}

template <class T>
bool Parameter<T>::readChunk(VL::GP::Stream& stream) {
  if (!readBaseChunk(stream)) return false;
  ChunkBlockRead block(stream);
  if (!isStored()) return block.skipToEnd();
  T v = default_;
  ValueTraits<T>::read(block, v);
  if (block.valid() && stream.tell() < block.end()) {
    {
      ChunkBlockRead converter(stream);
      if (!converter.skipToEnd()) return false;
    }
    if (stream.tell() < block.end()) {
      ChunkBlockRead streamConverter(stream);
      if (!streamConverter.skipToEnd()) return false;
    }
  }
  if (!block.skipToEnd()) return false;
  setValue(v);
  return true;
}

template class Parameter<float>;
template class Parameter<bool>;
template class Parameter<int32_t>;

}  // namespace VL::ORA::COMP
