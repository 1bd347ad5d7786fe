#pragma once

// Cat: the distortion pedal of the rack ("Cat", type 42000), around the
// Rat clipper run four times oversampled. One instance processes the mono
// mix of a channel pair at the host rate and writes the result to both
// channels; the component runs two as a stereo pair.
//
// Ramp lanes: 0 the table's input scale, 1 distortion gain ((gain - 1) x
// damping x lane 0), 2 volume, 3 volume x (balls gain - 1), 4 bypass gain,
// 5-7 unused. Treble's coefficient may exceed 1 (up to 1.2039047): it
// tunes a state-variable section, where that is stable.
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and
// copies as the other pedals (scorcher.h).

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) Cat : public RampedPedal<Cat, 8> {
 public:
  using CopiedAsImage = Cat;
  enum Lane : int { kInputScaleLane = 0, kDistortionLane = 1, kVolumeLane = 2, kBallsLane = 3, kBypassLane = 4 };
  static constexpr float kTrebleCap = 1.2039047f;
  static constexpr float kLampScale = 0.9505703f;

  struct Coefficients {
    float bass = 0.0f;    // input high-pass
    float fixedA = 0.0f;  // c(7.284 Hz)
    float fixedB = 0.0f;  // c(8.176 Hz)
    float treble = 0.0f;  // output band tuning, up to kTrebleCap
    float tone = 0.0f;    // drive section tuning, up to toneLimit
    float filter = 0.0f;  // output section tuning
    float balls = 0.0f;   // low boost corner
    float outputDamping = 0.46f;
    float distDamping = 1.0f;  // 2 - 2a
    float follower = 0.1f;     // level follower
  };

  void setParamBalls(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamDistortion(float v) noexcept;
  void setParamFilter(float v) noexcept;
  void setParamTone(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;

  float displayDriveLamp() const noexcept;
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  float toneLimit() const noexcept { return toneLimit_; }
  const float* tableData() const noexcept { return clipper_.table; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;
  void applyTone() noexcept;

  float k_ = 0.0f;
  float bass_ = 0.0f, balls_ = 0.0f, filter_ = 0.0f, tone_ = 0.0f, distortion_ = 0.0f, treble_ = 0.0f;
  float volumeKnob_ = 0.0f;
  float distDrive_ = 0.0f, toneNote_ = 128.0f, toneLimit_ = 0.7352f, volume_ = 0.0f, ballsGainMinus1_ = 0.0f;
  Coefficients coefficients_;
  PedalClipper clipper_;
  // Lane inputs A0..A3, high-pass states, section states, the previous
  // drive value.
  float a_[4] = {};
  float highPass_[3] = {};
  float level_ = 0.0f;
  float band_[4] = {}, low_[2] = {};
  float lastDrive_ = 0.0f;
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
