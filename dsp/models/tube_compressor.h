#pragma once

// The tube compressor of the "Tube Compressor" component: saturation in
// and out, a soft knee, a level-dependent output headroom ("Dynamic") and a
// side-chain input (dsp/kernels/tube_compressor_kernel.h).
//
// Setters (0..1; a value that is not a number is ignored): setInputGain,
// setOutputGain, setDrive, setThreshold and setRatio ramp their lanes (and
// jump while the model is Off); setKnee, setDynamic, setRelease take
// effect at once; setAttack ramps only once the switch-on hand-over is
// done. Switching on starts with the fastest attack (261.6 Hz) for the
// fade-in, then glides to the set one over one more ramp.
//
// Threads: setters on the editing side under the rack's exclusion or on
// the audio thread; process and advanceBypassFade on the audio thread,
// never allocating, locking or throwing; getGainLevel on any thread.
// Copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/tube_compressor_kernel.h"

namespace VL::DSP {

class alignas(64) TubeCompressor : public EffectBase {
 public:
  using CopiedAsImage = TubeCompressor;

  void setInputGain(float x) noexcept;
  void setOutputGain(float x) noexcept;
  void setDrive(float x) noexcept;
  void setThreshold(float x) noexcept;
  void setRatio(float x) noexcept;
  void setKnee(float x) noexcept;
  void setDynamic(float x) noexcept;
  void setAttack(float x) noexcept;
  void setRelease(float x) noexcept;
  void setSideChain(bool on) noexcept { sideChain_ = on; }

  // Four slots in (main left, main right, side-chain left, side-chain
  // right; missing side-chain slots read as silence), the main pair out (in
  // place allowed). While Off the input passes.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

  // The meter: 1.0 while Off, else the gain of the published reduction.
  float getGainLevel() const noexcept;

  float kneeDb() const noexcept { return knee_; }
  float attackCoefficient() const noexcept { return attackCoef_; }
  float releaseFactor() const noexcept { return releaseFactor_; }
  float dynamicFactor() const noexcept { return dynamic_; }
  bool attackSettled() const noexcept { return attackSettled_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const TubeCompressorKernel& kernelState() const noexcept { return kernel_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setLane(int lane, float value) noexcept;

  float k_ = 1.0f;
  float releaseFactor_ = 0.0f;
  float knee_ = 0.5f;
  float attackCoef_ = 0.0f;
  float dynamic_ = 1.0f;
  float attack_ = 0.0f;
  float release_ = 0.0f;
  bool sideChain_ = false;
  bool attackSettled_ = true;
  ParameterRamp<8> ramp_;
  TubeCompressorKernel kernel_;
  RelaxedAtomic<float> shownReduction_{0.0f};
};

}  // namespace VL::DSP
