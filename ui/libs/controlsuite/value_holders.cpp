#include "ui/libs/controlsuite/value_holders.h"

#include "ui/libs/controlsuite/real_compare.h"

namespace velorine_control_suite {

Bool::Bool(QObject* parent) : QObject(parent) {}

void Bool::update(bool value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged();
}

void Bool::toggle() {
  value_ = !value_;
  emit valueChanged();
}

Real::Real(QObject* parent) : QObject(parent) {}

void Real::update(qreal value) {
  if (!realsDiffer(value_, value)) return;
  value_ = value;
  emit valueChanged();
}

}  // namespace velorine_control_suite
