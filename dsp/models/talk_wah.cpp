#include "dsp/models/talk_wah.h"

#include "dsp/coefficients/talk_wah_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<TalkWah>, "the talk wah is copied as an image");

namespace {
// Formants 2 and 3 sit below the first by these many dB.
constexpr float kFormantOffsetDb[3] = {0.0f, -7.0f, -12.0f};
}  // namespace

bool TalkWah::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  ramp_.current[kTiltGainLane] = ramp_.target[kTiltGainLane] = 2.0f;
  mouth_ = 0.0f;
  size_ = 0.496f;
  levelDb_ = 15.0f;
  treble_ = false;
  samplesPerMs_ = 0.001f * sampleRate();
  omegaScale_ = pedal::omegaScale(sampleRate());
  talk::vowelNotes(mouth_, notes_);
  shift_[0] = talk::sizeShift(size_);
  shift_[1] = shift_[2] = 0.0f;
  onReset();
  return true;
}

void TalkWah::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  samplesPerMs_ = 0.001f * sampleRate;
  omegaScale_ = pedal::omegaScale(sampleRate);
  applyAll();
}

void TalkWah::onReset() { bank_.reset(); }

// Only an active model takes the formant gains: a bypassed one keeps them
// at 0 until its next activation.
void TalkWah::updateGains() noexcept {
  if (state() != Active) return;
  for (int k = 0; k < 3; ++k) ramp_.setTarget(kGainLane + k, talk::gain(levelDb_ + kFormantOffsetDb[k]));
}

void TalkWah::updateFrequencies() noexcept {
  for (int k = 0; k < 3; ++k) target(kFormantLane + k, talk::formantCoefficient(formantNote(k), omegaScale_));
}

void TalkWah::updateTreble() noexcept {
  target(kTiltGainLane, treble_ ? samplesPerMs_ * 2.0f * talk::trebleScale() : 2.0f);
  target(kTiltSwitchLane, treble_ ? 1.0f : 0.0f);
}

void TalkWah::applyAll() noexcept {
  updateGains();
  updateFrequencies();
  updateTreble();
}

void TalkWah::setParamMouth(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  mouth_ = x;
  talk::vowelNotes(mouth_, notes_);
  updateGains();
  updateFrequencies();
}

// Size moves the first formant only.
void TalkWah::setParamSize(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  size_ = x;
  shift_[0] = talk::sizeShift(size_);
  updateGains();
  updateFrequencies();
}

void TalkWah::setParamLevel(float v) noexcept {
  float x = 0.0f;
  if (!pedal::knob(v, x)) return;
  levelDb_ = 30.0f * x;
  updateGains();
}

void TalkWah::setParamTrbl(bool on) noexcept {
  treble_ = on;
  updateTreble();
}

void TalkWah::onActivate(bool fade) noexcept {
  ramp_.setTarget(kDryLane, 0.0f);
  applyAll();
  if (!fade) ramp_.snapToTargets();
}

void TalkWah::onDeactivate(bool fade) noexcept {
  for (int k = 0; k < 3; ++k) ramp_.setTarget(kGainLane + k, 0.0f);
  ramp_.setTarget(kDryLane, 1.0f);
  if (!fade) ramp_.snapToTargets();
}

void TalkWah::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  pedal::runOnMean(inputs, outputs, frames, [this](float x) noexcept {
    ramp_.addIncrements();
    return bank_.run(x, ramp_.current);
  });
}

}  // namespace VL::DSP
