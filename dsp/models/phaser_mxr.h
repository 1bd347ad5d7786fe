#pragma once

// The "Dadeza Dedi" model: a stereo phaser pedal with a notch count of 2 to
// 8 (the allpass stages of its chain), Color (feedback from the chain's end,
// Color x -0.95), Depth and Frequency of the sweep, Invert (the wet path's
// sign), Rotate (the right side's LFO phase offset: half a cycle at 0 and
// 1, none at 0.5) and a dry/wet mix.
//
// Rate: a period of 30 s at 0, 7 s at 0.1, 1.1 s at 0.4 and 0.1025 s at 1,
// piecewise linear in seconds (0.0333 to 9.756 Hz), or a note value "1/32"
// to "8/1" of the host tempo (Sync). Prepare re-applies the stored Rate, so
// the rate in Hz stays when the sample rate changes.
//
// Notch changes click if switched under a running wet path: while the
// model plays, the wet lane fades to 0, the count switches in the block in
// which that fade has landed, and the wet lane fades back in; while the
// model is off the count applies at once. An odd count flips the signs of
// the feedback and of the wet path (the chain's phase at the notches).
//
// Ramp lanes (ParameterRamp<8>, 20 ms): 0 dry gain 1 - Mix, 1 wet gain
// +-Mix, 2 feedback, 3 effect gain (1 active, 0 off), 4-5 input gain
// (1.8620871, +5.4 dB, while active; 1 off), 6-7 sweep width 2 x depth.
//
// Setters take knob values 0..1 (clamped; NaN ignored). The lamp is
// published once per block as a relaxed atomic. Holds only plain values:
// copied as an image.

#include <cstdint>

#include "dsp/base/lfo_effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/phaser_mxr_kernel.h"

namespace VL::DSP {

class alignas(64) PhaserMXR : public LfoEffectBase {
 public:
  using CopiedAsImage = PhaserMXR;
  static constexpr double kMinRateHz = 0.033333335;
  static constexpr double kMaxRateHz = 9.756098;
  static constexpr int32_t kMinNotches = 2;
  static constexpr int32_t kMaxNotches = 8;
  static constexpr float kInputGain = 1.8620871f;
  enum Lane : int32_t {
    kDryLane = 0,
    kWetLane = 1,
    kFeedbackLane = 2,
    kEffectLane = 3,
    kInputLane = 4,
    kSweepLane = 6,
  };

  PhaserMXR() { configureLfo(rate_.lfo()); }
  static void configureLfo(LFOHelper& lfo) noexcept;
  // The free curve: the rate in Hz at x, and the position of a rate.
  static double freeRateHz(double x) noexcept;
  static double freePosition(double hz) noexcept;

  void setParamDepth(float x) noexcept;
  void setParamFrequency(float x) noexcept;
  void setParamDryWet(float x) noexcept;
  void setParamColor(float x) noexcept;
  void setParamInvert(bool on) noexcept;
  void setParamRotate(float x) noexcept;

  float displayLfoLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp step, a pending notch change, then the lamp (once per block).
  void advanceBypassFade() noexcept;

  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const PhaserMxrKernelState& kernelState() const noexcept { return kernel_; }
  int32_t requestedNotches() const noexcept { return requested_; }
  int32_t appliedNotches() const noexcept { return kernel_.stages + 2; }
  bool notchChangePending() const noexcept { return notchPending_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  // The notch count (2..8): nothing when it is the requested one; applied
  // at once while off, else after the wet path has faded out.
  void requestNotches(int32_t count) noexcept;

 private:
  bool odd() const noexcept { return (kernel_.stages & 1) != 0; }
  void updateDepth() noexcept;
  void updateMix() noexcept;
  void applyNotches() noexcept;

  ParameterRamp<8> ramp_;
  float depth_ = 0.0846f;
  float centre_ = 3.145f;
  float dryWet_ = 0.5f;
  float colourFeedback_ = -0.4216965f;
  bool invert_ = false;
  bool notchPending_ = false;
  int32_t requested_ = 4;
  RelaxedAtomic<float> lamp_{0.0f};
  PhaserMxrKernelState kernel_;
};

}  // namespace VL::DSP
