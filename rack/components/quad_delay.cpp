#include "rack/components/quad_delay.h"

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"
#include "rack/components/twin_delay.h"

namespace VL::ORA::COMP {

namespace {

void timeValueText(float n, std::string& out, Component* owner) {
  auto* component = dynamic_cast<TonarxDelay*>(owner);
  if (component == nullptr || component->quadDelayAudio() == nullptr) return;
  out = component->quadDelayAudio()->timeText(n);
}

}  // namespace

void TonarxDelayAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("TS") != nullptr) return;
  createSwitchParameter(*this, tempoSync_, "Sync", "TS", &onOffValueText);
  createSwitchParameter(*this, delaySync_, "Sync Delays", "DS", &onOffValueText);
  createKnobParameter(*this, time_, "Time", "T", &timeValueText);
  createKnobParameter(*this, mix_, "Mix", "W", &percentValueText);
  createKnobParameter(*this, feedback_, "Feedback", "F", &percentValueText);
  createKnobParameter(*this, diffusion_, "Diffusion", "D", &knobValueText);
  createSwitchParameter(*this, invert_, "Invert", "Inv", &onOffValueText);
  createKnobParameter(*this, treble_, "Treble", "HP", &quadDelayTrebleValueText);
  createKnobParameter(*this, bass_, "Bass", "LP", &quadDelayBassValueText);
  createKnobParameter(*this, rate_, "Rate", "MRt", &quadDelayRateValueText);
  createKnobParameter(*this, depth_, "Depth", "MDt", &knobValueText);
  Parameter<bool>* tap = createBoolParameter(*this, &tap_, "Tap Tempo", "TTap", &onOffValueText, false, false);
  tap->setFlags(kTapParameterFlags);
  tap->setDefaultValue(false);
  createSwitchParameter(*this, mute_, "Mute", "iM", &onOffValueText)->setVersionCode(kMuteVersion);
}

void TonarxDelayAU::configureParameters() {
  findParameter("F")->setDefaultValue(0.0f);
  findParameter("D")->setDefaultValue(0.0f);
  findParameter("MDt")->setDefaultValue(0.0f);
}

void TonarxDelayAU::syncToTempo() {
  ParameterBase* time = findParameter("T");
  if (time == nullptr) return;
  const float position = time->asFloat();
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model != nullptr) model->setParamDelayTime(position);
}

std::string TonarxDelayAU::timeText(float x) {
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model == nullptr) return std::string();
  return syncOrPeriodText(model->sync(), x);
}

std::unique_ptr<ComponentAudioBase> TonarxDelay::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TonarxDelayAU>();
}

}  // namespace VL::ORA::COMP
