#include "rack/components/bass_vuz.h"

#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/value_format.h"
#include "platform/xml.h"
#include "rack/component/legacy_switch.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

using VL::DSP::exp2Lookup;
using VL::DSP::formatValueText;

void bassVuzMasterText(float x, std::string& out, Component*) {
  const float c = (exp2Lookup(312.42734f * x + 887.5727f) - 0.027070733f) * 1.0278239f;
  out = decibelGainText(c, 17.0f);
}
void bassVuzGainText(float x, std::string& out, Component*) {
  out = decibelGainText((exp2Lookup(279.44058f * x + 920.5594f) - 0.0396278f) * 1.041263f);
}
void bassVuzDriveText(float x, std::string& out, Component*) { out = formatValueText("%5.1fdB", 18.0f * x); }
void bassVuzBassText(float x, std::string& out, Component*) { out = formatValueText("%5.1fdB", 30.0f * x - 15.0f); }
void bassVuzMidText(float x, std::string& out, Component*) {
  const float u = 2.0f * x - 1.0f;
  out = formatValueText("%5.1fdB", 13.35f * u - 2.65f * u * u);
}
void bassVuzMidFreqText(float x, std::string& out, Component*) {
  out = formatValueText("%4.0f Hz", exp2Lookup(240.0f * x + 1658.6316f));
}
void bassVuzTrebleText(float x, std::string& out, Component*) { out = formatValueText("%5.1fdB", 38.0f * x - 19.0f); }
void bassVuzBandText(float x, std::string& out, Component*) {
  const float u = 2.0f * x - 1.0f;
  out = formatValueText("%5.1fdB", (9.6f * u * u + 2.4f) * u);
}
void bassVuzEqVolumeText(float x, std::string& out, Component*) {
  out = formatValueText("%5.1fdB", (22.0f - 4.0f * x) * x - 10.0f);
}

void SVTAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Master", "V", &bassVuzMasterText);
  createKnobParameter(*this, gain_, "Gain", "G", &bassVuzGainText);
  createKnobParameter(*this, drive_, "Drive", "D", &bassVuzDriveText);
  createKnobParameter(*this, bass_, "Bass", "B", &bassVuzBassText);
  createKnobParameter(*this, mid_, "Mid", "M", &bassVuzMidText);
  createKnobParameter(*this, midFrequency_, "Mid Freq", "mF", &bassVuzMidFreqText);
  createKnobParameter(*this, treble_, "Treble", "T", &bassVuzTrebleText);
  createSwitchParameter(*this, ultraLo_, "Ultra Lo", "uL", &onOffValueText);
  createSwitchParameter(*this, bright_, "Bright", "br", &onOffValueText);
  createSwitchParameter(*this, ultraHi_, "Ultra Hi", "uH", &onOffValueText);
  createSwitchParameter(*this, graphicOn_, "Graphic EQ", "gE", &onOffValueText);
  createKnobParameter(*this, graphic40_, "40 Hz", "40", &bassVuzBandText);
  createKnobParameter(*this, graphic90_, "90 Hz", "90", &bassVuzBandText);
  createKnobParameter(*this, graphic180_, "180 Hz", "180", &bassVuzBandText);
  createKnobParameter(*this, graphic300_, "300 Hz", "300", &bassVuzBandText);
  createKnobParameter(*this, graphic500_, "500 Hz", "500", &bassVuzBandText);
  createKnobParameter(*this, graphic1k_, "1 kHz", "1", &bassVuzBandText);
  createKnobParameter(*this, graphic2k_, "2 kHz", "2", &bassVuzBandText);
  createKnobParameter(*this, graphic4k_, "4 kHz", "4", &bassVuzBandText);
  createKnobParameter(*this, graphic10k_, "10 kHz", "10", &bassVuzBandText);
  createKnobParameter(*this, graphicVolume_, "EQ Volume", "eQv", &bassVuzEqVolumeText);
  createSwitchParameter(*this, aq4Mode_, "AQ4 Mode", "A4M", &onOffValueText);
  ParameterBase* aq4 = findParameter("A4M");
  aq4->clearFlags(ParameterBase::kModulatable);
  aq4->setVersionCode(kAq4ModeVersion);
}

void SVTAU::configureParameters() { findParameter("A4M")->setDefaultValue(false); }

void SVTAU::readXml(const VL::GP::XmlNode& componentElement) {
  ComponentAudioStereo::readXml(componentElement);
  if (savedBeforeSwitch(componentElement, "A4M")) findParameter("A4M")->setValue(true);
}

std::unique_ptr<ComponentAudioBase> SVT::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<SVTAU>();
}

}  // namespace VL::ORA::COMP
