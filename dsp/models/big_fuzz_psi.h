#pragma once

// BigFuzzPsi: the two-transistor fuzz pedal of the rack ("Vov Ozer", type
// 43000). Its whole chain runs at four times the host rate: the mono mix
// of a channel pair (doubled) is interpolated to four sub-samples per
// frame, each runs an input stage, two transistor stages on the BigFuzz
// curve with feedback and a servo on their operating point, and a tone
// blend of a high- and a low-passed branch; the sub-samples are decimated
// to one frame, taken down by a fixed -30 dB (kOutputLevel) and written to
// both channels. The component runs two as a
// stereo pair (EffectBaseStereo<BigFuzzPsi>).
//
// Ramp lanes (stepped per sub-sample): 0 high-passed tone gain, 1 direct
// gain, 2 input (sustain) gain, 3 low-passed tone gain, 4 bypass gain,
// 5-7 unused.
//
// Each stage k reads the curve at index (ek - Ck) x scale + 0.5, ek its
// coupled input, clamped to 0.5 +- P (first stage) or 0.5 +- Q (second) to
// pick the segment and taken unclamped for the fraction; its servo Ck
// integrates the curve's output at 125 / rate or 150 / rate (it holds the
// stage on its symmetric point), and its output Yk low-passes gain x the
// curve's output. P and Q grow with the rate (the stages
// clip harder where aliasing allows) and reach the table's half-width,
// 127.5, above about 124 and 128.5 kHz.
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and copies
// as the other pedals (scorcher.h); getLamp from any thread.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/amp_frame.h"

namespace VL::DSP {

class alignas(64) BigFuzzPsi : public RampedPedal<BigFuzzPsi, 8> {
 public:
  using CopiedAsImage = BigFuzzPsi;
  enum Lane : int { kHighToneLane = 0, kDirectLane = 1, kSustainLane = 2, kLowToneLane = 3, kBypassLane = 4 };
  static constexpr float kScale0 = 425.9786f, kScale1 = 420.22214f;
  static constexpr float kGain0 = -11.22018f, kGain1 = -17.782789f;
  // The output's fixed level, -30 dB: the second stage swings about +-4,
  // and the tone lanes multiply it by up to 3.3, so without it the pedal
  // played some 30 dB louder than every other drive pedal (well above full
  // scale at its new settings); with it, full Volume ends near the Fuzz's.
  static constexpr float kOutputLevel = 0.031622777f;

  struct Coefficients {
    float input = 0.0f;     // c(43.65 Hz), input coupling high-pass
    float bass = 0.0f;      // note 86 - 86 Bass, both stages' coupling high-passes
    float toneHigh = 0.0f;  // c(1865 Hz), the tone's high-passed branch
    float inputLow = 0.0f;  // c(3729 Hz), the input stage's low-pass
    float stage0 = 0.0f;    // c(1319 Hz), the first stage's low-pass
    float stage1 = 0.0f;    // c(493.9 Hz), the second stage's low-pass
    float treble = 0.0f;    // note 38 + 100 Treble, the tone's low-passed branch
    float follower = 0.0f;  // c(8.176 Hz) at the host rate, the level follower
    float servo0 = 0.0f;    // 125 / rate
    float servo1 = 0.0f;    // 150 / rate
    float p = 0.0f;         // the first stage's clip half-width
    float q = 0.0f;         // the second stage's
  };

  void setParamBass(float v) noexcept;
  void setParamSustain(float v) noexcept;
  void setParamTone(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;
  // Lanes 0, 1 and 3 from Volume and Tone.
  void updateTone() noexcept;

  // The clip half-widths at `rate`.
  static float clipP(float rate) noexcept;
  static float clipQ(float rate) noexcept;

  float getLamp() const noexcept;
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  const float* tableData() const noexcept { return table_; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;
  float stage(float x, float c, float scale, float bound) const noexcept;

  float k_ = 0.0f;
  float volume_ = 0.0f, tone_ = 0.0f, bass_ = 0.0f, treble_ = 0.0f, sustain_ = 0.0f;
  Coefficients coefficients_;
  const float* table_ = nullptr;  // BigFuzz value, slope pairs
  alignas(16) float interpolation_[kOversamplingTaps] = {};
  alignas(16) float decimation_[kOversamplingTaps] = {};
  amp_frame::Upsampler history_{};
  amp_frame::Decimator outputs_{};
  // Signal state: held values B0, B1, B3, high-pass states, stage outputs
  // Y0..Y3, servos C0 and C1, the level.
  float b0_ = 0.0f, b1_ = 0.0f, b3_ = 0.0f;
  float highPass_[4] = {};
  float y_[4] = {};
  float servo_[2] = {};
  float level_ = 0.0f;
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
