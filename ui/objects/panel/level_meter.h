#pragma once

// The level meters of the panels and the title bar:
//
// - QLevelMeter: one meter bar with a peak lamp, fed once per refresh tick
//   with a channel's level as the DSP holds it (setLevel);
// - QLevelIndicators: three input-level lamps (too low, good, too high),
//   driven from a level in decibels that the owning panel supplies.
//
// The meter applies the display law of rack/component/meter_law.h once
// (the square root of the level, limited to 1), so the panels hand it raw
// levels, never values already shown through the law. It rises at once and
// falls by at most 1/30 per tick; the peak lamp lights at every tick whose
// shown level is above 0.95 and goes out after 25 ticks without one.
//
// Both are members of their owner held by value, handed to QML with the
// program's ownership; they live as long as their owner.
// Threads: the user-interface thread.

#include <QObject>

#include <cstdint>
#include <functional>

namespace vl::ampora::qt {

class QLevelMeter : public QObject {
  Q_OBJECT
  Q_PROPERTY(float value READ value NOTIFY valueChanged)
  Q_PROPERTY(bool peak READ peak NOTIFY peakChanged)

 public:
  // Ticks the lamp stays lit after the last level above the threshold.
  static constexpr int32_t kPeakHoldTicks = 25;
  // A shown level above this lights the lamp.
  static constexpr float kPeakThreshold = 0.95f;
  // The most the shown value falls in one tick.
  static constexpr float kFallPerTick = 1.0f / 30.0f;

  explicit QLevelMeter(QObject* parent = nullptr);

  float value() const { return value_; }
  bool peak() const { return peakHold_ != 0; }
  int32_t peakHold() const { return peakHold_; }

  // One tick: the level as the engine's meter delivers it (power, >= 0).
  // Shown as min(sqrt(level), 1), below 1e-11 as 0; the value rises to it
  // at once and falls towards it by at most 1/30. Emits valueChanged when
  // the value changed, peakChanged at every tick above 0.95 and when the
  // lamp goes out. A negative level counts as 0 and an infinite one as
  // full scale; a NaN changes nothing (not even the lamp's count).
  void setLevel(float level);
  // Shows nothing at once: value 0 and the lamp out (the engine stopped),
  // emitting what changed.
  void clear();

 signals:
  void valueChanged();
  void peakChanged();

 private:
  float value_ = 0.0f;
  int32_t peakHold_ = 0;
};

class QLevelIndicators : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool inputLow READ inputLow NOTIFY inputLowChanged)
  Q_PROPERTY(bool inputOk READ inputOk NOTIFY inputOkChanged)
  Q_PROPERTY(bool inputHigh READ inputHigh NOTIFY inputHighChanged)

 public:
  // The current input level in decibels.
  using LevelSource = std::function<float()>;
  static constexpr float kLowDb = -70.0f;
  static constexpr float kOkDb = -23.0f;
  static constexpr float kHighDb = -15.0f;

  explicit QLevelIndicators(LevelSource levelSource = LevelSource(), QObject* parent = nullptr);

  void setLevelSource(LevelSource levelSource) { levelSource_ = std::move(levelSource); }
  bool inputLow() const { return inputLow_; }
  bool inputOk() const { return inputOk_; }
  bool inputHigh() const { return inputHigh_; }

  // One tick: reads the level a; low for -70 <= a < -23, ok for
  // -23 <= a < -15, high from -15 on, none below -70 (nor for a NaN, nor
  // without a source). Each lamp that changed emits, low, ok, high.
  void update();

 signals:
  void inputLowChanged();
  void inputOkChanged();
  void inputHighChanged();

 private:
  LevelSource levelSource_;
  bool inputLow_ = false;
  bool inputOk_ = false;
  bool inputHigh_ = false;
};

}  // namespace vl::ampora::qt
