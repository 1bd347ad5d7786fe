#include "dsp/models/smooth_volume.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/smooth_volume_coefficients.h"
#include "dsp/kernels/smooth_volume_kernel.h"

namespace VL::DSP {

static_assert(isImageCopyable<SmoothVolume>, "the volume pedal is copied as an image");

namespace {
// A normalised value within 0..1; NaN keeps `previous` (already scaled).
bool unitValue(float value, float& out) noexcept {
  if (std::isnan(value)) return false;
  out = std::clamp(value, 0.0f, 1.0f);
  return true;
}
}  // namespace

void SmoothVolume::setParamPedal(float value) noexcept {
  if (!unitValue(value, pedal_)) return;
  updateGain();
}

void SmoothVolume::setParamVolume(float value) noexcept {
  float v = 0.0f;
  if (!unitValue(value, v)) return;
  volumeDb_ = smoothVolumeOffsetDb(v);
  updateGain();
}

void SmoothVolume::setParamMin(float value) noexcept {
  float v = 0.0f;
  if (!unitValue(value, v)) return;
  minimumDb_ = smoothVolumeMinimumDb(v);
  updateGain();
}

void SmoothVolume::setParamMid(float value) noexcept {
  float v = 0.0f;
  if (!unitValue(value, v)) return;
  bend_ = smoothVolumeBend(v);
  updateGain();
}

float SmoothVolume::gain() const noexcept { return smoothVolumeGain(pedal_, bend_, minimumDb_, volumeDb_); }

void SmoothVolume::setGainTargets(float gain) noexcept {
  ramp_.setTarget(SmoothVolumeKernel::kLeftLane, gain);
  ramp_.setTarget(SmoothVolumeKernel::kRightLane, gain);
}

void SmoothVolume::updateGain() noexcept {
  if (state() == Active) setGainTargets(gain());
}

void SmoothVolume::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (!isProcessing()) {
    if (outputs[0] != inputs[0]) std::copy(inputs[0], inputs[0] + frames, outputs[0]);
    if (outputs[1] != inputs[1]) std::copy(inputs[1], inputs[1] + frames, outputs[1]);
    return;
  }
  SmoothVolumeKernel::processBlock(ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

bool SmoothVolume::onInitialize() {
  ramp_ = ParameterRamp<4>{};
  pedal_ = 1.0f;
  volumeDb_ = 0.0f;
  minimumDb_ = -80.0f;
  bend_ = 0.0f;
  return true;
}

void SmoothVolume::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  ramp_.setRampLength(double(sampleRate), blockSize);
}

void SmoothVolume::onActivate(bool fade) noexcept {
  setGainTargets(gain());
  if (!fade) ramp_.snapToTargets();
}

void SmoothVolume::onDeactivate(bool fade) noexcept {
  setGainTargets(1.0f);
  if (!fade) ramp_.snapToTargets();
}

}  // namespace VL::DSP
