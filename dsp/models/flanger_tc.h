#pragma once

// The "Flanger" model: a three-mode modulated delay with its own square-wave
// LFO smoothed twice. Mode 0 "Chorus" (base delay 4.4 ms, width factor
// 1.2), mode 1 "Pitch Modulation" (1.39 ms, 2.8), mode 2 "Flanger" (1.39
// ms, 4.5, with feedback). The sweep width is the mode factor x Width^2.
//
// Rate: 0.1 x 100^x Hz free; synced, the rate snapped to the octave grid
// (dsp/base/octave_grid.h) as cycles per beat of the host tempo. Either way
// the LFO never runs above 3.28 Hz in mode 0 or 2 Hz in modes 1 and 2. A
// mode change fades the wet path out, switches, and fades it in again.
//
// The line is a fixed array inside the model (0.05 s at 192 kHz); prepare
// sets the length used. Setters take knob values 0..1 (clamped; NaN
// ignored) and ints (clamped). The lamp is published once per block as a
// relaxed atomic. Holds only plain values: copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/flanger_tc_kernel.h"

namespace VL::DSP {

class alignas(64) FlangerTC : public EffectBase {
 public:
  using CopiedAsImage = FlangerTC;
  enum Lane : int32_t {
    kSpreadLane = 0,
    kWetLane = 1,
    kMixLane = 2,
    kFadeLane = 3,
    kInputLane = 4,
    kFeedbackLane = 5,
    kShapeLane = 6,
    kShapeHighLane = 7
  };

  // The free rate of a Rate position, and the LFO limit of a mode.
  static double freeRateHz(float x) noexcept;
  static double rateLimitHz(int32_t mode) noexcept { return mode == 0 ? 3.28 : 2.0; }

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  void tempoChanged(double bpm) noexcept override;
  // Synced and playing: the square restarts rising on every cycle of the
  // note grid.
  void positionChanged(double quarterNotes, bool playing) noexcept override;

  void setLFORate(float x) noexcept;
  void setSync(int32_t on) noexcept;
  void setMode(int32_t mode) noexcept;
  void setStereo(int32_t on) noexcept;
  void setWidth(float x) noexcept;
  void setIntensity(float x) noexcept;
  float getLFOLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp, a pending mode once the fade-out has landed, the lamp.
  void advanceBlock() noexcept;

  int32_t mode() const noexcept { return mode_; }
  int32_t requestedMode() const noexcept { return requestedMode_; }
  double effectiveRateHz() const noexcept { return effectiveRate_; }
  // The rate the LFO runs at (the effective rate within the mode's limit).
  double lfoRateHz() const noexcept;
  float baseDelaySeconds() const noexcept { return baseDelay_; }
  float sweepWidth() const noexcept { return sweepWidth_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const FlangerTCKernelState& kernelState() const noexcept { return kernel_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void applyMode() noexcept;
  void updateRate() noexcept;
  void updateIntensity() noexcept;
  void updateWidth() noexcept;
  bool snap() const noexcept { return state() != Active && state() != FadingOut; }

  ParameterRamp<8> ramp_;
  int32_t mode_ = 2;
  int32_t requestedMode_ = 2;
  bool modePending_ = true;
  bool sync_ = false;
  bool spread_ = false;
  float ratePosition_ = 0.5f;
  double rateHz_ = 1.0;
  double gridRateHalf_ = 0.5;
  double beatsPerSecond_ = 2.0;
  double effectiveRate_ = 1.0;
  float intensity_ = 0.5f;
  float width_ = 0.5f;
  float sweepWidth_ = 0.0f;
  float baseDelay_ = 0.00139f;
  float wetLevel_ = 0.425f;
  RelaxedAtomic<float> lamp_{0.0f};
  FlangerTCKernelState kernel_;
};

}  // namespace VL::DSP
