#include "dsp/models/preset_volume.h"

#include "dsp/base/unit_parameter.h"
#include "dsp/coefficients/preset_volume_coefficients.h"

namespace VL::DSP {

namespace {
enum Peak : int { kOutLeft = 0, kOutRight, kWetInLeft, kWetInRight, kDryInLeft, kDryInRight };
}  // namespace

void PresetVolume::setParamPresetVolume(float value) noexcept {
  if (learning_.load()) return;
  const float v = unitParameter(value, presetVolume_.load());
  presetVolume_.store(v);
  retarget(ramps_.preset, presetVolumeGain(v));
}

void PresetVolume::setParamDryVolume(float value) noexcept {
  const float v = unitParameter(value, dryValue_.load());
  dryValue_.store(v);
  dryFader_ = faderGain(v);
  retarget(ramps_.dry, dryMix_ * dryFader_);
}

void PresetVolume::setParamWetVolume(float value) noexcept {
  const float v = unitParameter(value, wetValue_.load());
  wetValue_.store(v);
  wetFader_ = faderGain(v);
  retargetWet();
}

void PresetVolume::setParamDryWetMix(float value) noexcept {
  const float v = unitParameter(value, mixValue_.load());
  mixValue_.store(v);
  dryMix_ = presetVolumeDryMix(v);
  wetMix_ = presetVolumeWetMix(v);
  retarget(ramps_.dry, dryMix_ * dryFader_);
  retargetWet();
  retargetTapeDeck();
}

void PresetVolume::setParamPreMixMode(bool on) noexcept {
  if (on == preMix_.load()) return;
  preMix_.store(on);
  if (!isProcessing()) {
    // No block steps run the sequence: the switch applies at once.
    settle();
    return;
  }
  preMixState_ = kFadingOut;
  ramps_.fade.setTarget(0.0f);
}

void PresetVolume::learnVolume(bool on) noexcept {
  if (learning_.load()) {
    finishLearning();
    return;
  }
  if (!on) {
    learner_.remaining = 0;
    return;
  }
  learner_.active = true;
  learner_.remaining = learnLength_;
  learner_.learned = PresetVolumeLearner::kStartGain;
  presetVolume_.store(1.0f);
  learning_.store(true);
}

void PresetVolume::takeMeterPeaks(float peaks[6]) noexcept {
  const float wet = faderGain(wetValue_.load());
  const float dry = faderGain(dryValue_.load());
  peaks[0] = peaks_[kOutLeft].exchange(0.0f);
  peaks[1] = peaks_[kOutRight].exchange(0.0f);
  peaks[2] = peaks_[kWetInLeft].exchange(0.0f) * wet;
  peaks[3] = peaks_[kWetInRight].exchange(0.0f) * wet;
  peaks[4] = peaks_[kDryInLeft].exchange(0.0f) * dry;
  peaks[5] = peaks_[kDryInRight].exchange(0.0f) * dry;
}

void PresetVolume::attachTapeDeckLink(GainRampLink* link) noexcept {
  tapeDeckLink_ = link;
  publishTapeDeckGain();
}

GainRampView PresetVolume::tapeDeckGain() const noexcept {
  return GainRampView{tapeDeck_.current[0], tapeDeck_.increment[0]};
}

void PresetVolume::process(float* const* channels, int32_t frames) noexcept {
  if (channels == nullptr || !isProcessing() || frames <= 0) return;
  for (int32_t c = kWetLeft; c <= kDryRight; ++c)
    if (channels[c] == nullptr) return;
  PresetVolumePeaks p;
  p.outLeft = peaks_[kOutLeft].load();
  p.outRight = peaks_[kOutRight].load();
  p.wetLeft = peaks_[kWetInLeft].load();
  p.wetRight = peaks_[kWetInRight].load();
  p.dryLeft = peaks_[kDryInLeft].load();
  p.dryRight = peaks_[kDryInRight].load();
  const bool ended = presetVolumeBlock(ramps_, learner_, p, channels[kWetLeft], channels[kWetRight], channels[kDryLeft],
                                       channels[kDryRight], frames);
  peaks_[kOutLeft].store(p.outLeft);
  peaks_[kOutRight].store(p.outRight);
  peaks_[kWetInLeft].store(p.wetLeft);
  peaks_[kWetInRight].store(p.wetRight);
  peaks_[kDryInLeft].store(p.dryLeft);
  peaks_[kDryInRight].store(p.dryRight);
  if (learning_.load()) {
    if (ended)
      finishLearning();
    else
      presetVolume_.store(presetVolumeLearntValue(learner_.learned));
  }
  // The first tape deck applied this block's frames of the tape-deck gain.
  tapeDeck_.current[0] = GainRampLink::advanced(tapeDeckGain(), frames);
  publishTapeDeckGain();
}

void PresetVolume::advanceBlock() noexcept {
  ramps_.preset.advance(rampStep_, rampBlocks_);
  ramps_.wet.advance(rampStep_, rampBlocks_);
  ramps_.dry.advance(rampStep_, rampBlocks_);
  ramps_.fade.advance(fadeStep_, fadeBlocks_);
  tapeDeck_.advance();
  switch (preMixState_) {
    case kFadingOut:
      if (!ramps_.fade.running()) preMixState_ = kSwitch;
      break;
    case kSwitch:
      preMixFactor_ = preMix_.load() ? 0.0f : 1.0f;
      retargetWet();
      retargetTapeDeck();
      preMixState_ = kWaiting;
      break;
    case kWaiting:
      if (--waitCounter_ <= 0) {
        waitCounter_ = waitLength_;
        ramps_.fade.setTarget(1.0f);
        preMixState_ = kFadingIn;
      }
      break;
    case kFadingIn:
      if (!ramps_.fade.running()) preMixState_ = kIdle;
      break;
    default:
      break;
  }
  publishTapeDeckGain();
}

bool PresetVolume::onInitialize() {
  ramps_ = PresetVolumeRamps{};
  tapeDeck_ = ParameterRamp<4>{};
  learner_ = PresetVolumeLearner{};
  learning_.store(false);
  for (RelaxedAtomic<float>& peak : peaks_) peak.store(0.0f);
  preMix_.store(false);
  preMixFactor_ = 1.0f;
  preMixState_ = kIdle;
  waitCounter_ = waitLength_;
  // The defaults of the parameters, at which the stage passes its input.
  setParamPresetVolume(kDefaultPresetVolume);
  setParamDryVolume(kDefaultDry);
  setParamWetVolume(kDefaultWet);
  setParamDryWetMix(kDefaultMix);
  ramps_.fade.snap(1.0f);
  return true;
}

void PresetVolume::onPrepare(float sampleRate, int32_t blockSize, int32_t /*rateDivisor*/) {
  const double rate = double(sampleRate);
  rampBlocks_ = rampBlockCount(rate, blockSize, kRampSeconds);
  rampStep_ = rampStepFactor(rampBlocks_, blockSize);
  fadeBlocks_ = rampBlockCount(rate, blockSize, kFadeSeconds);
  fadeStep_ = rampStepFactor(fadeBlocks_, blockSize);
  waitLength_ = rampBlockCount(rate, blockSize, kWaitSeconds);
  tapeDeck_.setRampLength(rate, blockSize, kRampSeconds);
  learnLength_ = rampBlockCount(rate, 1, kLearnSeconds);
  // Every prepare runs one switching sequence. It fades the wet part out
  // only when the switch changes the pre-mix factor: a sequence that
  // switches nothing passes the signal, so a rack prepared by the host's
  // first resume plays from its first frame.
  preMixState_ = kFadingOut;
  if ((preMix_.load() ? 0.0f : 1.0f) != preMixFactor_) ramps_.fade.setTarget(0.0f);
}

void PresetVolume::onReset() {
  ramps_.preset.snap(ramps_.preset.target);
  ramps_.wet.snap(ramps_.wet.target);
  ramps_.dry.snap(ramps_.dry.target);
  ramps_.fade.snap(ramps_.fade.target);
  tapeDeck_.snapToTargets();
  publishTapeDeckGain();
}

void PresetVolume::onActivate(bool /*fade*/) noexcept { settle(); }

void PresetVolume::onDeactivate(bool fade) noexcept {
  if (!fade) settle();
}

void PresetVolume::retarget(LaneRamp& ramp, float value) noexcept {
  if (isProcessing())
    ramp.setTarget(value);
  else
    ramp.snap(value);
}

void PresetVolume::retargetWet() noexcept {
  retarget(ramps_.wet, presetVolumeWetGain(wetMix_, preMixFactor_, wetFader_));
}

void PresetVolume::retargetTapeDeck() noexcept {
  const bool snap = !isProcessing();
  tapeDeck_.setTarget(0, presetVolumeTapeDeckGain(wetMix_, preMixFactor_), snap);
  if (snap) publishTapeDeckGain();
}

void PresetVolume::finishLearning() noexcept {
  learner_.active = false;
  learning_.store(false);
  const float value = presetVolumeLearntValue(learner_.learned);
  presetVolume_.store(value);
  retarget(ramps_.preset, presetVolumeGain(value));
}

void PresetVolume::settle() noexcept {
  // The pre-mix switch applies here: a switch made while no block steps ran
  // (a preset read before the stage was switched on) is not lost.
  preMixFactor_ = preMix_.load() ? 0.0f : 1.0f;
  ramps_.wet.target = presetVolumeWetGain(wetMix_, preMixFactor_, wetFader_);
  tapeDeck_.setTarget(0, presetVolumeTapeDeckGain(wetMix_, preMixFactor_));
  ramps_.preset.snap(ramps_.preset.target);
  ramps_.wet.snap(ramps_.wet.target);
  ramps_.dry.snap(ramps_.dry.target);
  ramps_.fade.snap(1.0f);
  tapeDeck_.snapToTargets();
  waitCounter_ = waitLength_;
  preMixState_ = kIdle;
  publishTapeDeckGain();
}

void PresetVolume::publishTapeDeckGain() noexcept {
  if (tapeDeckLink_ != nullptr) tapeDeckLink_->publish(tapeDeckGain());
}

}  // namespace VL::DSP
