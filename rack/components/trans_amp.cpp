#include "rack/components/trans_amp.h"

#include <fmt/format.h>

#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

void transAmpVoicingText(float n, std::string& out, Component*) {
  const float y = 2.0f * n;
  if (y < 1.0f)
    out = fmt::format("{:3.0f}% Tweed {:3.0f}% Brit", (1.0f - y) * 100.0f, y * 100.0f);
  else
    out = fmt::format("{:3.0f}% Brit {:3.0f}% Calif", (2.0f - y) * 100.0f, (y - 1.0f) * 100.0f);
}

void SansAmpAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, drive_, "Drive", "D", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  createKnobParameter(*this, amp_, "Amp", "A", &transAmpVoicingText);
  createSwitchParameter(*this, clean_, "Clean", "C", &onOffValueText);
  createSwitchParameter(*this, cab_, "Cab & Mic", "CM", &onOffValueText);
  createKnobParameter(*this, micPos_, "Mic Pos", "MP", &percentValueText);
  createKnobParameter(*this, hot_, "Hot", "H", &knobValueText);
  setParameterVersion(4, 11, 29, 11, 24);
}

void SansAmpAU::configureParameters() {
  ParameterBase* cab = findParameter("CM");
  cab->setDefaultValue(true);
  cab->setValue(true);
}

}  // namespace VL::ORA::COMP
