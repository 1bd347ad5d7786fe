#include "rack/components/dynamics.h"

#include "dsp/base/exp2_table.h"
#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

using VL::DSP::exp2Lookup;
using VL::DSP::formatValueText;

void noiseGateThresholdText(float x, std::string& out, Component*) {
  out = formatValueText("%+5.1fdB", x * 60.0f - 63.0f);
}
void noiseGateHoldText(float x, std::string& out, Component*) {
  out = formatValueText("%.2g s", exp2Lookup(x * 493.7291f + 1000.6843f));
}
void noiseGateAttackText(float x, std::string& out, Component*) {
  out = formatValueText("%5.1fms", 1000.0f * exp2Lookup(x * 797.2627f + 402.73727f));
}
void noiseGateReleaseText(float x, std::string& out, Component*) {
  out = formatValueText("%.2g s", 0.001f * exp2Lookup(x * 797.2627f + 1200.0f));
}
void reductionThresholdText(float x, std::string& out, Component*) {
  out = formatValueText("%+5.1fdB", 90.0f * x - 80.0f);
}
void reductionReleaseText(float x, std::string& out, Component*) {
  out = formatValueText("%4.0fms", 800.0f * exp2Lookup(239.17882f * x + 1080.4106f));
}
void limiterLimitText(float x, std::string& out, Component*) { out = formatValueText("%+5.1fdB", 80.0f * x - 40.0f); }
void limiterReleaseText(float x, std::string& out, Component*) {
  out = formatValueText("%.2g s", exp2Lookup(398.63135f * x + 1598.6313f) * 0.001f);
}
void limiterInputText(float x, std::string& out, Component*) { out = formatValueText("%+5.1fdB", 40.0f * x - 20.0f); }
void volumePedalMinText(float x, std::string& out, Component*) { out = formatValueText("%+5.1fdB", 80.0f * x - 80.0f); }

Parameter<bool>* createLearnParameter(ComponentAudioBase& audio, ValueAdaptor<bool>& adaptor, const char* id) {
  Parameter<bool>* p = createBoolParameter(audio, &adaptor, "Learn", id, &onOffValueText, false, false);
  p->setFlags(ParameterBase::kBinary | ParameterBase::kMetaParam | ParameterBase::kAutomatable |
              ParameterBase::kControllable);
  p->setDefaultValue(false);
  return p;
}

namespace {

// A threshold row whose adaptor reads the model back: a float of the
// linear range 0..1.
template <class Adaptor>
Parameter<float>* createThresholdParameter(ComponentAudioBase& audio, Adaptor& adaptor, ValueTextFunction text) {
  adaptor.lo = 0.0f;
  adaptor.hi = 1.0f;
  return createKnobParameter(audio, adaptor, "Threshold", "T", text);
}

}  // namespace

void NoiseGateAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("T") != nullptr) return;
  createThresholdParameter(*this, threshold_, &noiseGateThresholdText);
  createKnobParameter(*this, hold_, "Hold", "H", &noiseGateHoldText);
  createKnobParameter(*this, attack_, "Attack", "A", &noiseGateAttackText);
  createKnobParameter(*this, release_, "Release", "R", &noiseGateReleaseText);
  createLearnParameter(*this, learn_, "L");
  createLampParameter(*this, lamp_, "Gate", "G", &onOffValueText);
}

void NoiseReductionAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("T") != nullptr) return;
  Parameter<float>* threshold = createThresholdParameter(*this, threshold_, &reductionThresholdText);
  createKnobParameter(*this, hiss_, "De-Hiss", "H", &knobValueText);
  createKnobParameter(*this, release_, "Release", "R", &reductionReleaseText);
  createLearnParameter(*this, learn_, "L");
  createLampParameter(*this, lamp_, "Gate", "G", &onOffValueText);
  setParameterVersion(5, 10, 5, 10, 16);
  threshold->setStreamConverter(new ThresholdStreamConverter(), true);
}

void LimiterAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Lm") != nullptr) return;
  createKnobParameter(*this, limit_, "Limit", "Lm", &limiterLimitText);
  createKnobParameter(*this, release_, "Release", "R", &limiterReleaseText);
  createKnobParameter(*this, hold_, "Hold", "H", &noiseGateHoldText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  createKnobParameter(*this, input_, "Input", "V", &limiterInputText);
}

void VolumePedalAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Pd") != nullptr) return;
  createKnobParameter(*this, pedal_, "Gain", "Pd", &percentValueText);
  createKnobParameter(*this, volume_, "Volume", "Vol", &limiterInputText);
  createKnobParameter(*this, minimum_, "Min", "Min", &volumePedalMinText);
  createKnobParameter(*this, half_, "Half", "Mid", &percentValueText);
}

}  // namespace VL::ORA::COMP
