#include "ui/panels/preset_volume_component_qui.h"

#include "ui/panels/panel_bindings.h"

namespace vl::ampora::qt {

namespace {

constexpr Binding kPresetVolumeBindings[] = {
    {BindingKind::Float, "PV"},  // Volume
    {BindingKind::Float, "WV"},  // Wet
    {BindingKind::Float, "DV"},  // Dry
    {BindingKind::Float, "MX"},  // Mix
    {BindingKind::Bool, "PX"},   // Pre Rack Mixing
    {BindingKind::Bool, "LV"},   // Learn
};

}  // namespace

PresetVolumeComponentQUI::PresetVolumeComponentQUI(VL::ORA::COMP::PresetVolumeComponent* component)
    : QComponentUI(component) {
  bindParameters(*this, kPresetVolumeBindings);
}

void PresetVolumeComponentQUI::updateFromEngine() {
  QComponentUI::updateFromEngine();
  VL::ORA::COMP::Component* owner = component();
  auto* audio = owner != nullptr ? dynamic_cast<VL::ORA::COMP::PresetVolumeComponentAU*>(owner->audio()) : nullptr;
  if (audio == nullptr) return;
  float peaks[6] = {};
  // Busy with the audio thread: this tick is skipped, never waited for.
  if (!audio->takeMeterPeaks(peaks)) return;
  leftLevelMeter_.setLevel(peaks[0]);
  rightLevelMeter_.setLevel(peaks[1]);
  leftWetLevelMeter_.setLevel(peaks[2]);
  rightWetLevelMeter_.setLevel(peaks[3]);
  leftDryLevelMeter_.setLevel(peaks[4]);
  rightDryLevelMeter_.setLevel(peaks[5]);
}

}  // namespace vl::ampora::qt
