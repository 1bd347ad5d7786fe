#pragma once

// The noise reduction: a downward expander with a dynamic hiss filter
// (dsp/kernels/noise_reduction_kernel.h), the model of the "Noise Reduction"
// component and the input noise gate of the rack's audio input stage
// (AudioInputStage).
//
// Parameters (0..1): Threshold (80 - 90 T dB of detector sensitivity; a
// learnt threshold is reported back), De-Hiss (the hiss filter runs while
// above 0; switching it on from 0 starts the filter from rest) and Release
// (0.25 s .. 4 s for a 93.75 dB fall).
//
// Learning (startLearning): the threshold drops to 0 and, for half a second
// of blocks, rises to 12 dB above the loudest peak seen (never lowered).
// Each block the owner counts the learn time down (advanceLearnCountdown);
// when it runs out learning ends and the threshold is reported as changed,
// which getParamThreshold clears. While learning, setParamThreshold is
// ignored.
//
// Lifecycle: prepare sets the rate's coefficients and clears the signal
// state, reset clears it; activation changes nothing; a deactivation with
// fade turns the model Off at once (it has no fade of its own: owners that
// need one crossfade around it, as the input stage's gate does).
//
// Threads and calls:
//   - initialize / prepare / release: the editing side;
//   - setters, startLearning: the editing side under the rack's exclusion,
//     or the audio thread (automation, the rack's parameter queue);
//   - process, processFrame, learnFrame, advanceLearnCountdown, publishGain:
//     the audio thread, never allocating, locking or throwing;
//   - getParamThreshold, isLearning, thresholdChanged, getGain, currentGain:
//     any thread (the threshold, the learning flag, the report and the gain
//     are atomics; the report publishes the threshold stored before it).
//
// The model is copied as an image (isImageCopyable): plain state only.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/noise_reduction_kernel.h"

namespace VL::DSP {

class alignas(64) NoiseReduction : public EffectBase {
 public:
  using CopiedAsImage = NoiseReduction;

  // The learning time: half a second in whole blocks (at least 1).
  static constexpr double kLearnSeconds = 0.5;

  NoiseReduction() noexcept = default;
  NoiseReduction(const NoiseReduction&) = default;
  NoiseReduction& operator=(const NoiseReduction&) = default;
  ~NoiseReduction() override = default;

  // --- Parameters (0..1; a value that is not a number is ignored) -----------------

  // Ignored while learning; otherwise stores the threshold, recomputes the
  // levels and clears the learnt report.
  void setParamThreshold(float value) noexcept;
  void setParamHissFilter(float value) noexcept;
  void setParamRelease(float value) noexcept;
  // The threshold (any thread); clears the learnt report.
  float getParamThreshold() noexcept;
  // The threshold without touching the report (any thread).
  float thresholdValue() const noexcept { return threshold_.load(); }
  float getParamHissFilter() const noexcept { return hiss_; }
  float getParamRelease() const noexcept { return release_; }

  // Sensitivity, learning level and hiss threshold from the stored Threshold
  // and De-Hiss; a hiss amount that becomes positive from 0 or less starts
  // the hiss filter from rest.
  void updateHissFilter() noexcept;

  // --- Learning ------------------------------------------------------------------------

  // Starts (or restarts) learning: threshold 0 with its levels (so the
  // learning level is 1e-4, -80 dB), the report cleared, the learn time set
  // to its length.
  void startLearning() noexcept;
  // Audio thread, once per block: ends learning when the learn time has run
  // out (and reports the threshold), then counts it down (it rests at -1).
  void advanceLearnCountdown() noexcept;
  bool isLearning() const noexcept { return learning_.load(); }
  // A learnt threshold waits for getParamThreshold.
  bool thresholdChanged() const noexcept { return thresholdChanged_.loadAcquire(); }
  int32_t learnLength() const noexcept { return learnLength_; }
  int32_t learnCountdown() const noexcept { return learnCountdown_; }

  // --- Audio thread ------------------------------------------------------------------

  // One block, one channel pair in and out (in place allowed); learning while
  // the learn flag is set. Before a prepare, or while Off, the input passes.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // For owners that run the noise reduction frame by frame (the input
  // stage): the learning step of one frame (while learning) ...
  void learnFrame(float left, float right) noexcept;
  // ... and the kernel's step: `left` and `right` become the hiss-filtered
  // samples; returns the gate gain. Call publishGain after the block.
  float processFrame(float& left, float& right) noexcept { return kernel_.processSample(coefs_, left, right); }
  // Publishes the gain of the last frame for the read-outs.
  void publishGain() noexcept { shownGain_.store(kernel_.shapedGain); }

  // --- Read-outs (any thread) ----------------------------------------------------------

  // 1 - the gate gain: how far the gate reduces (the "Gate" lamp).
  float getGain() const noexcept { return 1.0f - shownGain_.load(); }
  // The gate gain of the last block.
  float currentGain() const noexcept { return shownGain_.load(); }

  // --- Inspection (the audio thread, or while nothing processes) ---------------------

  const NoiseReductionCoefficients& coefficients() const noexcept { return coefs_; }
  const NoiseReductionKernel& kernelState() const noexcept { return kernel_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool /*fade*/) noexcept override {}
  void onDeactivate(bool fade) noexcept override;

 private:
  RelaxedAtomic<float> threshold_{0.0f};
  float release_ = 0.0f;
  float hiss_ = 0.0f;
  float previousHiss_ = 0.0f;  // the hiss amount before the last update
  NoiseReductionCoefficients coefs_;
  NoiseReductionKernel kernel_;
  RelaxedAtomic<bool> learning_{false};
  RelaxedAtomic<bool> thresholdChanged_{false};
  int32_t learnCountdown_ = -1;
  int32_t learnLength_ = 0;
  RelaxedAtomic<float> shownGain_{0.0f};
};

static_assert(isImageCopyable<NoiseReduction>, "the rack copies the noise reduction as an image");

}  // namespace VL::DSP
