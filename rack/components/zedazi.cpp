#include "rack/components/zedazi.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void ZedaziDriveAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("f") != nullptr) return;
  createKnobParameter(*this, loCut_, "Lo Cut", "f", &oneToSixValueText);
  createKnobParameter(*this, bass_, "Bass", "b", &oneToTwelveValueText);
  createKnobParameter(*this, treble_, "Treble", "t", &oneToTwelveValueText);
  createKnobParameter(*this, presence_, "Presence", "p", &oneToTwelveValueText);
  createKnobParameter(*this, gain_, "Gain", "g", &oneToTwelveValueText);
  createKnobParameter(*this, master_, "Master", "m", &oneToTwelveValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Pw", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "Var", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "Bi", &knobValueText);
  createSwitchParameter(*this, bright_, "Bright", "Br", &onOffValueText);
  setParameterVersion(6, 8, 8, 16, 45);
}

std::unique_ptr<ComponentAudioBase> ZedaziDrive::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<ZedaziDriveAU>();
}

}  // namespace VL::ORA::COMP
