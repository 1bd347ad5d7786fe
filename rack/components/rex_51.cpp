#include "rack/components/rex_51.h"

#include <tuple>

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

static_assert(RunsAmplifierBlock<Rex51AU>::value, "the head's pair runs the click-free stereo block");

void Rex51AU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("R0") != nullptr) return;
  createKnobParameter(*this, rhythm_, "Rhythm", "R0", &knobValueText);
  createKnobParameter(*this, lead_, "Lead", "L1", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B2", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M3", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T4", &knobValueText);
  createKnobParameter(*this, postGain_, "Post Gain", "P5", &knobValueText);
  createKnobParameter(*this, resonance_, "Resonance", "R6", &knobValueText);
  createKnobParameter(*this, presence_, "Presence", "P7", &knobValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "P8", &mainsFrequencyValueText);
  createKnobParameter(*this, variac_, "VAC", "V9", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "S10", &knobValueText);
  createKnobParameter(*this, response_, "Response", "R11", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "B12", &knobValueText);
  createSwitchParameter(*this, channel_, "Channel", "L13", &onOffValueText);
  createSwitchParameter(*this, hiGain_, "Hi Gain", "H14", &onOffValueText);
  createSwitchParameter(*this, bright_, "Bright", "B15", &onOffValueText);
  createSwitchParameter(*this, crunch_, "Crunch", "C16", &onOffValueText);
  // The lamps: read from the left model, never stored or automated.
  for (auto [adaptor, name, id] :
       {std::tuple<ValueAdaptor<bool>*, const char*, const char*>{&rhythmLamp_, "RhythmLamp", "R17"},
        {&leadLamp_, "LeadLamp", "L18"}}) {
    Parameter<bool>* lamp = createBoolParameter(*this, adaptor, name, id, &onOffValueText, false, false);
    lamp->setFlags(ParameterBase::kBinary | ParameterBase::kModulatable | ParameterBase::kControllable |
                   ParameterBase::kUndoable);
  }
}

std::unique_ptr<ComponentAudioBase> Rex51::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<Rex51AU>();
}

}  // namespace VL::ORA::COMP
