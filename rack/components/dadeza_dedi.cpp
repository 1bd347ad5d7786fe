#include "rack/components/dadeza_dedi.h"

#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"
#include "rack/components/lfo_rate_binding.h"
#include "rack/components/vodarazu_zeve.h"

namespace VL::ORA::COMP {

OrangePhaserAU::OrangePhaserAU() {
  notches_.lo = float(Model::kMinNotches);
  notches_.hi = float(Model::kMaxNotches);
}

void OrangePhaserAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("s") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "s", &onOffValueText);
  createKnobParameter(*this, rate_, "Rate", "p", &lfoRateValueText<OrangePhaserAU>);
  Parameter<int32_t>* notches = createIntParameter(
      *this, &notches_, "Notches", "n", &intRangeValueText<Model::kMinNotches, Model::kMaxNotches>, true, false);
  notches->setDefaultValue(4);
  createKnobParameter(*this, colour_, "Color", "c", &knobValueText);
  createLampParameter(*this, lamp_, "LED", "l", &percentValueText)->clearFlags(ParameterBase::kBinary);
  createSwitchParameter(*this, invert_, "Invert", "i", &onOffValueText);
  createKnobParameter(*this, rotate_, "Rotate", "o", &rotateDegreesValueText);
  createKnobParameter(*this, mix_, "Mix", "x", &percentValueText);
  createKnobParameter(*this, depth_, "Depth", "r", &knobValueText);
  createKnobParameter(*this, frequency_, "Freq", "e", &knobValueText);
  setParameterVersion(6, 1, 13, 13, 10);
}

void OrangePhaserAU::configureParameters() {
  setInitialValue(*this, "n", 4);
  setInitialValue(*this, "c", 0.4217f);
}

void OrangePhaserAU::syncToTempo() { reapplyLfoRate(*this, "p"); }

std::unique_ptr<ComponentAudioBase> OrangePhaser::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<OrangePhaserAU>();
}

}  // namespace VL::ORA::COMP
