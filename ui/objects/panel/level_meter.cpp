#include "ui/objects/panel/level_meter.h"

#include <QQmlEngine>

#include <cmath>
#include <utility>

#include "rack/component/meter_law.h"

namespace vl::ampora::qt {

namespace {

// Below this a level shows as nothing.
constexpr float kSilence = 1e-11f;
// A fall that ends this close to the level ends on it, so that 30 ticks of
// 1/30 reach 0 from full scale whatever the rounding.
constexpr float kFallSnap = 1e-6f;

}  // namespace

QLevelMeter::QLevelMeter(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void QLevelMeter::clear() {
  if (value_ != 0.0f) {
    value_ = 0.0f;
    emit valueChanged();
  }
  if (peakHold_ != 0) {
    peakHold_ = 0;
    emit peakChanged();
  }
}

void QLevelMeter::setLevel(float level) {
  if (std::isnan(level)) return;
  const float shown = VL::ORA::COMP::meterDisplayValue(level);
  const float target = shown < kSilence ? 0.0f : shown;
  const float fallen = value_ - kFallPerTick;
  const float next = fallen > target + kFallSnap ? fallen : target;
  if (next != value_) {
    value_ = next;
    emit valueChanged();
  }
  if (shown > kPeakThreshold) {
    peakHold_ = kPeakHoldTicks;
    emit peakChanged();
  } else if (peakHold_ > 0 && --peakHold_ == 0) {
    emit peakChanged();
  }
}

QLevelIndicators::QLevelIndicators(LevelSource levelSource, QObject* parent)
    : QObject(parent), levelSource_(std::move(levelSource)) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void QLevelIndicators::update() {
  const float a = levelSource_ ? levelSource_() : NAN;
  const bool low = a >= kLowDb && a < kOkDb;
  const bool ok = a >= kOkDb && a < kHighDb;
  const bool high = a >= kHighDb;
  if (low != inputLow_) {
    inputLow_ = low;
    emit inputLowChanged();
  }
  if (ok != inputOk_) {
    inputOk_ = ok;
    emit inputOkChanged();
  }
  if (high != inputHigh_) {
    inputHigh_ = high;
    emit inputHighChanged();
  }
}

}  // namespace vl::ampora::qt
