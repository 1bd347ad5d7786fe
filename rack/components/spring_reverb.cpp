#include "rack/components/spring_reverb.h"

#include "dsp/base/exp2_table.h"
#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

void springReverbTimeText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%.3g s", double(VL::DSP::exp2Lookup(597.947f * n + 1000.6843f)));
}

void SpringReverbAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Tm") != nullptr) return;
  createKnobParameter(*this, time_, "Size", "Tm", &springReverbTimeText);
  createKnobParameter(*this, mix_, "Mix", "Wet", &percentValueText);
  createKnobParameter(*this, length_, "Spring Length", "SpringLength", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, lowDamp_, "Low Damp", "H", &knobValueText);
  createKnobParameter(*this, highDamp_, "High Damp", "L", &knobValueText);
  createSwitchParameter(*this, mute_, "Mute", "iM", &onOffValueText)->setVersionCode(503021651);
}

std::unique_ptr<ComponentAudioBase> SpringReverb::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<SpringReverbAU>();
}

}  // namespace VL::ORA::COMP
