#pragma once

// JackHammer: the two-mode overdrive/distortion pedal of the rack
// ("Zuroruzeduza", type 84000): a gain stage, a contour control with its
// own frequency, the two clippers JackhammerDistortion and
// JackhammerOverdrive crossfaded by the mode, a bass/treble tone stack and
// a volume that blends two output taps. The whole chain runs four times
// oversampled; one instance processes the mono mix of a channel pair and
// writes the result to both channels; the component runs two as a stereo
// pair.
//
// Ramp lanes (24): 0 and 1 the volume on the two output taps, 2 49 x Gain,
// 3 a gain-dependent level, 4-7 the tone stack's mix values, 8 and 9 the
// distortion and overdrive curves' weights, 10 the mode level, 11 the
// contour gain, 12-19 filter coefficients (gain curves, mode, contour
// frequency, tone stack), 20 bypass gain, 21-23 unused. While a ramp runs
// the kernel takes the coefficient lanes 12-19 into its filters every
// sub-sample.
//
// Setters take knob values 0..1 (clamped; NaN ignored), Mode as bool.
// Threads and copies as the other pedals (scorcher.h); no drive lamp.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/kernels/amp_frame.h"

namespace VL::DSP {

class alignas(64) JackHammer : public RampedPedal<JackHammer, 24> {
 public:
  using CopiedAsImage = JackHammer;
  enum Lane : int {
    kTapALane = 0,
    kTapBLane = 1,
    kGainLane = 2,
    kLevelLane = 3,
    kDistortionCurveLane = 8,
    kOverdriveCurveLane = 9,
    kModeLevelLane = 10,
    kContourLane = 11,
    kGainCoefALane = 12,
    kGainCoefCLane = 13,
    kModeCoefLane = 14,
    kContourCoefLane = 15,
    kBypassLane = 20
  };
  // The tone stack's level constant and the two fixed mix gains.
  static constexpr float kToneStackConstant = 21.38721f;
  static constexpr float kFeedGain = 1.0f;
  static constexpr float kOutputGain = 0.7692308f;

  struct Stage {
    const float* table = nullptr;
    float scale = 0.0f, fraction = 0.0f, lower = 0.0f, upper = 0.0f;
  };
  struct Coefficients {
    float fixed[7] = {};  // c(784), c(3951), c(14917), c(65.41), c(9397), c(6456), c(104.4)
    float contourQ = 1.0f;
    float clipLimit[4] = {3.4028235e38f, 3.4028235e38f, 2.9f, 2.31f};
  };

  void setParamBass(float v) noexcept;
  void setParamContour(float v) noexcept;
  void setParamFrequency(float v) noexcept;
  void setParamGain(float v) noexcept;
  void setParamMode(bool on) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;
  void updateToneStack() noexcept;
  void updateContour() noexcept;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp step; a ramp that starts (or lands right after its request)
  // makes the kernel refresh its coefficient lanes.
  void advanceBypassFade() noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  float omegaScale() const noexcept { return k_; }
  const float* tableData(int stage) const noexcept { return stages_[stage & 1].table; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;
  void takeCoefficientLanes() noexcept;

  float internalRate_ = 0.0f;
  float k_ = 0.0f;
  float bass_ = 0.0f, treble_ = 0.0f, contour_ = 0.0f, frequency_ = 0.0f, volume_ = 0.0f, gain_ = 0.0f;
  bool mode_ = false;
  bool refresh_ = false;
  Coefficients coefficients_;
  Stage stages_[2];  // distortion, overdrive
  alignas(16) float interpolation_[kOversamplingTaps] = {};
  alignas(16) float decimation_[kOversamplingTaps] = {};
  amp_frame::Upsampler history_{};
  amp_frame::Decimator outputs_{};
  // Filter coefficients the kernel uses (taken from lanes 12-19).
  float e2Coef_ = 0.0f, sec3Freq_ = 0.0f, e0Coef_ = 0.0f, sec0Freq_ = 0.0f, lastCoef_ = 0.0f;
  float hpCoef_[4] = {};
  // Signal state.
  float x_[4] = {};
  float band_[4] = {}, low_[2] = {};
  float e_[4] = {};
  float n_[4] = {};
  float p_[4] = {};
};

}  // namespace VL::DSP
