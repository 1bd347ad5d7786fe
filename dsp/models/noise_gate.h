#pragma once

// A stereo noise gate with attack, hold and release, a threshold on the
// summed power of both channels, and a learn mode that sets the threshold
// from the playing level (dsp/kernels/noise_gate_kernel.h). The model of
// the "Noise Gate" component; owners that need a gate of their own embed
// one and drive it through the same lifecycle and block step.
//
// Parameters (0..1; a value that is not a number is ignored):
//   setThresholdLevel  -120 dB .. 0 dB of power (-60 dB .. 0 dB amplitude);
//   setParamAttack     0.1 ms .. 1 s, computed only while Active
//                      (activation computes it);
//   setParamHold       0.1 s .. 30 s in whole blocks (at least 1); a hold
//                      that is counting down restarts at the new length;
//   setParamRelease    a time constant of 1 ms .. 10 s.
//
// Learning (startLearning): for half a second of blocks the threshold drops
// to -120 dB and every upward crossing sets it to twice the crossing power;
// the gate does not open meanwhile. When the learn time runs out the
// Threshold value becomes the setter's inverse of the learnt level (within
// 0..1) and the change is reported (thresholdChanged, cleared by
// takeLearntThreshold).
//
// Switching off with fade opens the gate over 20 ms (threshold at -120 dB)
// and turns the model Off in the first block in which it is fully open;
// without fade it is Off at once.
//
// Threads and calls:
//   - initialize / prepare / release: the editing side;
//   - setters, startLearning: the editing side under the rack's exclusion,
//     or the audio thread (automation, the rack's parameter queue);
//   - process, advanceHold: the audio thread, never allocating, locking or
//     throwing; advanceHold once per block, after the block;
//   - getThresholdValue, isLearning, thresholdChanged, displayGateLamp,
//     currentGain: any thread (relaxed atomics).
//
// The model is copied as an image (isImageCopyable): plain state only.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/noise_gate_kernel.h"

namespace VL::DSP {

class alignas(64) NoiseGate : public EffectBase {
 public:
  using CopiedAsImage = NoiseGate;

  // The learning time: half a second in whole blocks (at least 1).
  static constexpr double kLearnSeconds = 0.5;

  NoiseGate() noexcept = default;
  NoiseGate(const NoiseGate&) = default;
  NoiseGate& operator=(const NoiseGate&) = default;
  ~NoiseGate() override = default;

  // --- Parameters -----------------------------------------------------------------------

  void setParamAttack(float value) noexcept;
  void setParamHold(float value) noexcept;
  void setParamRelease(float value) noexcept;
  void setThresholdLevel(float value) noexcept;

  float getParamAttack() const noexcept { return attack_; }
  float getParamHold() const noexcept { return hold_; }
  float getParamRelease() const noexcept { return release_; }
  // The Threshold value: the last one set, or the one a learn ended with.
  float getThresholdValue() const noexcept { return thresholdValue_.load(); }

  // --- Learning -------------------------------------------------------------------------

  // Starts (or restarts) half a second of learning.
  void startLearning() noexcept;
  bool isLearning() const noexcept { return learning_.load(); }
  // A learnt threshold waits to be read back.
  bool thresholdChanged() const noexcept { return thresholdChanged_.loadAcquire(); }
  // The Threshold value; clears the report.
  float takeLearntThreshold() noexcept {
    thresholdChanged_.exchangeAcquireRelease(false);
    return thresholdValue_.load();
  }

  // --- Audio thread ---------------------------------------------------------------------

  // One block, one channel pair in and out (in place allowed). Before a
  // prepare, or while Off, the input passes.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Once per block, after the block: starts a release whose hold ran out,
  // ends learning, and turns a gate switched off with fade Off once open.
  void advanceHold() noexcept;

  // --- Read-outs (any thread) -----------------------------------------------------------

  // 0 while Off; else how far the gate closes, 1 - gain (0 when open).
  float displayGateLamp() const noexcept;
  // The gate gain after the last block.
  float currentGain() const noexcept { return shownGain_.load(); }

  // --- Inspection (the audio thread, or while nothing processes) ------------------------

  const NoiseGateCoefficients& coefficients() const noexcept { return coefs_; }
  const NoiseGateKernel& kernelState() const noexcept { return kernel_; }
  float blocksPerSecond() const noexcept { return blocksPerSecond_; }
  int32_t learnLength() const noexcept { return learnLength_; }
  int32_t learnCountdown() const noexcept { return learnCountdown_; }
  bool switchingOff() const noexcept { return switchingOff_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setAttackSamples(int32_t samples) noexcept;

  float blocksPerSecond_ = 1.0f;
  float attack_ = 0.0f;
  float release_ = 0.0f;
  float hold_ = 0.0f;
  NoiseGateCoefficients coefs_;
  RelaxedAtomic<bool> learning_{false};
  RelaxedAtomic<bool> thresholdChanged_{false};
  int32_t learnCountdown_ = -1;
  int32_t learnLength_ = 0;
  bool switchingOff_ = false;
  RelaxedAtomic<float> thresholdValue_{0.0f};
  NoiseGateKernel kernel_;
  RelaxedAtomic<float> shownGain_{1.0f};
};

static_assert(isImageCopyable<NoiseGate>, "the rack copies the noise gate as an image");

}  // namespace VL::DSP
