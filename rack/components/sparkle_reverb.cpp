#include "rack/components/sparkle_reverb.h"

#include <cmath>

#include "dsp/base/value_format.h"
#include "dsp/coefficients/fender_coefficients.h"
#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void sparkleReverbTimeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float x = std::isnan(n) ? 0.0f : std::fmin(std::fmax(n, 0.0f), 1.0f);
  out = VL::DSP::formatValueText("%.3g s", double(VL::DSP::fenderReverbSeconds(x)));
}

void FenderAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Vol") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "Vol", &oneToTenValueText);
  createSwitchParameter(*this, bright_, "Bright", "Br", &onOffValueText);
  createKnobParameter(*this, bass_, "Bass", "Bs", &oneToTenValueText);
  createKnobParameter(*this, mid_, "Mid", "Md", &oneToTenValueText);
  createKnobParameter(*this, treble_, "Treble", "Tr", &oneToTenValueText);
  createKnobParameter(*this, variac_, "Variac", "Vr", &variacValueText);
  createKnobParameter(*this, sag_, "Sag", "Sg", &knobValueText);
  createKnobParameter(*this, response_, "Response", "Rsp", &knobValueText);
  createKnobParameter(*this, bias_, "Bias", "Bia", &knobValueText);
  createSwitchParameter(*this, mainsFrequency_, "Power", "Hz", &mainsFrequencyValueText);
  createKnobParameter(*this, reverbLevel_, "Reverb Volume", "RvL", &oneToTenValueText);
  createSwitchParameter(*this, reverbOn_, "Reverb On", "RvOn", &onOffValueText);
  createKnobParameter(*this, reverbTime_, "Reverb Time", "RvTm", &sparkleReverbTimeValueText);
  createKnobParameter(*this, reverbSize_, "Reverb Size", "RvSz", &knobValueText);
  createKnobParameter(*this, vibratoIntensity_, "Vibrato Intensity", "ViInt", &oneToTenValueText);
  createKnobParameter(*this, vibratoSpeed_, "Vibrato Speed", "ViSpd", &oneToTenValueText);
  createSwitchParameter(*this, vibratoOn_, "Vibrato", "ViOn", &onOffValueText);
}

void FenderAU::configureParameters() { setInitialValue(*this, "Hz", true); }

std::unique_ptr<ComponentAudioBase> Fender::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<FenderAU>();
}

}  // namespace VL::ORA::COMP
