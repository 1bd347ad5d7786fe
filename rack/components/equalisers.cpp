#include "rack/components/equalisers.h"

#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/readout_texts.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

namespace {

// A text that needs the owning component: empty without one.
template <std::string (*Text)(float)>
void ownedText(float x, std::string& out, Component* owner) {
  if (owner == nullptr) {
    out.clear();
    return;
  }
  out = Text(x);
}

}  // namespace

void eqGainText(float x, std::string& out, Component* owner) { ownedText<&gain20DbText>(x, out, owner); }
void eqParametricFrequencyText(float x, std::string& out, Component* owner) {
  ownedText<&parametricFrequencyText>(x, out, owner);
}
void eqShelfLowFrequencyText(float x, std::string& out, Component* owner) {
  ownedText<&shelfLowFrequencyText>(x, out, owner);
}
void eqShelfHighFrequencyText(float x, std::string& out, Component* owner) {
  ownedText<&shelfHighFrequencyText>(x, out, owner);
}
void eqGraphicMinFrequencyText(float x, std::string& out, Component* owner) {
  ownedText<&graphicMinFrequencyText>(x, out, owner);
}
void eqGraphicMaxFrequencyText(float x, std::string& out, Component* owner) {
  ownedText<&graphicMaxFrequencyText>(x, out, owner);
}
void eqGraphicRangeText(float x, std::string& out, Component* owner) { ownedText<&graphicRangeText>(x, out, owner); }
void eqQText(float x, std::string& out, Component*) { out = VL::DSP::formatValueText("%1.2f", double(x)); }

void customEqOutputText(float x, std::string& out, Component*) {
  const float db = 40.0f * x - 20.0f;
  out = VL::DSP::formatValueText(x > 0.5f ? "+%2.0f dB" : "%2.0f dB", double(db));
}

void customEqFrequencyText(float x, std::string& out, Component* owner) {
  if (owner == nullptr) return;
  out = toneEqFrequencyText(x);
}

void EQ_ShelfAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Vol") != nullptr) return;
  createKnobParameter(*this, volume_, "Output", "Vol", &eqGainText);
  createKnobParameter(*this, lowFrequency_, "Lo Freq", "F1", &eqShelfLowFrequencyText);
  createKnobParameter(*this, lowGain_, "Lo Gain", "G1", &eqGainText);
  createKnobParameter(*this, highFrequency_, "Hi Freq", "F2", &eqShelfHighFrequencyText);
  createKnobParameter(*this, highGain_, "Hi Gain", "G2", &eqGainText);
}

namespace {
void startCorners(ComponentAudioBase& audio) {
  audio.findParameter("F1")->setDefaultValue(0.4f);
  audio.findParameter("F2")->setDefaultValue(0.6f);
}
}  // namespace

void EQ_ShelfAU::configureParameters() { startCorners(*this); }
void EQ_ParamAU::configureParameters() { startCorners(*this); }

void EQ_ParamAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Vol") != nullptr) return;
  createKnobParameter(*this, volume_, "Output", "Vol", &eqGainText);
  createKnobParameter(*this, frequency1_, "Freq 1", "F1", &eqParametricFrequencyText);
  createKnobParameter(*this, gain1_, "Gain 1", "G1", &eqGainText);
  createKnobParameter(*this, q1_, "Q 1", "Q1", &eqQText);
  createKnobParameter(*this, frequency2_, "Freq 2", "F2", &eqParametricFrequencyText);
  createKnobParameter(*this, gain2_, "Gain 2", "G2", &eqGainText);
  createKnobParameter(*this, q2_, "Q 2", "Q2", &eqQText);
}

void EQ_GraphicAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Output", "V", &eqGainText);
  createKnobParameter(*this, pitchMin_, "Min Freq", "mi", &eqGraphicMinFrequencyText);
  createKnobParameter(*this, pitchMax_, "Max Freq", "ma", &eqGraphicMaxFrequencyText);
  createKnobParameter(*this, gainRange_, "Gain Range", "r", &eqGraphicRangeText);
  ValueAdaptor<float>* bands[] = {&band1_, &band2_, &band3_, &band4_, &band5_, &band6_, &band7_, &band8_};
  for (int i = 0; i < 8; ++i) {
    const std::string name = "Band " + std::to_string(i + 1), id = "b" + std::to_string(i + 1);
    createKnobParameter(*this, *bands[i], name.c_str(), id.c_str(), &stereoWidthValueText);
  }
}

bool EQ_GraphicAU::bandLabelsChanged() {
  bool changed = true;
  editEqualiser(*this, [&](Model& m) { changed = m.bandLabelsChanged(); });
  return changed;
}

void EQ_GraphicAU::bandFrequencyText(std::string& out, int band) {
  out.clear();
  if (band < 0 || band >= Model::kBands) return;
  editEqualiser(*this, [&](Model& m) { out = frequencyLabel(m.bandFrequency(band)); });
}

void ToneEQAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("t") != nullptr) return;
  createKnobParameter(*this, tone_, "Tone", "t", &knobValueText);
  createKnobParameter(*this, level_, "Output", "v", &customEqOutputText);
  createKnobParameter(*this, pitch_, "Freq", "f", &customEqFrequencyText);
  createKnobParameter(*this, notch_, "Scoop", "s", &knobValueText);
  setParameterVersion(7, 6, 24, 15, 45);
}

}  // namespace VL::ORA::COMP
