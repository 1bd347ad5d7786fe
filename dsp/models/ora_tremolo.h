#pragma once

// The "Tremolo" model: an optical-style tremolo. A square wave of
// adjustable duty cycle (Width) drives a light gain that rises towards 1
// and falls towards the floor 1 - Intensity with separate speeds (Up,
// Down, as multiples of the LFO rate). In pan mode the left side takes the
// mirrored gain, so the sound moves between the channels.
//
// Rate: 0.2554937 to 16.351597 Hz free (logarithmic), or a note value
// "1/32" to "2/1" of the host tempo (Sync); the LFO follows the song
// position while synced. Prepare re-applies the stored Rate, so the rate in
// Hz stays when the sample rate changes.
//
// Ramp lanes (ParameterRamp<4>, 20 ms): 0 dry gain (0 active, 1 off), 1 wet
// gain (1 active, 0 off), 2 floor 1 - Intensity, 3 unused.
//
// Setters take knob values 0..1 (clamped; NaN ignored). The lamp is
// published once per block (advanceBypassFade) as a relaxed atomic and may
// be read from any thread. Holds only plain values: copied as an image.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/base/lfo_effect_base.h"
#include "dsp/kernels/ora_tremolo_kernel.h"

namespace VL::DSP {

class alignas(64) OraTremolo : public LfoEffectBase {
 public:
  using CopiedAsImage = OraTremolo;
  static constexpr double kMinRateHz = 0.2554937;
  static constexpr double kMaxRateHz = 16.351597;
  enum Lane : int32_t { kDryLane = 0, kWetLane = 1, kFloorLane = 2 };

  OraTremolo() { configureLfo(rate_.lfo()); }

  // The tremolo's rate law on any helper (the texts use one without a
  // model): the free and synced ranges, "1/32" to "2/1", logarithmic.
  static void configureLfo(LFOHelper& lfo) noexcept;

  // Tempos that are not finite or not above 0 never reach the LFO.
  void tempoChanged(double bpm) noexcept override;

  void setParamRate(float x) noexcept;
  void setParamTempoSync(bool on) noexcept;
  void setParamUp(float x) noexcept;
  void setParamDown(float x) noexcept;
  void setParamIntens(float x) noexcept;
  void setParamWidth(float x) noexcept;
  void setParamStereo(bool on) noexcept;
  // A rate in Hz from elsewhere (a tempo-derived one): the position follows.
  void setRateHz(double hz) noexcept;

  float displayLfoLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The bypass fade, then the lamp (once per block).
  void advanceBypassFade() noexcept;

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  const OraTremoloKernelState& kernelState() const noexcept { return kernel_; }
  float coefficientLimit() const noexcept { return limit_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override { kernel_.gain = 0.0f; }
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateCoefficients() noexcept;

  ParameterRamp<4> ramp_;
  float radiansPerSample_ = 0.0f;
  float limit_ = 0.0f;
  float floor_ = 1.0f;
  float up_ = 0.5f, down_ = 0.5f;
  float riseFactor_ = 1.0f, fallFactor_ = 1.0f;
  OraTremoloKernelState kernel_;
  RelaxedAtomic<float> lamp_{0.0f};
};

}  // namespace VL::DSP
