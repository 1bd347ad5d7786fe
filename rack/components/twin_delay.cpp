#include "rack/components/twin_delay.h"

#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

namespace {

template <const char* id>
void timeValueText(float n, std::string& out, Component* owner) {
  auto* component = dynamic_cast<DualDelay*>(owner);
  if (component == nullptr || component->dualDelayAudio() == nullptr) return;
  out = component->dualDelayAudio()->timeText(id, n);
}

constexpr char kTimeLeft[] = "tl";
constexpr char kTimeRight[] = "tr";
constexpr char kPreLeft[] = "pl";
constexpr char kPreRight[] = "pr";

}  // namespace

void DualDelayAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("s") != nullptr) return;
  createSwitchParameter(*this, sync_, "Sync", "s", &onOffValueText);
  createSwitchParameter(*this, preSync_, "Sync Pre", "p", &onOffValueText);
  createKnobParameter(*this, timeLeft_, "Time L", "tl", &timeValueText<kTimeLeft>);
  createKnobParameter(*this, timeRight_, "Time R", "tr", &timeValueText<kTimeRight>);
  createKnobParameter(*this, levelLeft_, "Level L", "ll", &percentValueText);
  createKnobParameter(*this, levelRight_, "Level R", "lr", &percentValueText);
  createKnobParameter(*this, feedbackLeft_, "Feedback L", "fl", &percentValueText);
  createKnobParameter(*this, feedbackRight_, "Feedback R", "fr", &percentValueText);
  createKnobParameter(*this, preDelayLeft_, "Predelay L", "pl", &timeValueText<kPreLeft>);
  createKnobParameter(*this, preDelayRight_, "Predelay R", "pr", &timeValueText<kPreRight>);
  createKnobParameter(*this, crossFeedback_, "X-FB", "c", &percentValueText);
  createKnobParameter(*this, width_, "Stereo Width", "w", &stereoWidthValueText);
  createKnobParameter(*this, mix_, "Mix", "m", &percentValueText);
  Parameter<bool>* tap = createBoolParameter(*this, &tap_, "Tap Tempo", "tp", &onOffValueText, false, false);
  tap->setFlags(kTapParameterFlags);
  tap->setDefaultValue(false);
  createSwitchParameter(*this, mute_, "Mute", "mu", &onOffValueText);
}

void DualDelayAU::configureParameters() { findParameter("c")->setDefaultValue(0.0f); }

std::string DualDelayAU::timeText(const std::string& id, float x) {
  VL::ORA::DB::RackAccessLock lock;
  auto* model = static_cast<Model*>(dspAddress(audioDataForEdit(lock)));
  if (model == nullptr) return std::string();
  if (id == "tl") return syncOrPeriodText(model->syncLeft(), x);
  if (id == "tr") return syncOrPeriodText(model->syncRight(), x);
  if (id == "pl") return syncOrPeriodText(model->syncPreLeft(), x);
  return syncOrPeriodText(model->syncPreRight(), x);
}

std::unique_ptr<ComponentAudioBase> DualDelay::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<DualDelayAU>();
}

}  // namespace VL::ORA::COMP
