#include "rack/components/audio_in_component.h"

namespace VL::ORA::COMP {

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
