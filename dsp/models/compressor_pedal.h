#pragma once

// The stomp-box compressor of the "Stomp Compressor" component: its
// threshold is built into the detector gain (dsp/kernels/
// compressor_pedal_kernel.h), with a side-chain input.
//
// Parameters (0..1; a value that is not a number is ignored): Attack,
// Release, Sustain, Threshold, Volume, and the SideChain switch. Sustain,
// Threshold and Volume set the gains (updateGains): detector = sustain x
// threshold gain, output = sustain x volume.
//
// Switching on starts with the fastest attack for the fade-in and then
// glides to the set attack over one more ramp (advanceBypassFade);
// switching off fades the processed signal out (20 ms in whole blocks) and
// turns the model Off.
//
// Threads: setters on the editing side under the rack's exclusion or on
// the audio thread; process and advanceBypassFade on the audio thread,
// never allocating, locking or throwing; getMeter on any thread. Copied as
// an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/compressor_pedal_kernel.h"

namespace VL::DSP {

class alignas(64) CompressorPedal : public EffectBase {
 public:
  using CopiedAsImage = CompressorPedal;

  void setParamAttack(float value) noexcept;
  void setParamRelease(float value) noexcept;
  void setParamSustain(float value) noexcept;
  void setParamThreshold(float value) noexcept;
  void setParamVolume(float value) noexcept;
  void setParamSideChain(bool on) noexcept;
  // Detector and output gain targets from Sustain, Threshold and Volume.
  void updateGains() noexcept;

  // Four slots in (main left, main right, side-chain left, side-chain
  // right; missing side-chain slots read as silence), the main pair out (in
  // place allowed). While Off the input passes.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  // 1.0 while Off, else 1 - the envelope (the share of the level kept).
  float getMeter() const noexcept;

  float attackCoefficient() const noexcept { return attackCoef_; }
  float releaseCoefficient() const noexcept { return releaseCoef_; }
  float detectorGain() const noexcept { return sustain_ * threshold_; }
  float outputGain() const noexcept { return sustain_ * volume_; }
  bool attackSettled() const noexcept { return attackSettled_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  float envelope() const noexcept { return kernel_.envelope; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  float k_ = 1.0f;
  float attack_ = 0.5f;
  float release_ = 0.0f;
  float sustain_ = 0.0f;
  float volume_ = 0.0f;
  float threshold_ = 0.0f;
  bool sideChain_ = false;
  float attackCoef_ = 0.0f;
  float releaseCoef_ = 0.0f;
  bool attackSettled_ = true;
  ParameterRamp<8> ramp_;
  CompressorPedalKernel kernel_;
  RelaxedAtomic<float> shownEnvelope_{0.0f};
};

}  // namespace VL::DSP
