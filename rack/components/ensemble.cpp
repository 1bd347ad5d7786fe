#include "rack/components/ensemble.h"

#include <cmath>

#include "dsp/base/octave_grid.h"
#include "dsp/base/value_format.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

void ensembleModeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = n >= 0.5f ? "Vibrato" : "Chorus";
}

void ensembleRateValueText(float n, std::string& out, Component* owner) {
  const double hz = VL::DSP::OraEnsemble::vibratoRateHz(std::isnan(n) ? 0.0f : n);
  ParameterBase* sync = owner != nullptr && owner->audio() != nullptr ? owner->audio()->findParameter("TS") : nullptr;
  if (sync != nullptr && sync->asBool()) {
    out = gridNoteValueText(VL::DSP::octaveGridRateHz(hz));
    if (!out.empty()) return;
  }
  out = VL::DSP::formatValueText("%1.1f Hz", hz);
}

void EnsembleAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("TS") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "TS", &onOffValueText);
  createKnobParameter(*this, volume_, "Volume", "Vol", &knobValueText);
  createSwitchParameter(*this, mode_, "Mode", "Md", &ensembleModeValueText);
  createKnobParameter(*this, intensity_, "Intensity", "CI", &knobValueText);
  createKnobParameter(*this, depth_, "Depth", "VD", &knobValueText);
  createKnobParameter(*this, rate_, "Rate", "VR", &ensembleRateValueText);
  createKnobParameter(*this, bass_, "Bass", "B", &knobValueText);
  createKnobParameter(*this, mid_, "Mid", "Mid", &knobValueText);
  createKnobParameter(*this, treble_, "Treble", "Trb", &knobValueText);
  createKnobParameter(*this, mix_, "Mix", "Mx", &percentValueText);
  createLampParameter(*this, lamp_, "Lamp", "L", &onOffValueText);
  createKnobParameter(*this, delay_, "Delay", "Dly", &knobValueText);
  createKnobParameter(*this, stereo_, "Stereo", "S", &percentValueText)->setVersionCode(kStereoVersionCode);
}

std::unique_ptr<ComponentAudioBase> Ensemble::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<EnsembleAU>();
}

}  // namespace VL::ORA::COMP
