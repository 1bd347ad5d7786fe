#include "rack/components/wah_pedals.h"

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/value_format.h"
#include "dsp/coefficients/wah_wah_coefficients.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

void WahAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Pd") != nullptr) return;
  createKnobParameter(*this, pedal_, "Wah", "Pd", &percentValueText);
  createKnobParameter(*this, mode_, "Mode", "LBP", &wahModeValueText);
  createKnobParameter(*this, dry_, "Dry", "D", &wahDryValueText);
  createKnobParameter(*this, pitchMin_, "Freq Min", "PMin", &wahFrequencyMinValueText);
  createKnobParameter(*this, pitchMid_, "Freq Mid", "PMid", &percentValueText);
  createKnobParameter(*this, pitchMax_, "Freq Max", "PMax", &wahFrequencyMaxValueText);
  createKnobParameter(*this, resMin_, "Res Min", "RMin", &wahResonanceValueText);
  createKnobParameter(*this, resMid_, "Res Mid", "RMid", &percentValueText);
  createKnobParameter(*this, resMax_, "Res Max", "RMax", &wahResonanceValueText);
  createKnobParameter(*this, levelMin_, "Level Min", "LMin", &wahLevelValueText);
  createKnobParameter(*this, levelMid_, "Level Mid", "LMid", &percentValueText);
  createKnobParameter(*this, levelMax_, "Level Max", "LMax", &wahLevelValueText);
}

template <class D, int32_t kVersion>
void CircuitWahAU<D, kVersion>::initialize() {
  ComponentAudioStereo<CircuitWahAU, D, 2, ComponentAudioBase>::initialize();
  if (this->findParameter("Pd") != nullptr) return;
  createKnobParameter(*this, pedal_, "Wah", "Pd", &percentValueText);
  for (const auto& p : this->parameters()) p->setVersionCode(kVersionCode);
}

template class CircuitWahAU<VL::DSP::OraBaby, 510051008>;
template class CircuitWahAU<VL::DSP::WahMcCoy, 511051018>;

namespace {
// A text's value: NaN reads 0, the rest is clamped to 0..1.
float unit(float n) { return n > 0.0f ? (n < 1.0f ? n : 1.0f) : 0.0f; }
}  // namespace

void wahModeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float y = 2.0f * unit(n);
  if (y < 1.0f)
    out = VL::DSP::formatValueText("%3.0f%% LPF / %3.0f%% BPF", double((1.0f - y) * 100.0f), double(y * 100.0f));
  else
    out =
        VL::DSP::formatValueText("%3.0f%% BPF / %3.0f%% HPF", double((2.0f - y) * 100.0f), double((y - 1.0f) * 100.0f));
}

void wahDryValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float c = VL::DSP::wah::dryLevel(unit(n));
  if (!(c >= 1e-5f)) {
    out = "-Inf dB";
    return;
  }
  double db = 20.0 * std::log10(double(c));
  // The top of the law lands a rounding error off unity: show it as 0 dB.
  if (std::fabs(db) < 0.05) db = 0.0;
  out = VL::DSP::formatValueText("%+5.1fdB", db);
}

void wahFrequencyMinValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%3.0f Hz", double(VL::DSP::exp2Lookup(250.0f * unit(n) + 1631.8816f)));
}

void wahFrequencyMaxValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%3.0f Hz", double(VL::DSP::exp2Lookup(250.0f * unit(n) + 1731.8816f)));
}

void wahResonanceValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%2.2f", double(VL::DSP::wah::resonance(unit(n))));
}

void wahLevelValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = VL::DSP::formatValueText("%2.2f dB", double(VL::DSP::wah::levelDb(unit(n))));
}

}  // namespace VL::ORA::COMP
