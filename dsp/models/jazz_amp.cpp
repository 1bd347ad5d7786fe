#include "dsp/models/jazz_amp.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

bool unit(float& x) noexcept {
  if (std::isnan(x)) return false;
  x = std::clamp(x, 0.0f, 1.0f);
  return true;
}

}  // namespace

void JazzAmp::setParamVolume(float x) noexcept {
  if (!unit(x)) return;
  if (x <= 0.0f) {
    volumeGain_ = volumeBright_ = 0.0f;
  } else {
    const float a = 1.0f - x;
    volumeGain_ = (a * 0.4861f + x) * x * 8.1283f;
    const float a4 = (a * a) * (a * a);
    volumeBright_ = (1.0f - a4 * a4) * (a * 2.21f) / volumeGain_;
  }
  updateToneStack();
}

void JazzAmp::setParamBright(bool on) noexcept {
  brightAmount_ = on ? 1.0f : 0.0f;
  updateToneStack();
}

void JazzAmp::setParamBass(float x) noexcept {
  if (!unit(x)) return;
  bassCurve_ = ((1.0f - x) * 1.8318f + x) * x;
  updateToneStack();
}

void JazzAmp::setParamMid(float x) noexcept {
  if (!unit(x)) return;
  midCoef_ = x * 0.0653f;
  updateToneStack();
}

void JazzAmp::setParamTreble(float x) noexcept {
  if (!unit(x)) return;
  trebleCoef_ = x * 0.912f;
  trebleAtten_ = exp2Lookup(1200.0f - x * 29.897352f);
  updateToneStack();
}

void JazzAmp::updateToneStack() noexcept {
  const float g = volumeGain_ * 4.4668f;
  ramp_.setTarget(kTrebleLane, g * trebleCoef_);
  ramp_.setTarget(kMidLane, g * midCoef_);
  ramp_.setTarget(kBassLane, bassCurve_ * trebleAtten_ * g * 0.335f);
  ramp_.setTarget(kBrightLane, volumeBright_ * brightAmount_);
  // Bass 0 puts the corner at infinity: the coefficient is held at 1.
  const double corner = 185.0 / (double(bassCurve_) * double(trebleAtten_));
  kernel_.bassCoef = float(std::min(1.0, corner * omega_));
  if (!isProcessing() && !member_.isProcessing()) ramp_.snapToTargets();
}

void JazzAmp::setParamVibChorSwitch(int32_t mode) noexcept {
  mode = std::clamp(mode, int32_t(kVibrato), int32_t(kChorus));
  if (mode == kVibrato) member_.setParamMode(true);
  if (mode == kChorus) member_.setParamMode(false);
  effectEnabled_ = mode != kFxOff;
  if (!effectEnabled_)
    member_.deactivate(true);
  else if (isProcessing() || member_.isProcessing())
    member_.activate(true);
}

void JazzAmp::setParamRate(float x) noexcept { member_.setParamVibratoRate(x); }

void JazzAmp::setParamDepth(float x) noexcept {
  if (!unit(x)) return;
  member_.setParamVibratoDepth(x);
  member_.setChorusRateHz(0.1 + 1.3398 * double(x));
}

void JazzAmp::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void JazzAmp::applySpeakerLoad() noexcept {
  const float rate = sampleRate() > 1.0f ? sampleRate() : 44100.0f;
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate, kSpeakerLoadLayout);
  kernel_.load.setCoefficients(c);
  kernel_.loadFactor = c.outputFactor;
}

bool JazzAmp::onInitialize() {
  ramp_ = ParameterRamp<8>();
  kernel_ = JazzAmpKernelState();
  applySpeakerLoad();
  if (!member_.initialize()) return false;
  member_.setParamVolume(0.5f);
  member_.setParamMix(0.5f);
  member_.setParamStereo(0.5f);
  member_.setParamBass(0.5f);
  member_.setParamMid(0.5f);
  member_.setParamTreble(0.7f);
  member_.setParamDelay(0.5f);
  member_.setParamTempoSync(false);
  effectEnabled_ = false;
  setParamVolume(0.5f);
  setParamBass(0.5f);
  setParamMid(0.5f);
  setParamTreble(0.5f);
  setParamBright(false);
  setParamRate(0.5f);
  setParamDepth(0.5f);
  member_.deactivate(true);
  return true;
}

void JazzAmp::onRelease() { member_.release(); }

void JazzAmp::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  member_.prepare(sampleRate, blockSize, 1);
  const double fs = sampleRate > 0.0f && std::isfinite(sampleRate) ? double(sampleRate) : 44100.0;
  ramp_.setRampLength(fs, blockSize);
  omega_ = 6.283 / fs;
  const auto coef = [&](float note) { return float(std::min(1.0, omega_ * double(exp2Lookup(noteIndex(note))))); };
  kernel_.inputCoef = coef(46.0f);
  kernel_.sumCoef = coef(108.5f);
  kernel_.trebleCoef = coef(100.0f);
  kernel_.midCoef = coef(95.0f);
  kernel_.brightCoef = coef(98.0f);
  applySpeakerLoad();
  updateToneStack();
}

void JazzAmp::onReset() {
  resetMember(member_);
  kernel_.input = kernel_.sumLow = kernel_.treble = kernel_.mid = kernel_.bright = kernel_.bass = 0.0f;
  kernel_.toneSum = 0.0f;
  kernel_.load.clearState();
}

void JazzAmp::onActivate(bool fade) noexcept {
  if (effectEnabled_) member_.activate(fade);
  ramp_.applyBypassGain(kFadeLane, 1.0f, fade);
}

void JazzAmp::onDeactivate(bool fade) noexcept {
  member_.deactivate(fade);
  ramp_.applyBypassGain(kFadeLane, 0.0f, fade);
}

void JazzAmp::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processJazzAmp(ramp_, kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
  // The member reads each frame before writing it: in place on the outputs.
  if (member_.isProcessing()) member_.process(outputs, outputs, frames);
}

void JazzAmp::advanceBypassFade() noexcept {
  if (member_.isProcessing()) {
    member_.advanceBypassFade();
    if (!member_.isProcessing()) resetMember(member_);
  }
  EffectBase::advanceBypassFade(ramp_);
  // The member fades with the model; should the model stop first, the
  // member stops with it, cleared for its next start.
  if (!isProcessing() && member_.isProcessing()) {
    member_.deactivate(false);
    resetMember(member_);
  }
}

}  // namespace VL::DSP
