#include "ui/objects/panel/bool_int_parameter_ui.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

using VL::ORA::COMP::Parameter;

// ---------------------------------------------------------------------------
// QBoolParameterUI

QComponentUI* QBoolParameterUI::getQComponentUI() const {
  QQmlEngine::setObjectOwnership(owner(), QQmlEngine::CppOwnership);
  return owner();
}

void QBoolParameterUI::setValue(bool value) {
  edit([&] { parameter().setValue(value); });
}

void QBoolParameterUI::setNormalizedValue(float position) {
  if (std::isnan(position)) return;
  const float limited = clampUnit(position);
  edit([&] { parameter().setNormalizedValue(limited); });
}

// ---------------------------------------------------------------------------
// QIntParameterUI

QIntParameterUI::QIntParameterUI(QComponentUI* owner, Parameter<int32_t>& parameter)
    : QParameterUIBase(owner, parameter), typedParameter_(parameter) {
  const int32_t a = parameter.converter().fromNormalized(0.0f);
  const int32_t b = parameter.converter().fromNormalized(1.0f);
  minimumValue_ = a;
  maximumValue_ = b;
}

QComponentUI* QIntParameterUI::getQComponentUI() const {
  QQmlEngine::setObjectOwnership(owner(), QQmlEngine::CppOwnership);
  return owner();
}

int32_t QIntParameterUI::limitValue(int32_t value) const {
  return std::clamp(value, std::min(minimumValue_, maximumValue_), std::max(minimumValue_, maximumValue_));
}

void QIntParameterUI::setValue(int value) {
  const int32_t limited = limitValue(value);
  edit([&] { parameter().setValue(limited); });
}

void QIntParameterUI::setNormalizedValue(float position) {
  if (std::isnan(position)) return;
  const float limited = clampUnit(position);
  edit([&] { parameter().setNormalizedValue(limited); });
}

QString QIntParameterUI::convertValueToString(int value) const {
  float position = 0.0f;
  if (maximumValue_ != minimumValue_)
    position = float((double(value) - double(minimumValue_)) / (double(maximumValue_) - double(minimumValue_)));
  return textOf(clampUnit(position));
}

// ---------------------------------------------------------------------------
// QIntLatchParameterUI

QIntLatchParameterUI::QIntLatchParameterUI(QComponentUI* owner, Parameter<int32_t>& parameter)
    : QIntParameterUI(owner, parameter), latched_(positionOf(cachedValue_)) {}

float QIntLatchParameterUI::positionOf(int32_t value) const {
  const Parameter<int32_t>* typed = typedParameter();
  return typed != nullptr ? clampUnit(typed->converter().toNormalized(value)) : latched_;
}

int32_t QIntLatchParameterUI::value() const {
  const Parameter<int32_t>* typed = typedParameter();
  return typed != nullptr ? typed->converter().fromNormalized(latched_) : cachedValue_;
}

void QIntLatchParameterUI::publishValue(int32_t value) {
  latched_ = positionOf(value);
  QIntParameterUI::publishValue(value);
}

void QIntLatchParameterUI::setValue(int value) {
  if (!attached()) return;
  latched_ = positionOf(limitValue(value));
  QIntParameterUI::publishValue(value);
}

void QIntLatchParameterUI::setNormalizedValue(float position) {
  const Parameter<int32_t>* typed = typedParameter();
  if (std::isnan(position) || typed == nullptr) return;
  // The position of the step the converter picks, never the one given.
  latched_ = positionOf(typed->converter().fromNormalized(clampUnit(position)));
  QIntParameterUI::publishValue(value());
}

void QIntLatchParameterUI::setTouched(bool touched) {
  if (touched == latchTouched_ || !attached()) return;
  latchTouched_ = touched;
  if (!touched) {
    // The release: the latched position is written as one gesture.
    const bool engineTouched = touched_;
    latchTouched_ = true;
    setGesture(true);
    parameter().setNormalizedValue(latched_);
    const int32_t v = readEngine();
    if (differs(v, cachedValue_)) {
      cachedValue_ = v;
      publishValue(v);
    }
    latchTouched_ = engineTouched;
    setGesture(engineTouched);
  }
  emit onTouchedChanged();
}

}  // namespace vl::ampora::qt
