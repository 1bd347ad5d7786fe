#include "rack/components/voduzi_vevove.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "platform/xml.h"
#include "rack/component/initial_value.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"
#include "rack/components/lfo_rate_binding.h"
#include "rack/components/vodarazu_zeve.h"

namespace VL::ORA::COMP {

namespace {

using Strengths = VL::DSP::OraPhaserBT;

int32_t positionOf(float v) { return std::clamp(roundToInt(v), 0, 3); }

}  // namespace

void colourStrengthValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  static const char* const kNames[] = {"Low", "Medium", "Normal", "High"};
  out = kNames[std::isnan(n) ? 1 : positionOf(3.0f * n)];
}

float PhaserBTAU::ColorStrengthStreamConverter::toStored(const float& position) const {
  return Strengths::kColourStrengths[std::isnan(position) ? 1 : positionOf(position)];
}

float PhaserBTAU::ColorStrengthStreamConverter::fromStored(const float& stored) const {
  if (!std::isfinite(stored)) return std::isinf(stored) ? (stored > 0.0f ? 3.0f : 0.0f) : 1.0f;
  int32_t best = 0;
  for (int32_t i = 1; i < 4; ++i)
    if (std::fabs(stored - Strengths::kColourStrengths[i]) < std::fabs(stored - Strengths::kColourStrengths[best]))
      best = i;
  return float(best);
}

PhaserBTAU::ColorStrengthStreamConverter& PhaserBTAU::colorStrengthConverter() {
  static ColorStrengthStreamConverter converter;
  return converter;
}

PhaserBTAU::PhaserBTAU() {
  notches_.lo = float(Model::kMinSections);
  notches_.hi = float(Model::kMaxSections);
  strength_.lo = 0.0f;
  strength_.hi = 3.0f;
  rotate_.lo = -1.0f;
  rotate_.hi = 1.0f;
}

void PhaserBTAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Sy") != nullptr) return;
  Parameter<int32_t>* sync = createIntParameter(*this, &sync_, "Sync", "Sy", &onOffValueText, true, false);
  Parameter<int32_t>* notches = createIntParameter(
      *this, &notches_, "Notches", "Not", &intRangeValueText<Model::kMinSections, Model::kMaxSections>, true, false);
  createKnobParameter(*this, rate_, "Rate", "Rt", &lfoRateValueText<PhaserBTAU>);
  Parameter<bool>* colour = createSwitchParameter(*this, colour_, "Color", "Cl", &onOffValueText);
  Parameter<float>* strength = createKnobParameter(*this, strength_, "Mode", "CS", &colourStrengthValueText);
  createKnobParameter(*this, mix_, "Mix", "DW", &percentValueText);
  createKnobParameter(*this, sweepMin_, "Sweep Min", "F1", &knobValueText);
  createKnobParameter(*this, sweepMax_, "Sweep Max", "F2", &knobValueText);
  createKnobParameter(*this, rotate_, "Rotate", "Rot", &rotateDegreesValueText);
  createSwitchParameter(*this, invert_, "Invert", "In", &onOffValueText);
  createLampParameter(*this, lamp_, "Lamp", "Lm", &onOffValueText);
  notches->setStepCount(4);
  strength->setStepCount(3);
  sync->addFlags(ParameterBase::kBinary);
  (void)colour;
  strength->setStreamConverter(&colorStrengthConverter(), false);
}

void PhaserBTAU::configureParameters() {
  setInitialValue(*this, "CS", 1.0f);
  setInitialValue(*this, "Cl", false);
  setInitialValue(*this, "Rot", 0.0f);
  setInitialValue(*this, "Not", 2);
}

void PhaserBTAU::syncToTempo() { reapplyLfoRate(*this, "Rt"); }

void PhaserBTAU::readParameterXml(const VL::GP::XmlNode& element) {
  ComponentAudio::readParameterXml(element);
  std::string id, text;
  if (!element.getAttribute("id", id) || id != "CS" || !element.getAttribute("value", text)) return;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  float stored = 0.0f;
  if (!(in >> stored) || std::isnan(stored)) findParameter("CS")->setValue(1.0f);
}

std::unique_ptr<ComponentAudioBase> PhaserBT::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<PhaserBTAU>();
}

}  // namespace VL::ORA::COMP
