#include "rack/component/parameter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <locale>
#include <sstream>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/text_abbreviator.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter_undo_record.h"
#include "rack/component/rack_lock.h"
#include "rack/database/database.h"
#include "rack/database/parameter_change_notifier.h"
#include "rack/database/realtime_control_database.h"
#include "rack/tables/parameter_tables.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

// ---------------------------------------------------------------------------
// Base

ParameterBase::ParameterBase(std::string name, std::string id, Component* component)
    : name_(std::move(name)), id_(std::move(id)), component_(component) {}

void ParameterBase::setFlags(uint32_t flags) {
  uint32_t current = flags_.load(std::memory_order_relaxed);
  while (!flags_.compare_exchange_weak(current, (flags & ~kOwnershipFlags) | (current & kOwnershipFlags),
                                       std::memory_order_relaxed)) {
  }
}

void ParameterBase::setOwnership(uint32_t bits, bool owns) {
  bits &= kOwnershipFlags;
  if (owns)
    flags_.fetch_or(bits, std::memory_order_relaxed);
  else
    flags_.fetch_and(~bits, std::memory_order_relaxed);
}

uint32_t ParameterBase::allocateObserverBit() {
  assert(!VL::AB::inAudioContext());
  uint32_t taken = observerBits_.load(std::memory_order_relaxed);
  for (;;) {
    const uint32_t free = ~taken & 0x7FFFFFFFu;
    if (free == 0) return 0;
    const uint32_t bit = free & (~free + 1u);
    if (observerBits_.compare_exchange_weak(taken, taken | bit, std::memory_order_relaxed)) return bit;
  }
}

void ParameterBase::releaseObserverBits(uint32_t bits) {
  assert(!VL::AB::inAudioContext());
  observerBits_.fetch_and(~bits, std::memory_order_relaxed);
}

void ParameterBase::setModulationOffset(float offset) {
  if (std::isnan(offset) || offset == modulationOffset()) return;
  modulationOffset_.store(offset, std::memory_order_relaxed);
  if (component_ != nullptr && component_->inProcessingList()) reapplyValue();
  markChanged();
}

void ParameterBase::resetModulation() {
  modulationOffset_.store(0.0f, std::memory_order_relaxed);
  if (component_ != nullptr && component_->inProcessingList()) reapplyValue();
  markChanged();
}

void ParameterBase::setModulated(bool modulated) {
  modulated_.store(modulated, std::memory_order_relaxed);
  markChanged();
}

bool ParameterBase::valueTextFor(float normalizedValue, std::string& out) const {
  if (valueText_ == nullptr) return false;
  valueText_(normalizedValue, out, component_);
  return true;
}

void ParameterBase::databaseChanged() {
  changeNotifier_ = nullptr;
  undoRecorder_ = nullptr;
  if (database_ == nullptr) return;
  undoRecorder_ = database_;
  if (VL::ORA::DB::RealTimeControlDatabase* realTime = database_->realTimeControlDatabase())
    changeNotifier_ = realTime->parameterChangeNotifier();
}

void* ParameterBase::audioDataForEdit(VL::ORA::DB::RackAccessLock& lock) const {
  if (component_ == nullptr || component_->audio() == nullptr) return nullptr;
  ComponentAudioBase* audio = component_->audio();
  VL::DSP::EffectBase* effect = audio->audioDataForEdit(lock);
  return effect != nullptr ? audio->dspAddress(effect) : nullptr;
}

void ParameterBase::notifyOwner() {
  if (changeNotifier_ != nullptr) changeNotifier_->parameterChanged(*this);
}

void ParameterBase::reportValueChange(bool quiet) {
  if (!quiet && !hasFlags(kNoNotify) && !engineSyncGuard()) notifyOwner();
  if (component_ != nullptr) component_->parameterValueChanged(*this);
}

void ParameterBase::beginEdit() {
  if (changeNotifier_ != nullptr) changeNotifier_->beginGesture(*this);
}

void ParameterBase::endEdit() {
  if (changeNotifier_ != nullptr) changeNotifier_->endGesture(*this);
}

void ParameterBase::writeXml(XmlNode& element) const {
  if (!isStored()) return;
  XmlNode base = element.appendChildElement("base-parameters");
  if (base.isNull()) return;
  base.setAttribute(VL::ORA::kRemoteMinKey, XmlValue::fromFloat(remoteMin()));
  base.setAttribute(VL::ORA::kRemoteMaxKey, XmlValue::fromFloat(remoteMax()));
}

bool ParameterBase::readXml(const XmlNode& element) {
  if (!isStored()) return true;
  XmlNode base = element;
  if (!base.firstChildElement()) return false;
  // A bound that is not a finite number counts as missing: controllers
  // would map every value onto it.
  XmlValue v;
  if (!base.getAttribute(VL::ORA::kRemoteMinKey, v) || !std::isfinite(v.toFloat())) return false;
  remoteMin_.store(v.toFloat(), std::memory_order_relaxed);
  if (!base.getAttribute(VL::ORA::kRemoteMaxKey, v) || !std::isfinite(v.toFloat())) return false;
  remoteMax_.store(v.toFloat(), std::memory_order_relaxed);
  return true;
}

void ParameterBase::writeChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 1);
  if (isStored()) {
    block.writeFloat(remoteMin());
    block.writeFloat(remoteMax());
  }
  block.finish();
}

bool ParameterBase::readChunk(VL::GP::Stream& stream) { return readRangeChunk(stream, true); }

bool ParameterBase::checkChunk(VL::GP::Stream& stream) { return readRangeChunk(stream, false); }

bool ParameterBase::readRangeChunk(VL::GP::Stream& stream, bool apply) {
  ChunkBlockRead block(stream);
  if (isStored()) {
    // A bound that is not a finite number keeps the one before.
    float lo = remoteMin(), hi = remoteMax();
    if (block.read(lo) && std::isfinite(lo) && apply) remoteMin_.store(lo, std::memory_order_relaxed);
    if (block.read(hi) && std::isfinite(hi) && apply) remoteMax_.store(hi, std::memory_order_relaxed);
  }
  return block.skipToEnd();
}

// ---------------------------------------------------------------------------
// Conversions between the three value types

namespace {

template <class To>
To convert(float x) {
  if constexpr (std::is_same_v<To, float>) {
    return x;
  } else if constexpr (std::is_same_v<To, bool>) {
    return !std::isnan(x) && roundHalfEven(x) != 0.0f;
  } else {
    return roundToInt(x);
  }
}

template <class To>
To convert(bool x) {
  return To(x ? 1 : 0);
}

template <class To>
To convert(int32_t x) {
  if constexpr (std::is_same_v<To, bool>)
    return x != 0;
  else
    return To(x);
}

// A read in another type: float to int truncates toward zero, float to bool
// is "not 0".
template <class To, class From>
To readAs(From v) {
  if constexpr (std::is_same_v<From, float> && std::is_same_v<To, int32_t>) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(v));
  } else if constexpr (std::is_same_v<From, float> && std::is_same_v<To, bool>) {
    return v != 0.0f;
  } else if constexpr (std::is_same_v<From, bool>) {
    return To(v ? 1 : 0);
  } else if constexpr (std::is_same_v<To, bool>) {
    return v != 0;
  } else {
    return To(v);
  }
}

template <class T>
bool sameValue(T a, T b) {
  if constexpr (std::is_same_v<T, float>)
    return std::fabs(a - b) < 1e-20f;
  else
    return a == b;
}

template <class T>
bool movedDuringGesture(T end, T start) {
  if constexpr (std::is_same_v<T, float>)
    return std::fabs(end - start) > 1.1920929e-7f;
  else
    return end != start;
}

template <class T>
T initialValue() {
  if constexpr (std::is_same_v<T, float>)
    return 0.5f;
  else
    return T{};
}

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The "value" attribute: floats "%f", bools "0"/"1", ints in decimal.
template <class T>
std::string valueAttribute(T v) {
  if constexpr (std::is_same_v<T, float>)
    return XmlValue::fromFloat(v).str();
  else if constexpr (std::is_same_v<T, bool>)
    return v ? "1" : "0";
  else
    return XmlValue::fromInt(v).str();
}

// Stream extraction in the C locale; a text that does not parse gives 0.
template <class T>
T parseValue(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  if constexpr (std::is_same_v<T, bool>) {
    int32_t v = 0;
    if (!(in >> v)) v = 0;
    return v != 0;
  } else {
    T v{};
    if (!(in >> v)) v = T{};
    return v;
  }
}

template <class T>
void writeChunkValue(ChunkBlockWrite& block, T v) {
  if constexpr (std::is_same_v<T, float>)
    block.writeFloat(v);
  else if constexpr (std::is_same_v<T, bool>)
    block.writeUInt8(v ? 1 : 0);
  else
    block.writeInt32(v);
}

template <class T>
void readChunkValue(ChunkBlockRead& block, T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    uint8_t byte = 0;
    if (block.read(byte)) v = byte != 0;
  } else {
    block.read(v);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Typed parameter

template <class T>
Parameter<T>::Parameter(std::string name, std::string id, Component* component, ValueAdaptor<T>* converter,
                        bool ownsConverter)
    : ParameterBase(std::move(name), std::move(id), component),
      pendingValue_(initialValue<T>()),
      handOffValue_(initialValue<T>()),
      defaultValue_(initialValue<T>()),
      converter_(converter) {
  if (converter_ == nullptr) {
    converter_ = new CachedValueAdaptor<T>();
    ownsConverter = true;
  }
  setOwnership(kOwnsConverter, ownsConverter);
}

template <class T>
Parameter<T>::~Parameter() {
  if (hasFlags(kOwnsConverter)) delete converter_;
  if (hasFlags(kOwnsStreamConverter)) delete streamConverter_;
}

template <class T>
void Parameter<T>::setStreamConverter(StreamValueConverter<T>* converter, bool owns) {
  if (converter != streamConverter_ && hasFlags(kOwnsStreamConverter)) delete streamConverter_;
  streamConverter_ = converter;
  setOwnership(kOwnsStreamConverter, owns && converter != nullptr);
}

template <class T>
T Parameter<T>::value() const {
  // A write on its way to the engine: the engine is about to hold it.
  if (handOffMarked()) return handOffValue_.load(std::memory_order_relaxed);
  void* engine = nullptr;
  if (component() != nullptr)
    if (ComponentAudioBase* audio = component()->audio())
      if (VL::DSP::EffectBase* effect = audio->audioDataForRead()) engine = audio->dspAddress(effect);
  const T e = converter_->cachedValue(engine, modulationOffset() != 0.0f);
  const float n = clamp01(converter_->toNormalized(e) - modulationResidual());
  return converter_->fromNormalized(n);
}

template <class T>
T Parameter<T>::engineForm(T x) {
  const float b = converter_->toNormalized(x);
  const float c = clamp01(b + modulationOffset());
  // Only what the modulation moved: a value outside the range (a refused
  // one from a preset) leaves no residual that would shift later reads.
  modulationResidual_.store(c - clamp01(b), std::memory_order_relaxed);
  return converter_->fromNormalized(c);
}

template <class T>
void Parameter<T>::applyToEngine(T x) {
  ComponentAudioBase* audio = component() != nullptr ? component()->audio() : nullptr;
  const bool apply = !hasFlags(kCacheOnly);
  if (audio == nullptr) {
    converter_->valueChanged(nullptr, engineForm(x), apply);
    return;
  }
  if (VL::AB::inAudioContext()) {
    // The audio thread: at once when it may touch the engine now, else when
    // the component's next callback runs.
    handOffValue_.store(x, std::memory_order_relaxed);
    audio->handOffFromAudioThread(*this);
    return;
  }
  if (audio->liveDsp() != nullptr) {
    // Processed: only the audio thread writes the live copy.
    handOffValue_.store(x, std::memory_order_relaxed);
    audio->handOff(*this);
    return;
  }
  const T v = engineForm(x);
  VL::ORA::DB::RackAccessLock lock;
  VL::DSP::EffectBase* effect = audio->audioDataForEdit(lock);
  converter_->valueChanged(effect != nullptr ? audio->dspAddress(effect) : nullptr, v, apply);
}

template <class T>
void Parameter<T>::applyHandOff(void* dsp) noexcept {
  try {
    converter_->valueChanged(dsp, engineForm(handOffValue_.load(std::memory_order_relaxed)), !hasFlags(kCacheOnly));
  } catch (...) {
    // Only the editing side's waits can fail (a futex error): the value
    // stays what the adaptor remembered.
  }
}

template <class T>
bool Parameter<T>::setTyped(T x, bool quiet) {
  if (sameValue(x, value()) && sameValue(x, pendingValue())) return false;
  pendingValue_.store(x, std::memory_order_relaxed);
  applyToEngine(x);
  reportValueChange(quiet);
  markChanged();
  return true;
}

template <class T>
bool Parameter<T>::setValue(int32_t value, bool quiet) {
  return setTyped(convert<T>(value), quiet);
}

template <class T>
bool Parameter<T>::setValue(bool value, bool quiet) {
  return setTyped(convert<T>(value), quiet);
}

template <class T>
bool Parameter<T>::setValue(float value, bool quiet) {
  // A NaN never reaches the engine (for an int it has no value at all).
  if (std::isnan(value)) return false;
  return setTyped(convert<T>(value), quiet);
}

template <class T>
void Parameter<T>::getValue(int32_t& out) const {
  out = readAs<int32_t>(value());
}

template <class T>
void Parameter<T>::getValue(bool& out) const {
  out = readAs<bool>(value());
}

template <class T>
void Parameter<T>::getValue(float& out) const {
  out = readAs<float>(value());
}

template <class T>
float Parameter<T>::normalizedValue() const {
  return converter_->toNormalized(value());
}

template <class T>
bool Parameter<T>::setNormalizedValue(float value, bool quiet) {
  if (std::isnan(value)) return false;
  return setTyped(converter_->fromNormalized(value), quiet);
}

template <class T>
void Parameter<T>::syncFromEngine() {
  const T current = value();
  if (sameValue(current, pendingValue())) return;
  pendingValue_.store(current, std::memory_order_relaxed);
  if (!hasFlags(kNoWriteBack)) {
    applyToEngine(current);
    if (!hasFlags(kNoNotify) && !engineSyncGuard()) notifyOwner();
  }
  if (component() != nullptr) component()->parameterValueChanged(*this);
  markChanged();
}

template <class T>
void Parameter<T>::setDefaultTyped(T x) {
  defaultValue_.store(x, std::memory_order_relaxed);
  pendingValue_.store(x, std::memory_order_relaxed);
  applyToEngine(x);
  reportValueChange(false);
  markChanged();
}

template <class T>
void Parameter<T>::setDefaultValue(int32_t value) {
  setDefaultTyped(convert<T>(value));
}

template <class T>
void Parameter<T>::setDefaultValue(bool value) {
  setDefaultTyped(convert<T>(value));
}

template <class T>
void Parameter<T>::setDefaultValue(float value) {
  if (std::isnan(value)) return;
  setDefaultTyped(convert<T>(value));
}

template <class T>
void Parameter<T>::getDefaultValue(int32_t& out) const {
  out = readAs<int32_t>(defaultValue());
}

template <class T>
void Parameter<T>::getDefaultValue(bool& out) const {
  out = readAs<bool>(defaultValue());
}

template <class T>
void Parameter<T>::getDefaultValue(float& out) const {
  out = readAs<float>(defaultValue());
}

template <class T>
void Parameter<T>::beginEdit() {
  ParameterBase::beginEdit();
  editStartValue_ = value();
}

template <class T>
void Parameter<T>::endEdit() {
  ParameterBase::endEdit();
  if (!hasFlags(kUndoable) || !movedDuringGesture(pendingValue(), editStartValue_)) return;
  ParameterUndoRecorder* recorder = undoRecorder();
  if (recorder == nullptr) return;
  assert(!VL::AB::inAudioContext());
  std::string stepName;
  try {
    // At most 18 code points: a longer name keeps 15 and "...".
    stepName = "Modify " + VL::GP::elideText(name(), 18);
  } catch (const std::exception&) {
    // A name that is not UTF-8: no step.
    return;
  }
  recorder->recordParameterEdit(stepName,
                                std::make_unique<VL::ORA::GUI::ParameterUndoRecordNoDo<T>>(*this, editStartValue_));
}

template <class T>
void Parameter<T>::writeXml(XmlNode& parent) const {
  if (!isStored()) return;
  T v = value();
  if (streamConverter_ != nullptr) v = streamConverter_->toStored(v);
  XmlNode element = parent.appendChildElement("parameter");
  if (element.isNull()) return;
  ParameterBase::writeXml(element);
  element.setAttribute("name", name());
  element.setAttribute("id", id());
  element.setAttribute("value", valueAttribute(v));
  converter_->writeXml(element);
  if (streamConverter_ != nullptr) streamConverter_->writeXml(element);
}

template <class T>
bool Parameter<T>::readXml(const XmlNode& element) {
  if (!isStored()) return true;
  std::string text;
  if (!element.getAttribute("id", text) || text != id()) return false;
  if (!ParameterBase::readXml(element)) return false;
  if (!element.getAttribute("value", text)) return false;
  T v = text.empty() ? T{} : parseValue<T>(text);
  converter_->readXml(element);
  if (streamConverter_ != nullptr) {
    streamConverter_->beginRead();
    streamConverter_->readXml(element);
    if (!streamConverter_->acceptsStoredForm()) return true;
    v = streamConverter_->fromStored(v);
  }
  setValue(v);
  return true;
}

template <class T>
void Parameter<T>::writeChunk(VL::GP::Stream& stream) const {
  ParameterBase::writeChunk(stream);
  ChunkBlockWrite block(stream, 1);
  if (isStored()) {
    T v = value();
    if (streamConverter_ != nullptr) v = streamConverter_->toStored(v);
    writeChunkValue(block, v);
    // The converters' nested blocks are not counted.
    {
      ChunkBlockWrite nested(stream, 1);
      converter_->writeChunk(stream);
      nested.finish();
    }
    {
      ChunkBlockWrite nested(stream, 1);
      if (streamConverter_ != nullptr) streamConverter_->writeChunk(stream);
      nested.finish();
    }
  }
  block.finish();
}

template <class T>
bool Parameter<T>::readChunk(VL::GP::Stream& stream) {
  return readChunkBlocks(stream, true);
}

template <class T>
bool Parameter<T>::checkChunk(VL::GP::Stream& stream) {
  return readChunkBlocks(stream, false);
}

template <class T>
bool Parameter<T>::readChunkBlocks(VL::GP::Stream& stream, bool apply) {
  if (!(apply ? ParameterBase::readChunk(stream) : ParameterBase::checkChunk(stream))) return false;
  ChunkBlockRead block(stream);
  if (!isStored()) return block.skipToEnd();
  T v = defaultValue();
  readChunkValue(block, v);
  if (streamConverter_ != nullptr && apply) streamConverter_->beginRead();
  // The nested blocks are read only while the value block lasts: a block
  // saved while the parameter was not stored holds none, and the bytes
  // after it belong to whatever follows.
  if (block.valid() && stream.tell() < block.end()) {
    ChunkBlockRead nested(stream);
    if (apply && nested.valid() && nested.start() < nested.end()) converter_->readChunk(stream);
    if (!nested.skipToEnd()) return false;
  }
  if (block.valid() && stream.tell() < block.end()) {
    ChunkBlockRead nested(stream);
    if (streamConverter_ != nullptr && apply) {
      if (nested.valid() && nested.start() < nested.end()) streamConverter_->readChunk(stream);
      v = streamConverter_->fromStored(v);
    }
    if (!nested.skipToEnd()) return false;
  } else if (streamConverter_ != nullptr && apply) {
    v = streamConverter_->fromStored(v);
  }
  if (!block.skipToEnd()) return false;
  if (!apply) return true;
  if (streamConverter_ != nullptr && !streamConverter_->acceptsStoredForm()) return true;
  loadedValue_ = v;
  setValue(v);
  return true;
}

template class Parameter<float>;
template class Parameter<bool>;
template class Parameter<int32_t>;

}  // namespace VL::ORA::COMP
