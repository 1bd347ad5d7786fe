#pragma once

// The bool and int families of parameter objects (see parameter_bridge_qt.h
// for the design they share):
//
// - QBoolParameterUI: a switch; `numSteps` is always 2.
// - QBoolFloatParameterUI: a switch over a float parameter: on when the
//   engine holds more than 0.5 (the first value, read at construction, is
//   the engine's bool view, "not 0"); a write stores 1.0 or 0.0.
// - QIntParameterUI: a selector or step knob over an int parameter
//   (Parameter<int32_t>); `minimumValue` and `maximumValue` are the
//   converter's values at positions 0 and 1, fixed at construction.
// - QIntLatchParameterUI: as the float latch (float_parameter_ui.h) on int
//   values; the latched position is always that of a whole step.
//
// All value properties of these classes share onValueChanged.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include <cstdint>

#include "ui/objects/panel/parameter_bridge_qt.h"

namespace vl::ampora::qt {

class QBoolParameterUI : public QObject, public QParameterUIBase<QBoolParameterUI, bool> {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString identifier READ identifier CONSTANT)
  Q_PROPERTY(int numSteps READ numSteps CONSTANT)
  Q_PROPERTY(bool valuePreset READ defaultValue CONSTANT)
  Q_PROPERTY(bool valueDefault READ defaultValue CONSTANT)
  Q_PROPERTY(bool value READ value WRITE setValue NOTIFY onValueChanged)
  Q_PROPERTY(bool touched READ isTouched WRITE setTouched NOTIFY onTouchedChanged)
  Q_PROPERTY(QString valueStr READ valueString NOTIFY onValueChanged)
  Q_PROPERTY(int automationID READ automationID NOTIFY onAutomationIDChanged)
  Q_PROPERTY(bool modulatable READ modulatable CONSTANT)
  Q_PROPERTY(bool modulated READ modulated NOTIFY onModulatedChanged)
  Q_PROPERTY(float normalizedValue READ normalizedValue WRITE setNormalizedValue NOTIFY onValueChanged)
  Q_PROPERTY(float normalizedModulatedValue READ normalizedModulatedValue NOTIFY onNormalizedModulatedValueChanged)
  Q_PROPERTY(bool automatable READ automatable CONSTANT)
  Q_PROPERTY(bool controllable READ controllable CONSTANT)

 public:
  QBoolParameterUI(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter) : QParameterUIBase(owner, parameter) {}

  int numSteps() const { return 2; }
  void publishValue(bool value) {
    (void)value;
    emit onValueChanged();
  }

  Q_INVOKABLE vl::ampora::qt::QComponentUI* getQComponentUI() const;

 public slots:
  void setToDefaultValue() { setValue(defaultValue()); }
  void setToPresetValue() { setToDefaultValue(); }
  void setValue(bool value);
  void setNormalizedValue(float position);

 signals:
  void onValueChanged();
  void onTouchedChanged();
  void onAutomationIDChanged();
  void onModulatedChanged();
  void onNormalizedModulatedValueChanged();
};

class QBoolFloatParameterUI : public QBoolParameterUI {
  Q_OBJECT

 public:
  QBoolFloatParameterUI(QComponentUI* owner, VL::ORA::COMP::ParameterBase& parameter)
      : QBoolParameterUI(owner, parameter) {}

 protected:
  bool readEngine() const override {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr && p->asFloat() > 0.5f;
  }
};

// Only for an int parameter (the factories refuse others).
class QIntParameterUI : public QObject, public QParameterUIBase<QIntParameterUI, int32_t> {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString identifier READ identifier CONSTANT)
  Q_PROPERTY(int numSteps READ numSteps CONSTANT)
  Q_PROPERTY(int valuePreset READ defaultValue CONSTANT)
  Q_PROPERTY(int valueDefault READ defaultValue CONSTANT)
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY onValueChanged)
  Q_PROPERTY(float normalizedValue READ normalizedValue WRITE setNormalizedValue NOTIFY onValueChanged)
  Q_PROPERTY(bool touched READ isTouched WRITE setTouched NOTIFY onTouchedChanged)
  Q_PROPERTY(QString valueStr READ valueString NOTIFY onValueChanged)
  Q_PROPERTY(int automationID READ automationID NOTIFY onAutomationIDChanged)
  Q_PROPERTY(bool modulatable READ modulatable CONSTANT)
  Q_PROPERTY(bool modulated READ modulated NOTIFY onModulatedChanged)
  Q_PROPERTY(float normalizedModulatedValue READ normalizedModulatedValue NOTIFY onNormalizedModulatedValueChanged)
  Q_PROPERTY(int minimumValue READ minimumValue CONSTANT)
  Q_PROPERTY(int maximumValue READ maximumValue CONSTANT)
  Q_PROPERTY(bool automatable READ automatable CONSTANT)
  Q_PROPERTY(bool controllable READ controllable CONSTANT)

 public:
  QIntParameterUI(QComponentUI* owner, VL::ORA::COMP::Parameter<int32_t>& parameter);

  int numSteps() const {
    const VL::ORA::COMP::ParameterBase* p = engineParameter();
    return p != nullptr ? p->stepCount() : 0;
  }
  int minimumValue() const { return minimumValue_; }
  int maximumValue() const { return maximumValue_; }
  // A panel's own range in place of the converter's (the matched
  // cabinets': their cabinet numbers); writes are kept within it.
  void setRange(int32_t minimum, int32_t maximum) {
    minimumValue_ = minimum;
    maximumValue_ = maximum;
  }
  virtual void publishValue(int32_t value) {
    (void)value;
    emit onValueChanged();
  }

  Q_INVOKABLE vl::ampora::qt::QComponentUI* getQComponentUI() const;

 public slots:
  void setToDefaultValue() { setValue(defaultValue()); }
  void setToPresetValue() { setToDefaultValue(); }
  virtual void setValue(int value);
  virtual void setNormalizedValue(float position);
  // The text the parameter shows for the value (which need not be the
  // current one); a parameter with a single value gives the text of
  // position 0.
  QString convertValueToString(int value) const;

 signals:
  void onValueChanged();
  void onTouchedChanged();
  void onAutomationIDChanged();
  void onModulatedChanged();
  void onNormalizedModulatedValueChanged();

 protected:
  int32_t limitValue(int32_t value) const;
  // The typed parameter; null once detached.
  VL::ORA::COMP::Parameter<int32_t>* typedParameter() const { return attached() ? &typedParameter_ : nullptr; }

  int32_t minimumValue_ = 0;
  int32_t maximumValue_ = 0;

 private:
  VL::ORA::COMP::Parameter<int32_t>& typedParameter_;
};

class QIntLatchParameterUI : public QIntParameterUI {
  Q_OBJECT

 public:
  QIntLatchParameterUI(QComponentUI* owner, VL::ORA::COMP::Parameter<int32_t>& parameter);

  int32_t value() const override;
  float normalizedValue() const override { return latched_; }
  QString valueString() const override { return textOf(latched_); }
  bool isTouched() const override { return latchTouched_; }
  void setTouched(bool touched) override;
  void publishValue(int32_t value) override;
  float latchedPosition() const { return latched_; }

 public slots:
  void setValue(int value) override;
  void setNormalizedValue(float position) override;

 private:
  float positionOf(int32_t value) const;

  float latched_ = 0.0f;
  bool latchTouched_ = false;
};

}  // namespace vl::ampora::qt
