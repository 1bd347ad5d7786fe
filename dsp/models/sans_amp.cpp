#include "dsp/models/sans_amp.h"

#include <algorithm>
#include <cstring>

#include "dsp/base/exp2_table.h"
#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<SansAmp>, "the SansAmp is copied as an image");

namespace {

// onePole of an exponential-table index at scale k.
inline float indexCoefficient(float index, float k) noexcept { return pedal::coefficient(exp2Lookup(index), k); }

}  // namespace

bool SansAmp::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = Coefficients{};
  clipper_ = ClipperCoefficients{};
  rate8_ = k1_ = k8_ = 1.0f;
  amp_ = bass_ = treble_ = micPos_ = hot_ = 0.0f;
  ampLow_ = ampHigh_ = drive_ = volumeLevel_ = trebleMinus1_ = 0.0f;
  cleanScale_ = 167.88f;
  cleanLevel_ = 554.004f;
  cleanOn_ = false;
  cabOn_ = true;
  buildEightTimesWeights(interpolation_, decimation_);
  onReset();
  return true;
}

void SansAmp::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  ramp_.setRampLength(double(sampleRate), blockSize);
  k1_ = pedal::omegaScale(sampleRate);
  k8_ = 0.125f * k1_;
  rate8_ = 8.0f * sampleRate;
  Coefficients& c = coefficients_;
  c.output = pedal::coefficient(92.50f, k1_);
  c.input = pedal::coefficient(277.2f, k1_);
  c.follower = pedal::coefficient(8.176f, k1_);
  c.cabinet = pedal::coefficient(4699.0f, k1_);
  c.speaker = pedal::coefficient(2960.0f, k1_);
  clipper_.pole0 = pedal::coefficient(2217.0f, k8_);
  clipper_.excess1 = pedal::coefficient(14917.0f, k8_);
  setParamBass(bass_);
  setParamTreble(treble_);
  setParamAmp(amp_);
  setParamCleanOn(cleanOn_);
  setCabinetCoefficients();
  updateVoicing();
  updateMicFilter();
  updateVoicing();
}

void SansAmp::onReset() {
  state_ = State{};
  lampLevel_ = 0.0f;
}

void SansAmp::snap() noexcept {
  if (isProcessing()) return;
  ramp_.snapToTargets();
  ramp_.pending = true;
  ramp_.rampState = ParameterRamp<12>::kRequested;
}

void SansAmp::updateVoicing() noexcept {
  const float c = exp2Lookup(1484.02484f - 49.82892f * ampHigh_) * drive_;
  ramp_.setTarget(kFeedLane, (1.0f - ampLow_) * c);
  ramp_.setTarget(kHighFeedLane, ((1.0f - ampLow_) * 4.4f + ampLow_) * c);
  ramp_.setTarget(kBandFeedLane, ampLow_ * 0.3162f * c);
  ramp_.setTarget(kOutputLane, volumeLevel_ * cleanScale_);
  ramp_.setTarget(kTrebleLane, volumeLevel_ * cleanScale_ * trebleMinus1_);
  snap();
}

void SansAmp::setParamAmp(float v) noexcept {
  if (!pedal::knob(v, amp_)) return;
  if (amp_ > 0.5f) {
    ampLow_ = 0.0f;
    ampHigh_ = 2.0f * amp_ - 1.0f;
  } else {
    ampLow_ = 1.0f - 2.0f * amp_;
    ampHigh_ = 0.0f;
  }
  coefficients_.ampA = indexCoefficient(395.0f - 30.0f * ampLow_ - 140.0f * ampHigh_ + 1381.8816f, k1_);
  coefficients_.ampB = indexCoefficient(170.0f * ampLow_ + 1766.8816f, k1_);
  clipper_.lowPass0 = indexCoefficient(365.0f - 55.0f * ampHigh_ + 1381.8816f, k8_);
  clipper_.lowPass1 = indexCoefficient(365.0f - 45.0f * ampHigh_ + 1381.8816f, k8_);
  updateVoicing();
}

void SansAmp::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  const float d = exp2Lookup(269.07617f * bass_ + 1040.5475f);
  ramp_.setTarget(kBassLane, d - 1.0f);
  coefficients_.bass = pedal::coefficient(exp2Lookup(1711.8816f) / ((d + 1.0f) * 0.5f), k1_, d >= 1.0f ? 1.5f : 1.0f);
  snap();
}

void SansAmp::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  const float d = exp2Lookup(378.6998f * treble_ + 1040.5475f);
  trebleMinus1_ = d - 1.0f;
  coefficients_.treble = pedal::coefficient((d + 1.0f) * 0.5f * exp2Lookup(1806.8816f), k1_, std::min(2.0f * d, 1.5f));
  // From the output level reached, not its target.
  ramp_.setTarget(kTrebleLane, ramp_.current[kOutputLane] * trebleMinus1_);
  snap();
}

void SansAmp::setParamDrive(float v) noexcept {
  float knob = 0.0f;
  if (!pedal::knob(v, knob)) return;
  drive_ = 0.484684f * knob + 0.015316013f;
  updateVoicing();
}

void SansAmp::setParamVolume(float v) noexcept {
  float knob = 0.0f;
  if (!pedal::knob(v, knob)) return;
  // The gain of 12 v - 12 dB less its value at 0 as the table reads it, so
  // Volume 0 is exactly silent.
  const float atZero = exp2Lookup(1080.4106f);
  volumeLevel_ = (exp2Lookup(119.58941f * knob + 1080.4106f) - atZero) * 1.3354498f * 0.13303334f;
  updateVoicing();
}

void SansAmp::setCleanCoefficients() noexcept {
  clipper_.inputHighPass = indexCoefficient(cleanOn_ ? 1361.8816f : 1526.8816f, k8_);
  clipper_.stageHighPass = indexCoefficient(cleanOn_ ? 1381.8816f : 1571.8816f, k8_);
  clipper_.excess0 = indexCoefficient(cleanOn_ ? 1851.8816f : 1841.8816f, k8_);
}

void SansAmp::setParamCleanOn(bool on) noexcept {
  cleanOn_ = on;
  cleanScale_ = on ? 53.0733f : 167.88f;
  // The output and treble levels change at once, without a ramp.
  const float output = volumeLevel_ * cleanScale_;
  const float treble = cleanScale_ * volumeLevel_ * trebleMinus1_;
  ramp_.target[kOutputLane] = ramp_.current[kOutputLane] = output;
  ramp_.target[kTrebleLane] = ramp_.current[kTrebleLane] = treble;
  ramp_.increment[kOutputLane] = ramp_.increment[kTrebleLane] = 0.0f;
  clipper_.clipHigh = on ? 0.08877722f : 0.015785085f;
  clipper_.clipLow = on ? -0.0720268f : -0.012806767f;
  cleanLevel_ = on ? 98.505f : 554.004f;
  setCleanCoefficients();
  updateVoicing();
}

void SansAmp::setCabinetCoefficients() noexcept {
  coefficients_.cabA = indexCoefficient(cabOn_ ? 1616.8816f : 1501.8816f, k1_);
  clipper_.top = indexCoefficient(cabOn_ ? 1891.8816f : 2031.8816f, k8_);
}

void SansAmp::setParamCabOn(bool on) noexcept {
  if (on && !cabOn_) {
    // The cabinet starts from silence, not from what it held when it was
    // switched off.
    state_.a[3] = state_.band[3] = state_.low3 = state_.c[3] = state_.d[3] = 0.0f;
  }
  cabOn_ = on;
  setCabinetCoefficients();
  updateVoicing();
}

void SansAmp::cabinetHistories(float (&out)[5]) const noexcept {
  out[0] = state_.a[3];
  out[1] = state_.band[3];
  out[2] = state_.low3;
  out[3] = state_.c[3];
  out[4] = state_.d[3];
}

void SansAmp::setParamHot(float v) noexcept {
  if (!pedal::knob(v, hot_)) return;
  updateMicFilter();
}

void SansAmp::setParamMicPos(float v) noexcept {
  if (!pedal::knob(v, micPos_)) return;
  updateMicFilter();
}

void SansAmp::updateMicFilter() noexcept {
  const float m = micPos_, b = hot_;
  float c, e, f, k;
  if (m >= 0.5f) {
    const float d = 2.0f * m - 1.0f;
    c = 1821.8816f;
    e = 5.0f * d - 12.0f + 2.0f * b - 1.5f * b * d - 6.0f;
    f = 2.9f * d * b - (2.1f * b + 5.0f * d + 8.0f);
    k = 7.2f * b - (5.2f * d + 12.8f) - 0.2f * d * b;
  } else {
    c = 25.0f * 2.0f * m + 1796.8816f;
    e = 2.0f * b - (2.0f * m + 11.0f) - 6.0f;
    f = -8.0f - 2.1f * b;
    k = 7.2f * b - (0.8f * 2.0f * m + 12.0f);
  }
  coefficients_.micA = indexCoefficient((e - f) * 10.0f + c, k1_);
  coefficients_.micB = indexCoefficient((k - e) * 10.0f + c, k1_);
  ramp_.setTarget(kMicLowLane, exp2Lookup(9.965784f * f + 1200.0f) * 0.955f);
  ramp_.setTarget(kMicHighLane, exp2Lookup(9.965784f * k + 1200.0f) * 0.955f);
  snap();
}

// The level is scaled by the audio thread (the clip level is a setter's
// field; the panel reads only the atomic).
float SansAmp::displayDriveLamp() const noexcept { return pedal::lamp(isProcessing(), lampLevel_.load(), 1.0f); }

void SansAmp::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& k = coefficients_;
  const ClipperCoefficients& q = clipper_;
  State& s = state_;
  const float damping[3] = {1.0f, 1.0f, 1.0f};
  const float frequency[4] = {k.input, k.output, k.ampB, k.cabinet};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    ramp_.addIncrements();
    const float* lane = ramp_.current;
    s.a[0] = s.a[2] = 2.0f * x;
    // The state-variable sections: 0 to 2 as one-pole splits (no low
    // feedback), 3 the resonant cabinet low-pass.
    float h[4];
    for (int n = 0; n < 3; ++n) {
      h[n] = s.a[n] - damping[n] * s.band[n];
      s.band[n] += frequency[n] * h[n];
    }
    h[3] = s.a[3] - (kCabinetDamping * s.band[3] + s.low3);
    s.band[3] += frequency[3] * h[3];
    s.low3 += frequency[3] * s.band[3];
    // One-poles.
    const float c0 = h[0] - s.c[0];
    s.c[0] += k.ampA * c0;
    const float c1 = h[1] - s.c[1];
    s.c[1] += k.treble * c1;
    s.c[2] += k.cabA * (s.o - s.c[2]);
    const float c3 = s.low3 - s.c[3];
    s.c[3] += k.micB * c3;
    const float w = h[1] * lane[kOutputLane] + c1 * lane[kTrebleLane];
    s.d[0] += k.follower * (s.e[1] * s.e[1] - s.d[0]);
    s.d[1] += k.bass * (w - s.d[1]);
    s.d[2] += k.speaker * (s.c[2] - s.d[2]);
    s.d[3] += k.micA * (s.low3 - s.d[3]);
    // The clipper's input, newest first.
    s.history[3] = s.history[2];
    s.history[2] = s.history[1];
    s.history[1] = s.history[0];
    s.history[0] = h[0] * lane[kFeedLane] + c0 * lane[kHighFeedLane] + s.band[2] * lane[kBandFeedLane];
    // The amplifier's output and, with the cabinet, the speaker.
    s.o = s.d[1] * lane[kBassLane] + w;
    float wet = s.o;
    if (cabOn_) {
      s.a[3] = s.o + s.c[2] * kSpeakerMix0 + s.d[2] * kSpeakerMix1;
      wet = c3 * lane[kMicHighLane] + s.d[3] * lane[kMicLowLane];
    }
    // Eight clipper steps, the oldest first; their outputs newest first.
    std::memmove(s.outputs + kEightTimesPhases, s.outputs, sizeof(float) * (kEightTimesTaps - kEightTimesPhases));
    for (int p = 0; p < kEightTimesPhases; ++p) {
      s.e[0] = interpolation_[p] * s.history[0] + interpolation_[8 + p] * s.history[1] +
               interpolation_[16 + p] * s.history[2] + interpolation_[24 + p] * s.history[3];
      const float e0 = s.e[0] - s.f[0];
      s.f[0] += q.inputHighPass * e0;
      const float e1 = s.e[1] - s.f[1];
      s.f[1] += q.stageHighPass * e1;
      s.f[2] += q.lowPass0 * (s.e[2] - s.f[2]);
      s.f[3] += q.lowPass1 * (s.e[3] - s.f[3]);
      const float z0 = e0 + s.g[0];
      const float z1 = e1 + s.g[1];
      const float clipped0 = std::min(std::max(z0, q.clipLow), q.clipHigh);
      const float clipped1 = std::min(std::max(z1, q.clipLow), q.clipHigh);
      s.g[0] += q.excess0 * ((z0 - clipped0) - s.g[0]);
      s.g[1] += q.excess1 * ((z1 - clipped1) - s.g[1]);
      s.g[2] += q.pole0 * (s.f[2] - s.g[2]);
      s.g[3] += q.top * (s.f[3] - s.g[3]);
      s.e[1] = s.g[2];
      s.e[2] = clipped0;
      s.e[3] = clipped1;
      s.outputs[kEightTimesPhases - 1 - p] = s.g[3];
    }
    float decimated = 0.0f;
    for (int t = 0; t < kEightTimesTaps; ++t) decimated += decimation_[t] * s.outputs[t];
    s.a[1] = decimated;
    const float y = x + (wet - x) * lane[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
  lampLevel_ = s.d[0] * 2.0f / (q.clipHigh * q.clipHigh);
}

}  // namespace VL::DSP
