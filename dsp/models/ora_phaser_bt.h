#pragma once

// The "Voduzi Vevove" model: a stereo phaser whose notches (1 to 5
// sections of a feedback network) sweep between two ends: 93 and 2960 Hz
// with Color on, 307 and 8500 Hz off, each moved by 5^(2 x - 1) of Freq1
// and Freq2 (0.2 to 5 times). Color switches the network's feedback on: its
// strength (0.15, 0.40, 0.74 or 0.85), negative with Invert, limited to
// +-0.85; with Color off the feedback is 0 whatever the strength and Invert
// say. Rotate spreads the two sides' LFO phases by up to half a cycle each
// way.
//
// Rate: 0.01 to 10 Hz, logarithmic, or a note value "1/32" to "8/1" of the
// host tempo; the phase follows the song position gradually. Prepare
// re-applies the stored Rate, so the rate in Hz stays when the sample rate
// changes.
//
// A new feedback or section count would click under a running wet path:
// while the model plays, the wet lane fades to 0, the network is
// redesigned and its filters cleared in the block in which that fade has
// landed, and the wet lane fades back in; while the model is off the
// change applies at once. A request equal to the pending one does nothing.
//
// Ramp lanes (ParameterRamp<4>, 10 ms): 0 sweep centre sqrt(low x high) in
// Hz, 1 sweep span 0.2 x log2(sqrt(high / low)) (0 when the ends are within
// 0.1 %), 2 wet gain (the wet value while active, 0 off), 3 Rotate spread.
//
// Setters take knob values 0..1 (clamped; NaN ignored). The lamp is
// published once per block as a relaxed atomic. Holds only plain values:
// copied as an image.

#include <cstdint>

#include "dsp/base/lfo_effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/ora_phaser_bt_kernel.h"

namespace VL::DSP {

class alignas(64) OraPhaserBT : public LfoEffectBase {
 public:
  using CopiedAsImage = OraPhaserBT;
  static constexpr double kMinRateHz = 0.01;
  static constexpr double kMaxRateHz = 10.0;
  static constexpr float kMaxFeedback = 0.85f;
  static constexpr int32_t kMinSections = 1;
  static constexpr int32_t kMaxSections = PhaserBtNetwork::kMaxSections;
  static constexpr float kColourStrengths[4] = {0.15f, 0.40f, 0.74f, 0.85f};
  enum Lane : int32_t { kCentreLane = 0, kSpanLane = 1, kWetLane = 2, kSpreadLane = 3 };

  OraPhaserBT() { configureLfo(rate_.lfo()); }
  static void configureLfo(LFOHelper& lfo) noexcept;

  void setParamDryWet(float x) noexcept;
  void setParamFreq1(float x) noexcept;
  void setParamFreq2(float x) noexcept;
  void setParamColor(bool on) noexcept;
  void setParamInvert(bool on) noexcept;

  float getLFOLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp step, a pending redesign, then the lamp (once per block).
  void advanceBypassFade() noexcept;

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  const OraPhaserBtKernelState& kernelState() const noexcept { return kernel_; }
  float feedback() const noexcept { return feedback_; }
  float pendingFeedback() const noexcept { return pendingFeedback_; }
  int32_t sections() const noexcept { return kernel_.net.sections; }
  int32_t requestedSections() const noexcept { return pendingSections_; }
  bool redesignPending() const noexcept { return redesignPending_; }
  float lowEndHz() const noexcept { return cornerLow_ * freq1Factor_; }
  float highEndHz() const noexcept { return cornerHigh_ * freq2Factor_; }
  float wetValue() const noexcept { return wetValue_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  // For the component's setters: the section count (1..5), the colour
  // strength index (0..3) and the Rotate spread (-1..1 of half a cycle).
  void requestSections(int32_t count) noexcept;
  void setColourStrengthIndex(int32_t index) noexcept;
  void setSpread(float v) noexcept;

 private:
  void requestFeedback() noexcept;
  void requestRedesign() noexcept;
  void applyRedesign() noexcept;
  void updateSweepRange() noexcept;
  void updateWet() noexcept;

  ParameterRamp<4> ramp_;
  float cornerLow_ = 93.0f;
  float cornerHigh_ = 2960.0f;
  float freq1Factor_ = 1.0f;
  float freq2Factor_ = 1.0f;
  float strength_ = 0.74f;
  float invertSign_ = 1.0f;
  float colour_ = 0.0f;
  float feedback_ = 0.0f;
  float pendingFeedback_ = 0.0f;
  int32_t pendingSections_ = 2;
  bool redesignPending_ = false;
  float mixCentre_ = 0.5f;
  float dryWet_ = 0.5f;
  float wetValue_ = 0.5f;
  RelaxedAtomic<float> lamp_{0.0f};
  OraPhaserBtKernelState kernel_;
};

}  // namespace VL::DSP
