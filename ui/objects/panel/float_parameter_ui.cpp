#include "ui/objects/panel/float_parameter_ui.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

using VL::ORA::COMP::Parameter;
using VL::ORA::COMP::ParameterBase;

// ---------------------------------------------------------------------------
// QFloatParameterUIBase

QFloatParameterUIBase::QFloatParameterUIBase(QComponentUI* owner, ParameterBase& parameter)
    : QParameterUIBase(owner, parameter) {
  if (parameter.isFloat()) typedParameter_ = dynamic_cast<Parameter<float>*>(&parameter);
  if (typedParameter_ != nullptr) {
    const float a = typedParameter_->converter().fromNormalized(0.0f);
    const float b = typedParameter_->converter().fromNormalized(1.0f);
    if (std::isfinite(a) && std::isfinite(b)) {
      lowest_ = std::min(a, b);
      highest_ = std::max(a, b);
    }
  }
}

void QFloatParameterUIBase::publishValue(float value) {
  (void)value;
  emit onValueStrChanged();
}

QComponentUI* QFloatParameterUIBase::getQComponentUI() const {
  QQmlEngine::setObjectOwnership(owner(), QQmlEngine::CppOwnership);
  return owner();
}

float QFloatParameterUIBase::limitValue(float value) const { return std::clamp(value, lowest_, highest_); }

// ---------------------------------------------------------------------------
// QFloatParameterUI

void QFloatParameterUI::publishValue(float value) {
  QFloatParameterUIBase::publishValue(value);
  emit onValueChanged();
}

void QFloatParameterUI::setToDefaultValue() { setValue(defaultValue()); }

void QFloatParameterUI::setValue(float value) {
  if (std::isnan(value)) return;
  const float limited = limitValue(value);
  edit([&] { parameter().setValue(limited); });
}

void QFloatParameterUI::setNormalizedValue(float position) {
  if (std::isnan(position)) return;
  const float limited = clampUnit(position);
  edit([&] { parameter().setNormalizedValue(limited); });
}

// ---------------------------------------------------------------------------
// QFloatReadOnlyParameterUI

void QFloatReadOnlyParameterUI::publishValue(float value) {
  QFloatParameterUIBase::publishValue(value);
  emit onValueChanged();
}

// ---------------------------------------------------------------------------
// QFloatLatchParameterUI

QFloatLatchParameterUI::QFloatLatchParameterUI(QComponentUI* owner, Parameter<float>& parameter)
    : QFloatParameterUI(owner, parameter), latched_(positionOf(cachedValue_)) {}

float QFloatLatchParameterUI::positionOf(float value) const {
  const Parameter<float>* typed = typedParameter();
  return typed != nullptr ? clampUnit(typed->converter().toNormalized(value)) : latched_;
}

float QFloatLatchParameterUI::value() const {
  const Parameter<float>* typed = typedParameter();
  return typed != nullptr ? finiteOrZero(typed->converter().fromNormalized(latched_)) : cachedValue_;
}

void QFloatLatchParameterUI::publishValue(float value) {
  latched_ = positionOf(value);
  QFloatParameterUI::publishValue(value);
}

void QFloatLatchParameterUI::setValue(float value) {
  if (std::isnan(value) || !attached()) return;
  latched_ = positionOf(limitValue(value));
  QFloatParameterUI::publishValue(value);
}

void QFloatLatchParameterUI::setNormalizedValue(float position) {
  if (std::isnan(position) || !attached()) return;
  latched_ = clampUnit(position);
  QFloatParameterUI::publishValue(position);
}

void QFloatLatchParameterUI::setTouched(bool touched) {
  if (touched == latchTouched_ || !attached()) return;
  latchTouched_ = touched;
  if (!touched) {
    // The release: the latched position is written as one gesture.
    const bool engineTouched = touched_;
    latchTouched_ = true;
    setGesture(true);
    parameter().setNormalizedValue(latched_);
    const float v = readEngine();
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
