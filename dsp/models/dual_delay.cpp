#include "dsp/models/dual_delay.h"

#include <algorithm>
#include <cmath>

namespace VL::DSP {

namespace {

float unit(float v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

void setUpTime(SyncHelper& h, SyncCurve curve, double minMs) {
  h.setTimeLimits(minMs, double(DualDelay::kMaxDelayMs));
  h.setInverted(true);
  h.setNoteRange(NoteValue::k1_32, NoteValue::k1_1);
  h.setCurve(curve, 2.0);
}

}  // namespace

DualDelay::DualDelay() {
  // The delay times 1 ms to 2000 ms on a power curve of the period, the
  // pre-delays 0 ms to 2000 ms linear in the period.
  setUpTime(sync_, SyncCurve::ReciprocalPower, 1.0);
  setUpTime(syncRight_, SyncCurve::ReciprocalPower, 1.0);
  setUpTime(syncPreLeft_, SyncCurve::Reciprocal, 0.0);
  setUpTime(syncPreRight_, SyncCurve::Reciprocal, 0.0);
  for (SyncHelper* h : {&sync_, &syncRight_, &syncPreLeft_, &syncPreRight_}) h->setControlPosition(0.5);
}

void DualDelay::tempoChanged(double bpm) noexcept {
  for (SyncHelper* h : {&sync_, &syncRight_, &syncPreLeft_, &syncPreRight_}) h->tempoChanged(bpm);
  updateDelayTimes();
}

bool DualDelay::onInitialize() {
  ramp_ = ParameterRamp<16>();
  ramp_.setTarget(kLevelLeft, 0.5f, true);
  ramp_.setTarget(kLevelRight, 0.5f, true);
  ramp_.setTarget(kWidth, 0.5f, true);
  ramp_.setTarget(kWidthRest, 0.5f, true);
  ramp_.setTarget(kInput, 1.0f, true);
  ramp_.setTarget(kDry, 1.0f, true);
  return true;
}

void DualDelay::onRelease() {
  memory_.release();
  entries_ = 0;
}

void DualDelay::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  ramp_.setRampLength(sampleRate, blockSize);
  for (SyncHelper* h : {&sync_, &syncRight_, &syncPreLeft_, &syncPreRight_}) h->setSampleRate(sampleRate);
  const double records = double(kMaxDelayMs) * 0.001 * double(sampleRate) + 2.0;
  entries_ = 0;
  if (records >= 2.0 && records < 1e8 && memory_.allocate(size_t(records) * 4)) entries_ = int32_t(records);
  updateDelayTimes();
}

void DualDelay::onReset() {
  memory_.clear();
  write_ = 0;
  lastLeft_ = lastRight_ = 0.0f;
  updateDelayTimes();
  if (snap()) ramp_.snapToTargets();
}

void DualDelay::applyMix() noexcept {
  const float wet = mix_ > 0.5f ? 1.0f : 2.0f * mix_;
  const float dry = mix_ > 0.5f ? 2.0f * (1.0f - mix_) : 1.0f;
  ramp_.setTarget(kWet, wet, snap());
  ramp_.setTarget(kDry, dry, snap());
}

void DualDelay::onActivate(bool fade) noexcept {
  applyMix();
  if (!fade) ramp_.snapToTargets();
  // The input fades in whatever the fade: the line starts from silence.
  ramp_.current[kInput] = 0.0f;
  ramp_.pending = true;
}

void DualDelay::onDeactivate(bool fade) noexcept {
  ramp_.setTarget(kWet, 0.0f);
  ramp_.setTarget(kDry, 1.0f);
  if (!fade) ramp_.snapToTargets();
}

void DualDelay::updateDelayTimes() noexcept {
  const double fs = sampleRate();
  const double longest = entries_ > 0 ? double(entries_ - 1) : fs * kMaxDelayMs * 0.001;
  int lane = kTimeLeft;
  for (const SyncHelper* h : {&sync_, &syncRight_, &syncPreLeft_, &syncPreRight_}) {
    const double rate = h->rate();
    const double samples = rate > 0.0 ? std::min(fs / rate, longest) : longest;
    ramp_.setTarget(lane++, float(samples), snap());
  }
}

void DualDelay::updateFeedback() noexcept {
  if (kMaxTotalFeedback < feedbackLeft_ + crossFeedback_) crossFeedback_ = kMaxTotalFeedback - feedbackLeft_;
  if (kMaxTotalFeedback < feedbackRight_ + crossFeedback_) crossFeedback_ = kMaxTotalFeedback - feedbackRight_;
  ramp_.setTarget(kFeedbackLeft, feedbackLeft_, snap());
  ramp_.setTarget(kFeedbackRight, feedbackRight_, snap());
  ramp_.setTarget(kCross, crossFeedback_, snap());
}

void DualDelay::setParamTimeLeft(float v) noexcept {
  sync_.setControlPosition(unit(v));
  updateDelayTimes();
}
void DualDelay::setParamTimeRight(float v) noexcept {
  syncRight_.setControlPosition(unit(v));
  updateDelayTimes();
}
void DualDelay::setParamPreDelayLeft(float v) noexcept {
  syncPreLeft_.setControlPosition(unit(v));
  updateDelayTimes();
}
void DualDelay::setParamPreDelayRight(float v) noexcept {
  syncPreRight_.setControlPosition(unit(v));
  updateDelayTimes();
}
void DualDelay::setParamSync(bool on) noexcept {
  sync_.setSynced(on);
  syncRight_.setSynced(on);
  updateDelayTimes();
}
void DualDelay::setParamPreSync(bool on) noexcept {
  syncPreLeft_.setSynced(on);
  syncPreRight_.setSynced(on);
  updateDelayTimes();
}
void DualDelay::setParamFeedbackLeft(float v) noexcept {
  feedbackLeft_ = unit(v);
  updateFeedback();
}
void DualDelay::setParamFeedbackRight(float v) noexcept {
  feedbackRight_ = unit(v);
  updateFeedback();
}
void DualDelay::setParamCrossFeedback(float v) noexcept {
  crossFeedback_ = unit(v);
  updateFeedback();
}
void DualDelay::setParamLevelLeft(float v) noexcept { ramp_.setTarget(kLevelLeft, unit(v), snap()); }
void DualDelay::setParamLevelRight(float v) noexcept { ramp_.setTarget(kLevelRight, unit(v), snap()); }
void DualDelay::setParamWidth(float v) noexcept {
  const float w = unit(v);
  ramp_.setTarget(kWidth, w, snap());
  ramp_.setTarget(kWidthRest, 1.0f - w, snap());
}
void DualDelay::setParamMix(float v) noexcept {
  mix_ = unit(v);
  if (state() == Active) applyMix();
}
void DualDelay::setParamInputMute(bool on) noexcept { ramp_.setTarget(kInput, on ? 0.0f : 1.0f, snap()); }

void DualDelay::onTap(bool pressed) noexcept {
  if (!pressed) return;
  sync_.tap(true);
  syncRight_.tap(true);
  updateDelayTimes();
}

void DualDelay::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || memory_.empty() || inputs == nullptr || outputs == nullptr) return;
  float* const ring = memory_.data();
  const int32_t j = entries_;
  const float fj = float(j);
  float* c = ramp_.current;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  // The tap of delay `lane` at the write index, from record lane `field`.
  auto tap = [&](int lane, int field) noexcept {
    float e = float(write_) - c[lane];
    if (e < 0.0f) e += fj;
    if (e >= fj) e -= fj;
    if (e < 0.0f) e = 0.0f;
    if (e >= fj) e = fj - 1.0f;
    const int32_t g = int32_t(e);
    const float phi = e - float(g);
    const int32_t next = g + 1 == j ? 0 : g + 1;
    const float a = ring[size_t(g) * 4 + size_t(field)];
    const float b = ring[size_t(next) * 4 + size_t(field)];
    return a + phi * (b - a);
  };
  for (int32_t i = 0; i < frames; ++i) {
    ramp_.addIncrements();
    const float l = inL[i], r = inR[i];
    if (write_ >= j) write_ = 0;
    float* record = ring + size_t(write_) * 4;
    const float feed = c[kInput] * c[kWet];
    record[2] = l * feed;
    record[3] = r * feed;
    const float preL = tap(kPreLeft, 2);
    const float preR = tap(kPreRight, 3);
    record[0] = preL + c[kFeedbackLeft] * lastLeft_ + c[kCross] * lastRight_;
    record[1] = preR + c[kFeedbackRight] * lastRight_ + c[kCross] * lastLeft_;
    const float mainL = tap(kTimeLeft, 0);
    const float mainR = tap(kTimeRight, 1);
    lastLeft_ = mainL;
    lastRight_ = mainR;
    ++write_;
    const float xl = mainL * c[kLevelLeft];
    const float xr = mainR * c[kLevelRight];
    outL[i] = c[kWet] * (xl * c[kWidth] + xr * c[kWidthRest]) + c[kDry] * l;
    outR[i] = c[kWet] * (xl * c[kWidthRest] + xr * c[kWidth]) + c[kDry] * r;
  }
}

}  // namespace VL::DSP
