#include "rack/components/rerur_izovavi.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void TweedLuxAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("vb") != nullptr) return;
  createKnobParameter(*this, bright_, "Bright", "vb", &oneToTwelveValueText);
  createKnobParameter(*this, normal_, "Normal", "vn", &oneToTwelveValueText);
  createKnobParameter(*this, tone_, "Tone", "t", &oneToTwelveValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Pw", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "Bi", &knobValueText);
  setParameterVersion(6, 4, 19, 15, 54);
}

std::unique_ptr<ComponentAudioBase> TweedLux::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TweedLuxAU>();
}

}  // namespace VL::ORA::COMP
