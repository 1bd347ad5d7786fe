#pragma once

// The float family of parameter objects (see parameter_bridge_qt.h for the
// design they share):
//
// - QFloatParameterUI: a knob or slider; `value` and `normalizedValue` are
//   writable, each write one gesture unless QML holds `touched`;
// - QFloatReadOnlyParameterUI: a readout; the same reads, no writes;
// - QFloatLatchParameterUI: a control whose edits are held in a latched
//   position while it is touched and written to the engine once, as one
//   gesture and one undo step, when it is released. The release emits
//   onTouchedChanged three times (gesture begin, gesture end, release),
//   the press once. While held, an engine change of the parameter seen by
//   the poll overwrites the latch.
//
// Every value change emits onValueStrChanged and then onValueChanged.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include <limits>

#include "ui/objects/panel/parameter_bridge_qt.h"

namespace vl::ampora::qt {

class QFloatParameterUIBase : public QObject, public QParameterUIBase<QFloatParameterUIBase, float> {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString identifier READ identifier CONSTANT)
  Q_PROPERTY(float valuePreset READ valuePreset CONSTANT)
  Q_PROPERTY(float valueDefault READ valueDefault CONSTANT)
  Q_PROPERTY(QString valueStr READ valueString NOTIFY onValueStrChanged)
  Q_PROPERTY(int automationID READ automationID NOTIFY onAutomationIDChanged)
  Q_PROPERTY(bool touched READ isTouched WRITE setTouched NOTIFY onTouchedChanged)
  Q_PROPERTY(bool modulatable READ modulatable CONSTANT)
  Q_PROPERTY(bool modulated READ modulated NOTIFY onModulatedChanged)
  Q_PROPERTY(float normalizedModulatedValue READ normalizedModulatedValue NOTIFY onNormalizedModulatedValueChanged)
  Q_PROPERTY(bool automatable READ automatable CONSTANT)
  Q_PROPERTY(bool controllable READ controllable CONSTANT)

 public:
  QFloatParameterUIBase(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter);

  float valuePreset() const { return finiteOrZero(defaultValue()); }
  float valueDefault() const { return finiteOrZero(defaultValue()); }
  // Emits the signals of a new value.
  virtual void publishValue(float value);

  Q_INVOKABLE vl::ampora::qt::QComponentUI* getQComponentUI() const;

 signals:
  void onValueStrChanged();
  void onTouchedChanged();
  void onAutomationIDChanged();
  void onModulatedChanged();
  void onNormalizedModulatedValueChanged();

 protected:
  // A value limited to the converter's range (that of positions 0 and 1)
  // when the parameter is a float one with a finite range.
  float limitValue(float value) const;
  // The typed parameter; null when the parameter is not a float one, and
  // once detached.
  VL::ORA::COMP::Parameter<float>* typedParameter() const { return attached() ? typedParameter_ : nullptr; }

 private:
  VL::ORA::COMP::Parameter<float>* typedParameter_ = nullptr;
  float lowest_ = -std::numeric_limits<float>::infinity();
  float highest_ = std::numeric_limits<float>::infinity();
};

class QFloatParameterUI : public QFloatParameterUIBase {
  Q_OBJECT
  Q_PROPERTY(float value READ value WRITE setValue NOTIFY onValueChanged)
  Q_PROPERTY(float normalizedValue READ normalizedValue WRITE setNormalizedValue NOTIFY onValueChanged)

 public:
  QFloatParameterUI(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter)
      : QFloatParameterUIBase(owner, parameter) {}
  void publishValue(float value) override;

 public slots:
  void setToDefaultValue();
  void setToPresetValue() { setToDefaultValue(); }
  virtual void setValue(float value);
  virtual void setNormalizedValue(float position);

 signals:
  void onValueChanged();
};

class QFloatReadOnlyParameterUI : public QFloatParameterUIBase {
  Q_OBJECT
  Q_PROPERTY(float value READ value NOTIFY onValueChanged)
  Q_PROPERTY(float normalizedValue READ normalizedValue NOTIFY onValueChanged)

 public:
  QFloatReadOnlyParameterUI(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter)
      : QFloatParameterUIBase(owner, parameter) {}
  void publishValue(float value) override;

 signals:
  void onValueChanged();
};

// Only for a float parameter (the factory refuses others).
class QFloatLatchParameterUI : public QFloatParameterUI {
  Q_OBJECT

 public:
  QFloatLatchParameterUI(QComponentUI* owner, VL::ORA::COMP::Parameter<float>& parameter);

  float value() const override;
  float normalizedValue() const override { return latched_; }
  QString valueString() const override { return textOf(latched_); }
  bool isTouched() const override { return latchTouched_; }
  void setTouched(bool touched) override;
  void publishValue(float value) override;
  float latchedPosition() const { return latched_; }

 public slots:
  void setValue(float value) override;
  void setNormalizedValue(float position) override;

 private:
  float positionOf(float value) const;

  float latched_ = 0.0f;
  bool latchTouched_ = false;
};

}  // namespace vl::ampora::qt
