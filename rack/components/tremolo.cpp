#include "rack/components/tremolo.h"

#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"
#include "rack/components/lfo_rate_binding.h"

namespace VL::ORA::COMP {

void TremoloAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Ts") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "Ts", &onOffValueText);
  createKnobParameter(*this, width_, "Width", "Wdt", &knobValueText);
  createKnobParameter(*this, rate_, "Rate", "Rt", &lfoRateValueText<TremoloAU>);
  createSwitchParameter(*this, pan_, "Pan", "Pan", &panSwitchValueText, false);
  createKnobParameter(*this, intensity_, "Intensity", "Int", &knobValueText);
  createKnobParameter(*this, down_, "Down", "Dn", &knobValueText);
  createKnobParameter(*this, up_, "Up", "Up", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "Lmp", &knobValueText);
}

void TremoloAU::syncToTempo() { reapplyLfoRate(*this, "Rt"); }

std::unique_ptr<ComponentAudioBase> Tremolo::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TremoloAU>();
}

}  // namespace VL::ORA::COMP
