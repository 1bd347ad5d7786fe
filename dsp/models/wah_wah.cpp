#include "dsp/models/wah_wah.h"

#include "dsp/coefficients/wah_wah_coefficients.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<WahWah>, "the wah is copied as an image");

bool WahWah::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  section_.reset();
  dry_ = 0.0f;
  pedal_ = 0.65f;
  mode_ = 1.72f;
  pitchMin_ = 76.0f, pitchBend_ = -0.04f, pitchMax_ = 97.5f;
  resMin_ = 0.91f, resBend_ = 0.44f, resMax_ = 0.825f;
  levelMin_ = 6.4f, levelBend_ = -0.5f, levelMax_ = 10.0f;
  bound_ = 0.7352f;
  level_ = 1.0f;
  omegaScale_ = pedal::omegaScale(sampleRate());
  updateDry();
  updateMix();
  updatePitch();
  updateResonance();
  updateLevel();
  return true;
}

void WahWah::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  omegaScale_ = pedal::omegaScale(sampleRate);
  updatePitch();
}

void WahWah::onReset() { section_.reset(); }

void WahWah::updatePitch() noexcept {
  const float note = wah::curve(pitchMin_, pitchBend_, pitchMax_, pedal_);
  target(kFreqLane, wah::frequencyCoefficient(note, omegaScale_, bound_));
}

// A lower resonance lowers the stability bound; a frequency target above
// it is cut back at once, before the next pitch update.
void WahWah::updateResonance() noexcept {
  const float r = wah::curve(resMin_, resBend_, resMax_, pedal_);
  bound_ = pedal::sectionLimit(r);
  if (ramp_.target[kFreqLane] > bound_) target(kFreqLane, bound_);
  target(kDampLane, 2.0f - 2.0f * r);
}

void WahWah::updateLevel() noexcept {
  level_ = wah::levelGain(wah::curve(levelMin_, levelBend_, levelMax_, pedal_));
  updateMix();
}

void WahWah::updateMix() noexcept {
  target(kHighLane, level_ * wah::highWeight(mode_));
  target(kBandLane, level_ * wah::bandWeight(mode_));
}

// Only an active model takes the dry gain; otherwise the value waits for
// the next activation (a bypassed wah plays its input at unity).
void WahWah::updateDry() noexcept {
  if (state() != Active) return;
  ramp_.setTarget(kDryLane, 2.0f * wah::dryLevel(dry_));
}

#define WAH_SETTER(name, body)          \
  void WahWah::name(float v) noexcept { \
    float x = 0.0f;                     \
    if (!pedal::knob(v, x)) return;     \
    body;                               \
  }

WAH_SETTER(setParamPedal, (pedal_ = x, updatePitch(), updateResonance(), updateLevel()))
WAH_SETTER(setParamDry, (dry_ = x, updateDry()))
WAH_SETTER(setParamLpBpHp, (mode_ = wah::filterMode(x), updateMix()))
WAH_SETTER(setParamPitchMin, (pitchMin_ = wah::pitchMinNote(x), updatePitch()))
WAH_SETTER(setParamPitchMid, (pitchBend_ = wah::middle(x), updatePitch()))
WAH_SETTER(setParamPitchMax, (pitchMax_ = wah::pitchMaxNote(x), updatePitch()))
WAH_SETTER(setParamResMin, (resMin_ = wah::resonance(x), updateResonance()))
WAH_SETTER(setParamResMid, (resBend_ = wah::middle(x), updateResonance()))
WAH_SETTER(setParamResMax, (resMax_ = wah::resonance(x), updateResonance()))
WAH_SETTER(setParamLvlMin, (levelMin_ = wah::levelDb(x), updateLevel()))
WAH_SETTER(setParamLvlMid, (levelBend_ = wah::middle(x), updateLevel()))
WAH_SETTER(setParamLvlMax, (levelMax_ = wah::levelDb(x), updateLevel()))

#undef WAH_SETTER

void WahWah::onActivate(bool fade) noexcept {
  ramp_.setTarget(kWetLane, 2.0f);
  updateDry();
  if (!fade) ramp_.snapToTargets();
}

void WahWah::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kDryLane, 1.0f);
  ramp_.setTarget(kWetLane, 0.0f);
  if (!fade) ramp_.snapToTargets();
}

void WahWah::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  pedal::runOnMean(inputs, outputs, frames, [this](float x) noexcept {
    ramp_.addIncrements();
    return section_.run(x, ramp_.current);
  });
}

}  // namespace VL::DSP
