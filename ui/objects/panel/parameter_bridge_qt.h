#pragma once

// The native half of every parameter object a component panel publishes to
// QML. A parameter object shows one engine parameter of the panel's
// component and moves it:
//
// - reads: the value it last published (`cachedValue`), the normalised
//   value, the value text, default, host automation number and modulation
//   state of the engine parameter;
// - edits: every write from QML runs inside a touch gesture (beginEdit /
//   endEdit), so the host hears the begin and end of the edit and the
//   engine records one "Modify <name>" undo step per gesture that moved the
//   value; while QML holds `touched` the whole drag is one gesture;
// - the poll: the panel's refresh tick (QComponentUI::updateFromEngine)
//   calls `poll` on each object in creation order; the object learns of
//   changes made elsewhere (host automation, modulation, controllers, undo)
//   through its own bit in the engine parameter's change flags and emits
//   its change signals only for what really changed.
//
// ParameterBridgeQt is what the panel's poll list holds; QParameterUIBase
// is the shared body of the concrete QObject classes (float_parameter_ui.h,
// bool_int_parameter_ui.h), which derive from QObject first and from the
// template second and provide the signals the template emits
// (onTouchedChanged, onAutomationIDChanged, onModulatedChanged,
// onNormalizedModulatedValueChanged) and `publishValue`.
//
// Bad input from QML: a NaN written as a value or a position is ignored;
// positions are limited to 0..1 and values to the converter's range; a
// value or position read from the engine that is not a number is shown
// as 0.
//
// Detached (the component went on another thread, QComponentUI::
// componentDestroyed): the object has given its change bit back and forgotten
// its parameter; from then on it never reaches the engine: the poll and
// every write do nothing, reads give empty texts and zeros, the value shown
// last stays.
//
// Threads: the user-interface thread only, except `detach`, which the
// thread destroying the component calls while the user interface no longer
// uses the panel. The engine parameter takes what it needs of the rack
// itself; nothing here locks.

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "rack/component/parameter.h"

namespace vl::ampora::qt {

class QComponentUI;

class ParameterBridgeQt {
 public:
  // Takes a change bit of the parameter (none when all 31 are taken: the
  // object then never hears of changes made elsewhere) and the parameter's
  // host automation number.
  ParameterBridgeQt(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter)
      : owner_(owner),
        parameter_(&parameter),
        changeBit_(parameter.allocateObserverBit()),
        automationId_(parameter.automationIndex()) {}
  // Gives the change bit back (unless detached).
  virtual ~ParameterBridgeQt() { detach(); }
  ParameterBridgeQt(const ParameterBridgeQt&) = delete;
  ParameterBridgeQt& operator=(const ParameterBridgeQt&) = delete;

  // The poll found this object's change bit set.
  virtual void parameterChanged() = 0;
  // The host automation number changed (already stored).
  virtual void parameterAutomationChanged() = 0;

  // One refresh: the parameter adopts what its engine holds (without
  // reporting it to the document), this object's change bit is consumed,
  // and a new automation number is taken.
  // Nothing once detached.
  void poll() {
    VL::ORA::COMP::ParameterBase* p = engineParameter();
    if (p == nullptr) return;
    p->setEngineSyncGuard(true);
    p->syncFromEngine();
    p->setEngineSyncGuard(false);
    const uint32_t bit = changeBit();
    if (bit != 0 && (p->changeFlags() & bit) != 0) {
      p->clearChangeFlags(bit);
      parameterChanged();
    }
    const int32_t index = p->automationIndex();
    if (index != automationId_) {
      automationId_ = index;
      parameterAutomationChanged();
    }
  }

  // Gives the change bit back and forgets the parameter, at once and for
  // good; a second call does nothing.
  void detach() {
    VL::ORA::COMP::ParameterBase* p = parameter_.load(std::memory_order_acquire);
    if (p == nullptr) return;
    const uint32_t bit = changeBit_.exchange(0);
    if (bit != 0) p->releaseObserverBits(bit);
    parameter_.store(nullptr, std::memory_order_release);
  }
  bool attached() const { return engineParameter() != nullptr; }

  QComponentUI* owner() const { return owner_; }
  // The parameter; only while attached.
  VL::ORA::COMP::ParameterBase& parameter() const { return *engineParameter(); }
  // The parameter, null once detached.
  VL::ORA::COMP::ParameterBase* engineParameter() const { return parameter_.load(std::memory_order_acquire); }
  uint32_t changeBit() const { return changeBit_.load(std::memory_order_relaxed); }
  int32_t automationId() const { return automationId_; }

  // How many parameter objects hold a touch gesture open now (QML holds
  // `touched` through a drag). The editor's undo and redo wait for none:
  // a step undone beneath an open gesture would take the gesture's record
  // into the wrong step. User-interface thread.
  static int openTouchCount() { return openTouches(); }

 protected:
  static int& openTouches() {
    static int count = 0;
    return count;
  }

 private:
  QComponentUI* owner_;
  std::atomic<VL::ORA::COMP::ParameterBase*> parameter_;
  std::atomic<uint32_t> changeBit_;
  int32_t automationId_;
};

// A number that is not one is shown as 0.
inline float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }
inline float clampUnit(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

template <class UI, class T>
class QParameterUIBase : public ParameterBridgeQt {
 public:
  QParameterUIBase(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter)
      : ParameterBridgeQt(owner, parameter), cachedValue_(typedRead()) {}
  // An object that goes while touched no longer holds a gesture open.
  ~QParameterUIBase() override {
    if (touched_) --openTouches();
  }

  // The value the object shows.
  virtual T value() const { return cachedValue_; }
  // Opens (true) or closes (false) the object's gesture on the engine
  // parameter.
  virtual void setTouched(bool touched) { setGesture(touched); }
  virtual bool isTouched() const { return touched_; }
  // The text of the shown position; empty without a text function.
  virtual QString valueString() const { return textOf(normalizedValue()); }
  virtual float normalizedValue() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr ? finiteOrZero(p->normalizedValue()) : 0.0f;
  }
  // Reads the engine and publishes a value that differs from the cached
  // one.
  virtual void parameterValueChanged() {
    const T v = readEngine();
    if (!differs(v, cachedValue_)) return;
    cachedValue_ = v;
    ui().publishValue(v);
  }

  // From the poll, which runs only while attached.
  void parameterChanged() override {
    const bool modulated = parameter().isModulated();
    if (modulated != modulated_) {
      modulated_ = modulated;
      emit ui().onModulatedChanged();
    }
    if (modulated_) emit ui().onNormalizedModulatedValueChanged();
    parameterValueChanged();
  }
  void parameterAutomationChanged() override { emit ui().onAutomationIDChanged(); }

  QString name() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr ? QString::fromUtf8(p->name().c_str()) : QString();
  }
  QString identifier() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr ? QString::fromUtf8(p->id().c_str()) : QString();
  }
  int automationID() const { return automationId(); }
  bool modulated() const { return modulated_; }
  float normalizedModulatedValue() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return clampUnit(normalizedValue() + (p != nullptr ? p->modulationOffset() : 0.0f));
  }
  // Automatable and modulatable, and not a meta parameter.
  bool modulatable() const { return (flags() & 0x1C0u) == 0x140u; }
  bool automatable() const { return (flags() & 0x40u) != 0; }
  bool controllable() const { return (flags() & 0x800u) != 0; }
  T defaultValue() const {
    T v{};
    if (const VL::ORA::COMP::ParameterBase* p = engineParameter()) p->getDefaultValue(v);
    return v;
  }

 protected:
  // The engine value as this object reads it (the bool view of a float
  // parameter replaces it).
  virtual T readEngine() const { return typedRead(); }

  T typedRead() const {
    T v{};
    if (const VL::ORA::COMP::ParameterBase* p = engineParameter()) p->getValue(v);
    return v;
  }
  uint32_t flags() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr ? p->flags() : 0u;
  }

  // The gesture itself: a change of state begins or ends the engine's
  // gesture and is announced. Nothing once detached.
  void setGesture(bool touched) {
    VL::ORA::COMP::ParameterBase* p = engineParameter();
    if (touched == touched_ || p == nullptr) return;
    if (touched)
      p->beginEdit();
    else
      p->endEdit();
    touched_ = touched;
    openTouches() += touched ? 1 : -1;
    emit ui().onTouchedChanged();
  }

  // One edit from QML: a gesture of its own unless one is open, the write,
  // and the new value published. Nothing once detached.
  template <class Write>
  void edit(Write write) {
    if (!attached()) return;
    const bool wasTouched = touched_;
    setGesture(true);
    write();
    parameterValueChanged();
    setGesture(wasTouched);
  }

  QString textOf(float normalized) const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    std::string text;
    if (p == nullptr || !p->valueTextFor(finiteOrZero(normalized), text)) return QString();
    return QString::fromUtf8(text.c_str());
  }

  // Floats: a NaN on either side counts as no change.
  static bool differs(T a, T b) {
    if constexpr (std::is_same_v<T, float>)
      return a < b || a > b;
    else
      return a != b;
  }

  T cachedValue_;
  bool touched_ = false;
  bool modulated_ = false;

 private:
  UI& ui() { return static_cast<UI&>(*this); }
};

}  // namespace vl::ampora::qt
