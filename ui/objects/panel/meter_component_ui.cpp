#include "ui/objects/panel/meter_component_ui.h"

namespace vl::ampora::qt {

bool isEffectInactive(const QComponentUI& panel) {
  const VL::ORA::COMP::Component* component = panel.component();
  return component == nullptr || component->isOff();
}

void QStereoMeterComponentUI::updateFromEngine() {
  QComponentUI::updateFromEngine();
  const std::pair<float, float> shown = isEffectInactive(*this) ? std::pair<float, float>(0.0f, 0.0f) : levels();
  leftLevelMeter_.setLevel(shown.first);
  rightLevelMeter_.setLevel(shown.second);
}

void QMeterComponentUI::updateFromEngine() {
  QComponentUI::updateFromEngine();
  const float value = isEffectInactive(*this) ? 1.0f : computeMeterValue();
  if (!(value < meterValue_ || value > meterValue_)) return;
  meterValue_ = value;
  emit meterValueChanged();
}

}  // namespace vl::ampora::qt
