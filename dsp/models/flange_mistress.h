#pragma once

// The "Vodarazu Zeve" model: a stereo flanger with Color (feedback with a
// treble lift, and an output cut above half way), Depth, a Static mode in
// which the sweep stops and Depth sets the delay, Invert (the wet path's
// sign), Rotate (the right side's LFO phase offset: half a cycle at 0 and
// 1, none at 0.5) and a dry/wet mix.
//
// Rate: 0.0285 to 11.43 Hz free (period 1/11.43 s + (1 - x)^4 x (35.09 -
// 0.0875) s), or a note value "1/32" to "8/1" of the host tempo (Sync).
// Prepare re-applies the stored Rate, so the rate in Hz stays when the
// sample rate changes.
//
// Delays: static 0.46 to 7.74 ms; sweeping, a base of 1.79 to 4.85 ms and a
// span down to 0.22 ms. The line is a fixed array inside the model (2,048
// stereo frames, enough for 192 kHz); prepare sets the part used: 512
// frames at 44.1-48 kHz, 1,024 at 88.2-96, 2,048 at 176.4-192.
//
// Ramp lanes (ParameterRamp<4>, 20 ms): 0 feedback 0.3 x Color, 1 dry
// gain (1 - Mix) x 1.2589, 2 wet gain Mix x 1.2589 (negative with
// Invert), 3 output level (1 up to Color 0.5, then down to -15 dB).
//
// Setters take knob values 0..1 (clamped; NaN ignored). The lamp is
// published once per block as a relaxed atomic; dark in static mode. Holds
// only plain values: copied as an image.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/base/lfo_effect_base.h"
#include "dsp/kernels/flange_mistress_kernel.h"

namespace VL::DSP {

class alignas(64) FlangeMistress : public LfoEffectBase {
 public:
  using CopiedAsImage = FlangeMistress;
  static constexpr double kMinRateHz = 0.028500177;
  static constexpr double kMaxRateHz = 11.428572;
  enum Lane : int32_t { kFeedbackLane = 0, kDryLane = 1, kWetLane = 2, kLevelLane = 3 };

  FlangeMistress() { configureLfo(rate_.lfo()); }
  static void configureLfo(LFOHelper& lfo) noexcept;

  void setParamDepth(float x) noexcept;
  void setParamDryWet(float x) noexcept;
  void setParamColor(float x) noexcept;
  void setParamInvert(bool on) noexcept;
  void setParamStatic(bool on) noexcept;
  void setParamRotate(float x) noexcept;

  float displayLfoLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  const FlangeMistressKernelState& kernelState() const noexcept { return kernel_; }
  int32_t lineLength() const noexcept { return kernel_.mask + 1; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateDelays() noexcept;
  void updateMix(bool fade) noexcept;

  ParameterRamp<4> ramp_;
  bool static_ = false;
  bool invert_ = false;
  float depth_ = 0.0f;
  float dryWet_ = 0.0f;
  float colour_ = 0.0f;
  RelaxedAtomic<float> lamp_{0.0f};
  FlangeMistressKernelState kernel_;
};

}  // namespace VL::DSP
