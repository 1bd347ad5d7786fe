#include "rack/components/vodarazu_zeve.h"

#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"
#include "rack/components/lfo_rate_binding.h"

namespace VL::ORA::COMP {

void rotateDegreesValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%+3.0f deg", double((n - 0.5f) * 360.0f));
}

void ElectricLadyAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("s") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "s", &onOffValueText);
  createKnobParameter(*this, colour_, "Color", "c", &knobValueText);
  createKnobParameter(*this, depth_, "Depth", "r", &knobValueText);
  createKnobParameter(*this, rate_, "Rate", "a", &lfoRateValueText<ElectricLadyAU>);
  createSwitchParameter(*this, static_, "Static", "m", &onOffValueText);
  createLampParameter(*this, lamp_, "LED", "l", &percentValueText)->clearFlags(ParameterBase::kBinary);
  createSwitchParameter(*this, invert_, "Invert", "i", &onOffValueText);
  createKnobParameter(*this, rotate_, "Rotate", "o", &rotateDegreesValueText);
  createKnobParameter(*this, mix_, "Mix", "x", &percentValueText);
  setParameterVersion(6, 1, 4, 9, 29);
}

void ElectricLadyAU::syncToTempo() { reapplyLfoRate(*this, "a"); }

std::unique_ptr<ComponentAudioBase> ElectricLady::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<ElectricLadyAU>();
}

}  // namespace VL::ORA::COMP
