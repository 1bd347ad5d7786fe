#include "rack/components/compressors.h"

#include <cmath>

#include "dsp/base/value_format.h"
#include "dsp/coefficients/compressor_pedal_coefficients.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/dynamics.h"

namespace VL::ORA::COMP {

using VL::DSP::formatValueText;

void stompOutputText(float x, std::string& out, Component*) {
  const float gain = 2.0f * x;
  if (!(gain >= 1e-5f)) {
    out = "-Inf dB";
    return;
  }
  out = formatValueText("%+5.1fdB", 20.0f * std::log10(gain));
}
void stompAttackText(float x, std::string& out, Component*) {
  out = formatValueText("%5.1fms", 159.15457f / VL::DSP::compressorPedalAttackHz(x));
}
void stompReleaseText(float x, std::string& out, Component*) {
  out = formatValueText("%5.2fs", 0.15915458f / VL::DSP::compressorPedalReleaseHz(x));
}
void tubeDecibelText(float x, std::string& out, Component*) { out = formatValueText("%2.0f dB", x * 96.0f - 48.0f); }
void tubeSaturationText(float x, std::string& out, Component*) {
  out = formatValueText("%2.0f dB", x * 120.0f - 60.0f);
}
void tubeThresholdText(float x, std::string& out, Component*) { out = formatValueText("%2.0f dB", x * 60.0f - 60.0f); }
void tubeRatioText(float x, std::string& out, Component*) {
  // The slope above the knee is 1 - x.
  if (!(x < 1.0f)) {
    out = "inf : 1";
    return;
  }
  out = formatValueText("%.1f : 1", 1.0f / (1.0f - x));
}
void tubeDynamicText(float x, std::string& out, Component*) { out = formatValueText("%1.0f", x * 6.0f); }
void fastInputText(float x, std::string& out, Component*) { out = formatValueText("%5.1fdB", 40.0f * x); }
void fastMakeupText(float x, std::string& out, Component*) {
  out = formatValueText("%5.1fdB", x >= 0.5f ? (x - 0.5f) * 12.0f : (x - 0.5f) * 48.0f);
}
Parameter<float>* createMeterParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                       const char* id, ValueTextFunction valueText) {
  Parameter<float>* p = createFloatParameter(audio, &adaptor, name, id, valueText, false, false);
  p->setFlags(ParameterBase::kModulatable | ParameterBase::kControllable | ParameterBase::kUndoable);
  return p;
}

void CompPedalAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Output", "V", &stompOutputText);
  createKnobParameter(*this, sustain_, "Sustain", "S", &knobValueText);
  createKnobParameter(*this, attack_, "Attack", "A", &stompAttackText);
  createKnobParameter(*this, release_, "Release", "R", &stompReleaseText);
  createKnobParameter(*this, threshold_, "Threshold", "T", &limiterInputText);
  createSwitchParameter(*this, sideChain_, "Sidechain", "C", &onOffValueText);
  setParameterVersion(11, 2, 8, 16, 8);
}

void TubeCompressorAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Drv") != nullptr) return;
  createKnobParameter(*this, drive_, "Saturation", "Drv", &tubeSaturationText);
  createKnobParameter(*this, input_, "Input", "In", &tubeDecibelText);
  createKnobParameter(*this, threshold_, "Threshold", "Th", &tubeThresholdText);
  createKnobParameter(*this, ratio_, "Ratio", "Rt", &tubeRatioText);
  createKnobParameter(*this, knee_, "Knee", "Kn", &knobValueText);
  createKnobParameter(*this, dynamic_, "Dynamic", "Dyn", &tubeDynamicText);
  createKnobParameter(*this, attack_, "Attack", "Att", &knobValueText);
  createKnobParameter(*this, release_, "Release", "Rl", &knobValueText);
  createKnobParameter(*this, output_, "Output", "Out", &tubeDecibelText);
  createMeterParameter(*this, meter_, "Meter", "mtr", &knobValueText);
  createSwitchParameter(*this, sideChain_, "Sidechain", "S", &onOffValueText, false);
}

void TubeCompressorAU::configureParameters() {
  const struct {
    const char* id;
    float value;
  } defaults[] = {{"Th", 0.75f}, {"Rt", 0.675f}, {"Kn", 0.25f}, {"Dyn", 0.25f}, {"Att", 0.0f}, {"Rl", 0.33f}};
  for (const auto& d : defaults)
    if (ParameterBase* p = findParameter(d.id)) {
      p->setDefaultValue(d.value);
      p->setValue(d.value);
    }
}

void FBCompLiteAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("I0") != nullptr) return;
  createKnobParameter(*this, input_, "Input", "I0", &fastInputText);
  createKnobParameter(*this, makeup_, "Makeup", "O1", &fastMakeupText);
  createKnobParameter(*this, attack_, "Attack", "A2", &oneToTenValueText);
  createSwitchParameter(*this, sideChain_, "Sidechain", "S5", &onOffValueText, false);
  createMeterParameter(*this, meter_, "GainMeter", "G6", &onOffValueText);
}

}  // namespace VL::ORA::COMP
