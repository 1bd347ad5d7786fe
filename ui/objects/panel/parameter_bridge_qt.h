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
// Threads: the user-interface thread only. The engine parameter takes what
// it needs of the rack itself; nothing here locks.

#include <QString>

#include <algorithm>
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
        parameter_(parameter),
        changeBit_(parameter.allocateObserverBit()),
        automationId_(parameter.automationIndex()) {}
  // Gives the change bit back.
  virtual ~ParameterBridgeQt() {
    if (changeBit_ != 0) parameter_.releaseObserverBits(changeBit_);
  }
  ParameterBridgeQt(const ParameterBridgeQt&) = delete;
  ParameterBridgeQt& operator=(const ParameterBridgeQt&) = delete;

  // The poll found this object's change bit set.
  virtual void parameterChanged() = 0;
  // The host automation number changed (already stored).
  virtual void parameterAutomationChanged() = 0;

  // One refresh: the parameter adopts what its engine holds (without
  // reporting it to the document), this object's change bit is consumed,
  // and a new automation number is taken.
  void poll() {
    parameter_.setEngineSyncGuard(true);
    parameter_.syncFromEngine();
    parameter_.setEngineSyncGuard(false);
    if (changeBit_ != 0 && (parameter_.changeFlags() & changeBit_) != 0) {
      parameter_.clearChangeFlags(changeBit_);
      parameterChanged();
    }
    const int32_t index = parameter_.automationIndex();
    if (index != automationId_) {
      automationId_ = index;
      parameterAutomationChanged();
    }
  }

  QComponentUI* owner() const { return owner_; }
  VL::ORA::COMP::ParameterBase& parameter() const { return parameter_; }
  uint32_t changeBit() const { return changeBit_; }
  int32_t automationId() const { return automationId_; }

 private:
  QComponentUI* owner_;
  VL::ORA::COMP::ParameterBase& parameter_;
  uint32_t changeBit_;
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

  // The value the object shows.
  virtual T value() const { return cachedValue_; }
  // Opens (true) or closes (false) the object's gesture on the engine
  // parameter.
  virtual void setTouched(bool touched) { setGesture(touched); }
  virtual bool isTouched() const { return touched_; }
  // The text of the shown position; empty without a text function.
  virtual QString valueString() const { return textOf(normalizedValue()); }
  virtual float normalizedValue() const { return finiteOrZero(parameter().normalizedValue()); }
  // Reads the engine and publishes a value that differs from the cached
  // one.
  virtual void parameterValueChanged() {
    const T v = readEngine();
    if (!differs(v, cachedValue_)) return;
    cachedValue_ = v;
    ui().publishValue(v);
  }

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

  QString name() const { return QString::fromUtf8(parameter().name().c_str()); }
  QString identifier() const { return QString::fromUtf8(parameter().id().c_str()); }
  int automationID() const { return automationId(); }
  bool modulated() const { return modulated_; }
  float normalizedModulatedValue() const { return clampUnit(normalizedValue() + parameter().modulationOffset()); }
  // Automatable and modulatable, and not a meta parameter.
  bool modulatable() const { return (parameter().flags() & 0x1C0u) == 0x140u; }
  bool automatable() const { return (parameter().flags() & 0x40u) != 0; }
  bool controllable() const { return (parameter().flags() & 0x800u) != 0; }
  T defaultValue() const {
    T v{};
    parameter().getDefaultValue(v);
    return v;
  }

 protected:
  // The engine value as this object reads it (the bool view of a float
  // parameter replaces it).
  virtual T readEngine() const { return typedRead(); }

  T typedRead() const {
    T v{};
    parameter().getValue(v);
    return v;
  }

  // The gesture itself: a change of state begins or ends the engine's
  // gesture and is announced.
  void setGesture(bool touched) {
    if (touched == touched_) return;
    if (touched)
      parameter().beginEdit();
    else
      parameter().endEdit();
    touched_ = touched;
    emit ui().onTouchedChanged();
  }

  // One edit from QML: a gesture of its own unless one is open, the write,
  // and the new value published.
  template <class Write>
  void edit(Write write) {
    const bool wasTouched = touched_;
    setGesture(true);
    write();
    parameterValueChanged();
    setGesture(wasTouched);
  }

  QString textOf(float normalized) const {
    std::string text;
    if (!parameter().valueTextFor(finiteOrZero(normalized), text)) return QString();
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
