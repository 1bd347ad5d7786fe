#include "rack/components/frost_verb.h"

#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

void FrostVerbAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("C") != nullptr) return;
  createKnobParameter(*this, color_, "Color", "C", &unitValueText);
  createKnobParameter(*this, ice_, "Ice", "I", &unitValueText);
  createKnobParameter(*this, size_, "Size", "S", &unitValueText);
  createKnobParameter(*this, mix_, "Mix", "M", &frostVerbMixValueText);
  createSwitchParameter(*this, mute_, "Mute", "U", &onOffValueText);
  Parameter<bool>* freeze = createSwitchParameter(*this, freeze_, "Freeze", "F", &onOffValueText);
  // The stamp of 10, 6, 23, 15, 11 on "Freeze" alone.
  freeze->setVersionCode(10 * 100000000 + 6 * 1000000 + 23 * 10000 + 15 * 100 + 11);
}

void frostVerbMixValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%5.1f %%", double(n * 100.0f));
}

std::unique_ptr<ComponentAudioBase> FrostVerb::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<FrostVerbAU>();
}

}  // namespace VL::ORA::COMP
