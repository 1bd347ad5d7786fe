#include "rack/components/zidi_duz.h"

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void zidiDuzFxModeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = n < 0.5f ? "Vibrato" : (n == 0.5f ? "Off" : "Chorus");
  if (std::isnan(n)) out = "Off";
}

void zidiDuzRateValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float x = std::isnan(n) ? 0.0f : std::fmin(std::fmax(n, 0.0f), 1.0f);
  out = VL::DSP::formatValueText("%1.1f Hz", double(VL::DSP::exp2Lookup(110.0f * x + 1301.8816f)));
}

JazzAmpAU::JazzAmpAU() { fxMode_.hi = 2.0f; }

void JazzAmpAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "a", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createSwitchParameter(*this, bright_, "Bright", "B", &onOffValueText);
  createKnobParameter(*this, rate_, "Rate", "R", &zidiDuzRateValueText);
  createKnobParameter(*this, depth_, "Depth", "d", &knobValueText);
  Parameter<int32_t>* mode = createIntParameter(*this, &fxMode_, "FX Mode", "em", &zidiDuzFxModeValueText, true, false);
  mode->setStepCount(3);
  setParameterVersion(5, 2, 17, 13, 43);
}

void JazzAmpAU::configureParameters() {
  ParameterBase* mode = findParameter("em");
  mode->setDefaultValue(1);
  mode->setValue(1);
}

std::unique_ptr<ComponentAudioBase> JazzAmp::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<JazzAmpAU>();
}

}  // namespace VL::ORA::COMP
