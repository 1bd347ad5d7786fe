#include "rack/components/drive_pedals.h"

#include <fmt/format.h>

#include "dsp/base/exp2_table.h"
#include "rack/component/parameter.h"

namespace VL::ORA::COMP {

namespace {

void decibelText(float db, std::string& out) { out = fmt::format("{:+5.1f}dB", db); }

}  // namespace

void zeRavuVolumeText(float n, std::string& out, Component*) { decibelText(n * 40.0f - 20.0f, out); }
void zeRavuBandText(float n, std::string& out, Component*) { decibelText(n * 30.0f - 15.0f, out); }
void zeRavuDistortionText(float n, std::string& out, Component*) { decibelText(n * 40.0f, out); }
void zeRavuPreBassText(float n, std::string& out, Component*) { decibelText((n - 1.0f) * 48.0f, out); }
void zeRavuPreTrebleText(float n, std::string& out, Component*) { decibelText((n - 1.0f) * 40.0f, out); }
void zeRavuMidFreqText(float n, std::string& out, Component*) {
  out = fmt::format("{:4.0f} Hz", VL::DSP::exp2Lookup(n * 278.631f + 1658.6316f));
}
void zeRavuPreMidFreqText(float n, std::string& out, Component*) {
  out = fmt::format("{:4.0f} Hz", VL::DSP::exp2Lookup((n - 0.5f) * 120.0f + 1737.947f));
}

Parameter<float>* createLampParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                      const char* id, ValueTextFunction valueText) {
  Parameter<float>* p = createFloatParameter(audio, &adaptor, name, id, valueText, false, false);
  p->setFlags(ParameterBase::kBinary | ParameterBase::kModulatable | ParameterBase::kControllable |
              ParameterBase::kUndoable);
  return p;
}

void ScorcherAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("Vol") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "Vol", &knobValueText);
  createKnobParameter(*this, tone_, "Tone", "Tn", &knobValueText);
  createKnobParameter(*this, drive_, "Drive", "Dr", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "Lmp", &onOffValueText);
  createKnobParameter(*this, bass_, "Bass", "Bs", &knobValueText);
  createKnobParameter(*this, clean_, "Clean", "Cl", &knobValueText);
  createKnobParameter(*this, bright_, "Bright", "Br", &knobValueText);
}

void CatAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, distortion_, "Distortion", "D", &knobValueText);
  createKnobParameter(*this, filter_, "Filter", "F", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, balls_, "Balls", "Bl", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createKnobParameter(*this, tone_, "Tone", "O", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  setParameterVersion(4, 11, 16, 10, 20);
}

void DemonAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &knobValueText);
  createKnobParameter(*this, gain_, "Gain", "G", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
  createSwitchParameter(*this, scoop_, "Scoop", "S", &onOffValueText);
  createKnobParameter(*this, bottom_, "Bottom", "O", &knobValueText);
  createKnobParameter(*this, boost_, "Boost", "BO", &knobValueText);
  createKnobParameter(*this, bassFreq_, "Bass Freq", "FB", &knobValueText);
  createKnobParameter(*this, midFreq_, "Mid Freq", "FM", &knobValueText);
  createKnobParameter(*this, trebleFreq_, "Treble Freq", "R", &knobValueText);
  createKnobParameter(*this, bright_, "Bright", "FR", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &knobValueText);
  setParameterVersion(4, 11, 16, 10, 22);
}

void DistortionAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("tn") != nullptr) return;
  createKnobParameter(*this, tone_, "Tone", "tn", &knobValueText);
  createKnobParameter(*this, volume_, "Volume", "vol", &knobValueText);
  createKnobParameter(*this, drive_, "Distortion", "Dst", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "Bs", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "M", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "T", &knobValueText);
}

void ZuroruZeduzaAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("g") != nullptr) return;
  createKnobParameter(*this, gain_, "Gain", "g", &knobValueText);
  createKnobParameter(*this, volume_, "Volume", "v", &knobValueText);
  createKnobParameter(*this, bass_, "Bass", "b", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "t", &knobValueText);
  createKnobParameter(*this, contour_, "Contour", "c", &knobValueText);
  createKnobParameter(*this, frequency_, "Freq", "f", &knobValueText);
  createSwitchParameter(*this, mode_, "Mode", "m", &onOffValueText);
  setParameterVersion(7, 6, 1, 15, 6);
}

void ZeRavuAU::initialize() {
  ComponentAudioStereo::initialize();
  if (findParameter("V") != nullptr) return;
  createKnobParameter(*this, volume_, "Volume", "V", &zeRavuVolumeText);
  createKnobParameter(*this, bass_, "Bass", "B", &zeRavuBandText);
  createKnobParameter(*this, mid_, "Mid", "M", &zeRavuBandText);
  createKnobParameter(*this, midFreq_, "Mid Freq", "MF", &zeRavuMidFreqText);
  createKnobParameter(*this, treble_, "Treble", "T", &zeRavuBandText);
  createKnobParameter(*this, distortion_, "Distortion", "D", &zeRavuDistortionText);
  createKnobParameter(*this, preBass_, "Pre Bass", "PB", &zeRavuPreBassText);
  createKnobParameter(*this, preMidQ_, "Pre Mid-Q", "PQ", &knobValueText);
  createKnobParameter(*this, preMidFreq_, "Pre Mid Freq", "PM", &zeRavuPreMidFreqText);
  createKnobParameter(*this, preTreble_, "Pre Treble", "PT", &zeRavuPreTrebleText);
  setParameterVersion(4, 12, 6, 10, 16);
}

}  // namespace VL::ORA::COMP
