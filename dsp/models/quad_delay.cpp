#include "dsp/models/quad_delay.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

constexpr float kTwoPi = 6.283f;
// The free tap LFOs run at these multiples of the modulation rate.
constexpr float kFreeLfoRatios[4] = {4.116f, 3.668f, 3.888f, 4.364f};

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

QuadDelay::QuadDelay() {
  // 200 Hz (5 ms) to 0.5 Hz (2000 ms) free, exponential; "1/128" to "4/1"
  // synced, 1/6 Hz to 200 Hz.
  sync_.setRanges(0.16666666, 0.49999997, 199.99998, 199.99998);
  sync_.setNoteRange(NoteValue::k1_128, NoteValue::k4_1);
  sync_.setCurve(SyncCurve::PitchLinear, 2.0);
  sync_.setInverted(true);
  sync_.setControlPosition(0.5);
}

void QuadDelay::tempoChanged(double bpm) noexcept {
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return;
  sync_.tempoChanged(bpm);
  tempoFactor_ = bpm * 0.008333333;
  if (delaySync_ && sync_.isSynced())
    for (float& inc : lfoIncrement_) inc = float(syncedIncrement_ * tempoFactor_);
  updateDelayTimes();
}

void QuadDelay::positionChanged(double quarterNotes, bool playing) noexcept {
  (void)playing;
  if (!delaySync_ || !sync_.isSynced() || !std::isfinite(quarterNotes)) return;
  const double d = cyclesPerQuarter_ * quarterNotes + 100.5;
  const float phase = float((d - std::round(d - 0.5)) * 4.0 - 1.0);
  for (float& p : lfoPhase_) p = phase;
}

bool QuadDelay::onInitialize() {
  ramp_ = ParameterRamp<4>();
  wet_ = feedbackHalf_ = diffusion_ = modDepthSeconds_ = 0.0f;
  lpf_ = bass_ = 0.0f;
  modRateNote_ = -60.0f;
  delaySync_ = false;
  invertSign_ = 1.0f;
  syncedIncrement_ = cyclesPerQuarter_ = 0.0;
  for (int k = 0; k < 4; ++k) {
    lfoPhase_[k] = lfoIncrement_[k] = tapBase_[k] = tapOffset_[k] = tapOffsetStep_[k] = 0.0f;
  }
  ramp_.setTarget(kInput, 1.0f, true);
  ramp_.setTarget(kDry, 1.0f, true);
  onReset();
  return true;
}

void QuadDelay::onRelease() {
  memory_.release();
  length_ = mask_ = 0;
  preparedRate_ = 0.0;
}

void QuadDelay::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  sync_.setSampleRate(sampleRate);
  if (double(sampleRate) != preparedRate_ || memory_.empty()) {
    const double samples = kMaxDelayMs * 0.001 * double(sampleRate);
    length_ = mask_ = 0;
    write_ = 0;
    lp_[0] = lp_[1] = bassState_[0] = bassState_[1] = 0.0f;
    if (samples >= 1.0 && samples < 1e8) {
      const int32_t length = 2 << int32_t(std::log2(samples));
      if (memory_.allocate(size_t(length) * 2)) {
        length_ = length;
        mask_ = length - 1;
      }
    } else {
      memory_.release();
    }
    preparedRate_ = sampleRate;
  }
  setParamBass(bass_);
  setParamLpf(lpf_);
  depthSamples_ = modDepthSeconds_ * sampleRate;
  updateDelayTimes();
}

void QuadDelay::onReset() {
  lp_[0] = lp_[1] = bassState_[0] = bassState_[1] = 0.0f;
  wetPrev_[0] = wetPrev_[1] = 0.0f;
  // The taps start where their LFOs put them, without a glide.
  float longest = 0.0f;
  for (int k = 0; k < 4; ++k) {
    tapBase_[k] = std::min(2.0f - lfoPhase_[k], lfoPhase_[k]) * depthSamples_ + tapTarget_[k];
    tapOffset_[k] = tapOffsetStep_[k] = 0.0f;
    longest = std::max(longest, tapBase_[k]);
  }
  if (snap()) ramp_.snapToTargets();
  if (memory_.empty()) return;
  write_ &= mask_;
  // Only the span the taps can still read holds sound: from the oldest tap
  // position up to the write index.
  const int32_t span = std::min(length_, int32_t(longest + depthSamples_) + 3);
  float* ring = memory_.data();
  for (int32_t i = 1; i <= span; ++i) {
    const int32_t at = (write_ - i) & mask_;
    ring[size_t(at) * 2] = ring[size_t(at) * 2 + 1] = 0.0f;
  }
}

void QuadDelay::onActivate(bool fade) noexcept {
  setParamWet(wet_);
  for (float& o : tapOffset_) o = 0.0f;
  if (!fade) ramp_.snapToTargets();
  ramp_.current[kInput] = 0.0f;
  ramp_.pending = true;
}

void QuadDelay::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kWet, 0.0f);
  ramp_.setTarget(kDry, 1.0f);
  if (!fade) ramp_.snapToTargets();
}

void QuadDelay::updateDelayTimes() noexcept {
  const double fs = sampleRate();
  const double blocksPerSecond = fs / double(std::max(blockSize(), 1));
  const double rate = sync_.rate();
  const double d = rate > 0.0 ? std::floor(fs / rate + 0.5) : fs * kFreeMaxMs * 0.001;
  const double e = double(exp2Lookup(noteIndex(modRateNote_)));
  double g, l;
  if (delaySync_) {
    g = diffusion_ * 0.5;
    l = 1.0 - g;
    const float inc = float(sync_.isSynced() ? syncedIncrement_ * tempoFactor_ : 4.0 * e / blocksPerSecond);
    for (float& i : lfoIncrement_) i = inc;
    const double u = std::exp2(std::floor(double(modRateNote_) / 12.0 + 3.531364));
    syncedIncrement_ = 4.0 * u / blocksPerSecond;
    cyclesPerQuarter_ = u * 0.5;
  } else {
    for (int k = 0; k < 4; ++k) lfoIncrement_[k] = float(double(kFreeLfoRatios[k]) * e / blocksPerSecond);
    g = 0.593571 * diffusion_;
    l = 1.0 - 0.294822 * diffusion_;
  }
  const double m = depthSamples_;
  const double r = std::max(double(length_ > 0 ? length_ : 2) - 1.0 - m, m);
  const double targets[4] = {d * l, d, (1.0 + g) * d, (1.0 + diffusion_) * d};
  for (int k = 0; k < 4; ++k) tapTarget_[k] = float(std::clamp(targets[k], m, r));
  for (int k = 1; k < 4; ++k) lfoPhase_[k] = lfoPhase_[0];
  // A model that is off starts at its new times, without a glide.
  if (snap())
    for (int k = 0; k < 4; ++k) {
      tapBase_[k] = std::min(2.0f - lfoPhase_[k], lfoPhase_[k]) * depthSamples_ + tapTarget_[k];
      tapOffset_[k] = tapOffsetStep_[k] = 0.0f;
    }
}

void QuadDelay::setParamDelayTime(float v) noexcept {
  sync_.setControlPosition(unit(v));
  updateDelayTimes();
}
void QuadDelay::setParamTempoSync(bool on) noexcept {
  sync_.setSynced(on);
  updateDelayTimes();
}
void QuadDelay::setParamDelaySync(bool on) noexcept {
  delaySync_ = on;
  updateDelayTimes();
}
void QuadDelay::setParamDiffusion(float v) noexcept {
  diffusion_ = unit(v);
  updateDelayTimes();
}
void QuadDelay::setParamModRate(float v) noexcept {
  modRateNote_ = 80.0f * unit(v) - 60.0f;
  updateDelayTimes();
}
void QuadDelay::setParamModDepth(float v) noexcept {
  const float x = unit(v);
  modDepthSeconds_ = x <= 0.0f ? 0.0f : 0.000185f * exp2Lookup(1200.0f + 432.8085f * x);
  depthSamples_ = modDepthSeconds_ * sampleRate();
  updateDelayTimes();
}
void QuadDelay::setParamFeedback(float v) noexcept {
  feedbackHalf_ = unit(v) * 0.5f;
  ramp_.setTarget(kFeedback, feedbackHalf_ * invertSign_, snap());
}
void QuadDelay::setParamInvert(bool on) noexcept {
  const float sign = on ? -1.0f : 1.0f;
  if (sign == invertSign_) return;
  invertSign_ = sign;
  setParamWet(wet_);
  ramp_.setTarget(kFeedback, feedbackHalf_ * invertSign_, snap());
}
void QuadDelay::setParamWet(float v) noexcept {
  wet_ = unit(v);
  if (state() != Active) return;
  ramp_.setTarget(kWet, (0.914f - 0.414f * wet_) * wet_ * invertSign_);
  ramp_.setTarget(kDry, (1.828f - 0.828f * (1.0f - wet_)) * (1.0f - wet_));
}
void QuadDelay::setParamLpf(float v) noexcept {
  lpf_ = unit(v);
  lpfCoef_ = std::min(exp2Lookup(1581.8816f + 400.0f * lpf_) * kTwoPi / sampleRate(), 0.99f);
}
void QuadDelay::setParamBass(float v) noexcept {
  bass_ = unit(v);
  bassCoef_ = std::min(exp2Lookup(1381.8816f + 600.0f * bass_) * kTwoPi / sampleRate(), 0.99f);
}
void QuadDelay::setParamInputMute(bool on) noexcept { ramp_.setTarget(kInput, on ? 0.0f : 1.0f, snap()); }

void QuadDelay::onTap(bool pressed) noexcept {
  if (!pressed) return;
  sync_.tap(true);
  updateDelayTimes();
}

void QuadDelay::setSyncedDelayTime(float ms) noexcept {
  if (!(ms > 0.0f) || !std::isfinite(ms)) return;
  sync_.setRate(999.99994 / double(ms));
  updateDelayTimes();
}

void QuadDelay::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  const float back = 25.0f / sampleRate();
  for (int k = 0; k < 4; ++k) {
    float phase = lfoPhase_[k] + lfoIncrement_[k];
    if (phase >= 3.0f) phase -= 4.0f;
    lfoPhase_[k] = phase;
    const float triangle = std::min(2.0f - phase, phase);
    const float base = triangle * depthSamples_ + tapTarget_[k];
    // The offset takes up the step of the base, so the read position moves
    // on smoothly, and returns to 0 at 25/fs of its value per sample.
    tapOffset_[k] += tapBase_[k] - base;
    tapBase_[k] = base;
    tapOffsetStep_[k] = -back * tapOffset_[k];
  }
}

void QuadDelay::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || memory_.empty() || inputs == nullptr || outputs == nullptr) return;
  float* const ring = memory_.data();
  const float* c = ramp_.current;
  const float k1 = lpfCoef_, k2 = bassCoef_;
  const float top = float(length_ - 2);
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float inL = inputs[0][i], inR = inputs[1][i];
    const float x[2] = {c[kFeedback] * wetPrev_[0] + c[kInput] * inL, c[kFeedback] * wetPrev_[1] + c[kInput] * inR};
    float* record = ring + size_t(write_) * 2;
    for (int s = 0; s < 2; ++s) {
      const float d1 = lp_[s], d2 = bassState_[s];
      lp_[s] = d1 + k1 * (x[s] - d1);
      bassState_[s] = d2 + k2 * (d1 - d2);
      record[s] = d1 - d2;
    }
    float taps[4];
    for (int k = 0; k < 4; ++k) {
      tapOffset_[k] += tapOffsetStep_[k];
      const float delay = std::clamp(tapBase_[k] + tapOffset_[k], 0.0f, top);
      const int32_t n = int32_t(delay);
      const float phi = delay - float(n);
      const int side = k < 2 ? 0 : 1;
      const float a = ring[size_t((write_ - n) & mask_) * 2 + size_t(side)];
      const float b = ring[size_t((write_ - n - 1) & mask_) * 2 + size_t(side)];
      taps[k] = a + phi * (b - a);
    }
    write_ = (write_ + 1) & mask_;
    const float wetL = taps[2] + 0.95f * taps[3] + 0.05f * taps[1];
    const float wetR = taps[0] + 0.95f * taps[1] + 0.05f * taps[3];
    wetPrev_[0] = wetL;
    wetPrev_[1] = wetR;
    outputs[0][i] = c[kWet] * wetL + c[kDry] * inL;
    outputs[1][i] = c[kWet] * wetR + c[kDry] * inR;
  }
}

}  // namespace VL::DSP
