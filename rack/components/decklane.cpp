#include "rack/components/decklane.h"

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

namespace {

void timeValueText(float n, std::string& out, Component* owner) {
  auto* component = dynamic_cast<DK3Delay*>(owner);
  if (component == nullptr || component->delayAudio() == nullptr) return;
  out = component->delayAudio()->timeText(n);
}

}  // namespace

void DK3DelayAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("R0") != nullptr) return;
  createKnobParameter(*this, time_, "Time", "R0", &timeValueText);
  createKnobParameter(*this, feedback_, "Feedback", "F1", &hundredValueText);
  createKnobParameter(*this, filter_, "Filter", "F2", &decklaneFilterValueText);
  createKnobParameter(*this, mix_, "Mix", "D3", &hundredValueText);
  createSwitchParameter(*this, free_, "Free", "F4", &onOffValueText);
  createSwitchParameter(*this, freeze_, "Freeze", "F5", &onOffValueText);
  createSwitchParameter(*this, mute_, "Mute", "M6", &onOffValueText);
  createSwitchParameter(*this, spread_, "Spread", "S7", &onOffValueText);
}

std::string DK3DelayAU::timeText(float x) {
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model == nullptr) return std::string();
  return decklaneTimeText(x, model->free(), model->freeSeconds());
}

std::unique_ptr<ComponentAudioBase> DK3Delay::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<DK3DelayAU>();
}

void DK3ReverbAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("S0") != nullptr) return;
  createKnobParameter(*this, size_, "Size", "S0", &hundredValueText);
  createKnobParameter(*this, lowPass_, "LP", "L1", &hundredValueText);
  createKnobParameter(*this, highPass_, "HP", "H2", &hundredValueText);
  createKnobParameter(*this, mix_, "Mix", "D3", &hundredValueText);
  createSwitchParameter(*this, freeze_, "Freeze", "F4", &onOffValueText);
  createSwitchParameter(*this, mute_, "Mute", "M5", &onOffValueText);
}

std::unique_ptr<ComponentAudioBase> DK3Reverb::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<DK3ReverbAU>();
}

}  // namespace VL::ORA::COMP
