#include "rack/components/tremolo.h"

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"
#include "rack/components/drive_pedals.h"

namespace VL::ORA::COMP {

namespace {

void rateValueText(float n, std::string& out, Component* owner) {
  auto* component = dynamic_cast<Tremolo*>(owner);
  if (component != nullptr && component->tremoloAudio() != nullptr) {
    out = component->tremoloAudio()->rateText(n);
    if (!out.empty()) return;
  }
  // No model to ask: the free rate.
  VL::DSP::LFOHelper lfo;
  VL::DSP::OraTremolo::configureLfo(lfo);
  out = noteValueText(lfo, n);
}

}  // namespace

void TremoloAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Ts") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "Ts", &onOffValueText);
  createKnobParameter(*this, width_, "Width", "Wdt", &knobValueText);
  createKnobParameter(*this, rate_, "Rate", "Rt", &rateValueText);
  createSwitchParameter(*this, pan_, "Pan", "Pan", &panSwitchValueText, false);
  createKnobParameter(*this, intensity_, "Intensity", "Int", &knobValueText);
  createKnobParameter(*this, down_, "Down", "Dn", &knobValueText);
  createKnobParameter(*this, up_, "Up", "Up", &knobValueText);
  createLampParameter(*this, lamp_, "Lamp", "Lmp", &knobValueText);
}

void TremoloAU::syncToTempo() {
  ParameterBase* rate = findParameter("Rt");
  if (rate == nullptr) return;
  const float position = rate->asFloat();
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model != nullptr) model->setParamRate(position);
}

std::string TremoloAU::rateText(float x) {
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model == nullptr) return std::string();
  return noteValueText(model->lfo(), x);
}

std::unique_ptr<ComponentAudioBase> Tremolo::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TremoloAU>();
}

}  // namespace VL::ORA::COMP
