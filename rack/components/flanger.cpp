#include "rack/components/flanger.h"

#include <cmath>

#include "dsp/base/octave_grid.h"
#include "dsp/base/value_format.h"
#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

void flangerModeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  static const char* const kNames[] = {"Chorus", "Pitch Modulation", "Flanger"};
  const int32_t mode = std::isnan(n) ? 0 : roundToInt(2.0f * n);
  out = mode >= 0 && mode <= 2 ? kNames[mode] : "";
}

void sixScaleValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%4.2f", double(n * 6.0f));
}

void flangerRateValueText(float n, std::string& out, Component* owner) {
  const double hz = VL::DSP::FlangerTC::freeRateHz(std::isnan(n) ? 0.0f : n);
  ParameterBase* sync = owner != nullptr && owner->audio() != nullptr ? owner->audio()->findParameter("Sy") : nullptr;
  if (sync != nullptr && sync->asInt() != 0) {
    out = gridNoteValueText(VL::DSP::octaveGridRateHz(hz));
    if (!out.empty()) return;
  }
  out = VL::DSP::formatValueText("%4.2f Hz", hz);
}

FlangerTCAU::FlangerTCAU() {
  sync_.hi = 1.0f;
  mode_.hi = 2.0f;
  spread_.hi = 1.0f;
}

void FlangerTCAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Sy") != nullptr) return;
  Parameter<int32_t>* sync = createIntParameter(*this, &sync_, "Sync", "Sy", &onOffValueText, true, false);
  Parameter<int32_t>* mode = createIntParameter(*this, &mode_, "Mode", "Mode", &flangerModeValueText, true, false);
  createKnobParameter(*this, rate_, "Rate", "Rt", &flangerRateValueText);
  createKnobParameter(*this, intensity_, "Intensity", "Int", &sixScaleValueText);
  createKnobParameter(*this, width_, "Width", "Wd", &sixScaleValueText);
  Parameter<int32_t>* spread = createIntParameter(*this, &spread_, "Spread", "St", &onOffValueText, true, false);
  Parameter<float>* lamp = createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  mode->setStepCount(3);
  for (ParameterBase* p : {static_cast<ParameterBase*>(sync), static_cast<ParameterBase*>(spread)})
    p->addFlags(ParameterBase::kBinary);
  (void)lamp;
}

void FlangerTCAU::configureParameters() { setInitialValue(*this, "Mode", 0); }

std::unique_ptr<ComponentAudioBase> FlangerTC::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<FlangerTCAU>();
}

}  // namespace VL::ORA::COMP
