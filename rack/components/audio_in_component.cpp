#include "rack/components/audio_in_component.h"
#include "rack/components/input_meter.h"

#include "rack/component/in_out_processor.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::COMP {

namespace {

// The rack header's input values into `stage` (nothing without a header).
void takeHeaderInput(VL::ORA::DB::Database* database, AudioInAudioData* stage) {
  if (stage == nullptr || database == nullptr || database->soundDatabase() == nullptr) return;
  Component* header = database->soundDatabase()->rack().fixedComponent(VL::ORA::DB::Rack::kRackHeader);
  ComponentAudioBase* audio = header != nullptr ? header->audio() : nullptr;
  if (audio == nullptr) return;
  const auto* processor = dynamic_cast<const VL::ORA::AUDIO::InOutProcessor*>(audio->audioDataForRead());
  if (processor != nullptr) processor->copyInputTo(*stage);
}

}  // namespace

void AudioInComponentAU::initializeDsp() {
  ComponentAudio::initializeDsp();
  takeHeaderInput(database_, &ownDsp());
}

void AudioInComponentAU::registerLiveDsp(TimeInfoHub* hub, TimeInfoRelay& relay) {
  ComponentAudio::registerLiveDsp(hub, relay);
  takeHeaderInput(database_, static_cast<AudioInAudioData*>(dspAddress(liveDsp())));
}

float AudioInComponentAU::takeLeftPeak(bool reset) {
  auto* stage = static_cast<AudioInAudioData*>(dspAddress(audioDataForRead()));
  return stage != nullptr ? stage->takeLeftPeak(reset) : 0.0f;
}

float AudioInComponentAU::takeRightPeak(bool reset) {
  auto* stage = static_cast<AudioInAudioData*>(dspAddress(audioDataForRead()));
  return stage != nullptr ? stage->takeRightPeak(reset) : 0.0f;
}

// The panel view (mid) from construction.
AudioInComponent::AudioInComponent() { setViewMode(kViewMid); }

std::unique_ptr<ComponentAudioBase> AudioInComponent::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<AudioInComponentAU>();
}

}  // namespace VL::ORA::COMP

namespace VL::ORA::COMP {

bool takeInputStagePeaks(Component* audioIn, float& left, float& right) {
  left = right = 0.0f;
  auto* stage = dynamic_cast<AudioInComponent*>(audioIn);
  AudioInComponentAU* audio = stage != nullptr ? stage->audioIn() : nullptr;
  if (audio == nullptr) return false;
  left = audio->takeLeftPeak(true);
  right = audio->takeRightPeak(true);
  return true;
}

}  // namespace VL::ORA::COMP
