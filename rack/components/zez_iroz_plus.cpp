#include "rack/components/zez_iroz_plus.h"

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

static_assert(RunsAmplifierBlock<ZezIrozPlusAU>::value, "the head's pair runs the click-free stereo block");

void ZezIrozPlusAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("P0") != nullptr) return;
  createKnobParameter(*this, normal_, "Normal", "P0", &knobValueText);
  createKnobParameter(*this, overdrive_, "Overdrive", "P1", &knobValueText);
  createSwitchParameter(*this, channel_, "Channel", "O2", &onOffValueText);
  createKnobParameter(*this, bass_, "Bass", "B3", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M4", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T5", &knobValueText);
  createKnobParameter(*this, master_, "Master", "M6", &knobValueText);
  createKnobParameter(*this, presence_, "Presence", "P7", &knobValueText);
  createKnobParameter(*this, depth_, "Depth", "D8", &knobValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "P9", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "V10", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "S11", &knobValueText);
  createKnobParameter(*this, response_, "Response", "R12", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "B13", &knobValueText);
  // The lamp: read from the left model, never stored or automated.
  Parameter<bool>* lamp = createBoolParameter(*this, &lamp_, "Lamp", "L14", &onOffValueText, false, false);
  lamp->setFlags(ParameterBase::kBinary | ParameterBase::kModulatable | ParameterBase::kControllable |
                 ParameterBase::kUndoable);
}

std::unique_ptr<ComponentAudioBase> ZezIrozPlus::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<ZezIrozPlusAU>();
}

}  // namespace VL::ORA::COMP
