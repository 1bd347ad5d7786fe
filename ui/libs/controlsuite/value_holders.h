#pragma once

// Value holders of the control library (QML `VCTSBool`, `VCTSReal`): a
// document keeps internal state in one and exposes `value` through an
// alias. Changing the value through `update` (or `toggle`) is a method call,
// so the engine keeps a binding placed on `value`; a later change of the
// binding's inputs overwrites the value again. User-interface thread only.

#include <QObject>

namespace velorine_control_suite {

class Bool : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value WRITE update NOTIFY valueChanged FINAL)

 public:
  explicit Bool(QObject* parent = nullptr);

  bool value() const { return value_; }
  // Stores `value` and emits valueChanged when it differs.
  Q_INVOKABLE void update(bool value);
  // Negates the value (always a change).
  Q_INVOKABLE void toggle();

 signals:
  void valueChanged();

 private:
  bool value_ = false;
};

class Real : public QObject {
  Q_OBJECT
  Q_PROPERTY(qreal value READ value WRITE update NOTIFY valueChanged FINAL)

 public:
  explicit Real(QObject* parent = nullptr);

  qreal value() const { return value_; }
  // Stores `value` and emits valueChanged when it differs by more than a
  // relative 10^-12 (so 0.1 + 0.2 equals 0.3, and NaN changes nothing).
  Q_INVOKABLE void update(qreal value);

 signals:
  void valueChanged();

 private:
  qreal value_ = 0;
};

}  // namespace velorine_control_suite
