#include "rack/components/liftra.h"

#include <fmt/format.h>

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void liftraBoostText(float n, std::string& out, Component*) { out = fmt::format("{:+5.1f}dB", 30.0f * n); }

void LiftraAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("B") != nullptr) return;
  createKnobParameter(*this, gain_, "Boost", "B", &liftraBoostText);
  setParameterVersion(5, 10, 10, 12, 34);
}

}  // namespace VL::ORA::COMP
