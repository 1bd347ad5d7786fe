#include "rack/component/stompdeck_interface.h"

#include <cmath>

namespace VL::ORA::COMP {

void StompdeckInterfaceBase::setSampleRate(float rate) {
  if (!std::isfinite(rate) || rate <= 0.0f) return;
  blockRate_ = rate * 0.0078125f;
  speedDecay_ = float(std::pow(0.5, 5.0 / double(blockRate_)));
}

}  // namespace VL::ORA::COMP
