#pragma once

// The rack's audio input stage, the signal processing of the hidden "Audio
// In" component: the input gain, which input channels feed the rack (left,
// right or both) through a ramped 2 x 2 matrix, the input noise gate (a
// NoiseReduction with a learnable threshold) with a click-free on/off
// crossfade, and the peak levels of the title bar's input meter.
//
// Per block, in place on the rack's signal pair (process):
//   1. matrix: left = m0 L + m2 R, right = m1 L + m3 R, stepping per frame
//      while the matrix ramp (20 ms in whole blocks) runs;
//   2. gate, while it is on or fading out: per frame the learning step
//      (while learning), the noise reduction's step, and with the fade f,
//      out = f x gate gain x filtered + (1 - f) x in;
//   3. meters: the peaks rise to the block's largest |sample|.
// Once per block, after the block (advanceBlock): the gate fade (a new
// target starts a fade of 20 ms in whole blocks, at least 1; a gate switched
// off stops running the noise reduction once its fade has landed), the
// matrix ramp and the learn countdown.
//
// Channel selection: the stage's own "left on" and "right on" flags answer,
// unless the owner has given it the loop recorder's routing flags with their
// link flag set (setLoopRouting), which then decide.
//
// Threads and calls:
//   - initialize / prepare / release: the editing side; they act on the
//     noise reduction too (prepare sets its Release and De-Hiss to 0.5);
//   - the operations of the input parameters (setAmp, setGate, the channel
//     switches, setThreshold, learnThreshold, setLoopRouting): the editing
//     side under the rack's exclusion, or the audio thread (the rack's
//     parameter queue); they store targets and never allocate;
//   - process / advanceBlock: the audio thread, never allocating, locking
//     or throwing;
//   - the read-outs (getAmp, getThreshold, getLearnButtonState, the channel
//     states, displayGateLamp, takeLeftPeak / takeRightPeak): any thread;
//     what they read is atomic.
//
// The model is copied as an image (isImageCopyable): plain state only.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/audio_input_stage_kernel.h"
#include "dsp/models/noise_reduction.h"

namespace VL::DSP {

// The loop recorder's five routing flags as the input stage reads them: the
// link flag L and the flags A to D. With `present` false (no loop recorder)
// the stage's own channel flags answer.
struct InputRouting {
  bool present = false;
  bool link = false;
  bool a = false;
  bool b = false;
  bool c = false;
  bool d = false;
};

class alignas(64) AudioInputStage : public EffectBase {
 public:
  using CopiedAsImage = AudioInputStage;

  // The noise reduction's settings in the input stage.
  static constexpr float kGateRelease = 0.5f;
  static constexpr float kGateHissFilter = 0.5f;

  AudioInputStage() noexcept = default;
  AudioInputStage(const AudioInputStage&) = default;
  AudioInputStage& operator=(const AudioInputStage&) = default;
  ~AudioInputStage() override = default;

  // --- Input parameters ----------------------------------------------------------------

  // The input gain control (0..1, clamped; not a number: ignored): gain
  // -20 dB .. +20 dB; the matrix moves to the new gain.
  void setAmp(float amp) noexcept;
  float getAmp() const noexcept { return amp_.load(); }
  float gain() const noexcept { return gain_; }
  // The gate switch: the fade toward gated (on) or dry (off) starts with the
  // next block step.
  void setGate(bool on) noexcept;
  bool gateOn() const noexcept { return gateOn_.load(); }
  // The channel switches; switching one on while the loop recorder's link
  // flag is set also writes its routing flags (left: A and B cleared; right:
  // A cleared, B set), which the owner copies back to the loop recorder.
  void setLeftChannelOn(bool on) noexcept;
  void setRightChannelOn(bool on) noexcept;
  // The channel state: the routing flags while linked, else the switches.
  bool isLeftChannelOn() const noexcept;
  bool isRightChannelOn() const noexcept;
  // The loop recorder's routing flags (or none); the matrix follows.
  void setLoopRouting(const InputRouting& routing) noexcept;
  InputRouting loopRouting() const noexcept { return routing_; }
  // The gate threshold (0..1): stored as the cache and given to the noise
  // reduction (which ignores it while learning).
  void setThreshold(float threshold) noexcept;
  // A threshold the noise reduction learnt (and reported) replaces the
  // cache; returns the cache.
  float getThreshold() noexcept;
  // On: starts learning (the threshold drops to 0 and follows the playing
  // for half a second of blocks). Off does nothing.
  void learnThreshold(bool on) noexcept;
  bool getLearnButtonState() const noexcept { return gate_.isLearning(); }
  // 0 while the gate is switched off, else 1 - the gate gain.
  float displayGateLamp() const noexcept;

  // --- Meters (any thread) -------------------------------------------------------------

  // The peak since the last reset; `reset` sets it to 0. A peak the audio
  // thread raises while it is read shows at most one block late.
  float takeLeftPeak(bool reset) noexcept { return reset ? leftPeak_.exchange(0.0f) : leftPeak_.load(); }
  float takeRightPeak(bool reset) noexcept { return reset ? rightPeak_.exchange(0.0f) : rightPeak_.load(); }

  // --- Audio thread ------------------------------------------------------------------

  // One block in place on the rack's signal pair; nothing unless the stage
  // is Active or FadingOut.
  void process(float* left, float* right, int32_t frames) noexcept;
  // Once per block, after the block.
  void advanceBlock() noexcept;

  // --- Inspection ----------------------------------------------------------------------

  const ParameterRamp<4>& matrix() const noexcept { return matrix_; }
  const GateFade& gateFade() const noexcept { return fade_; }
  bool gateActive() const noexcept { return gateActive_; }
  NoiseReduction& noiseReduction() noexcept { return gate_; }
  const NoiseReduction& noiseReduction() const noexcept { return gate_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool linked() const noexcept { return routing_.present && routing_.link; }
  void updateMatrix() noexcept;

  ParameterRamp<4> matrix_;
  GateFade fade_;
  NoiseReduction gate_;
  InputRouting routing_;
  float gain_ = 1.0f;
  RelaxedAtomic<float> amp_{0.5f};
  RelaxedAtomic<float> leftPeak_{0.0f};
  RelaxedAtomic<float> rightPeak_{0.0f};
  RelaxedAtomic<float> thresholdCache_{0.0f};
  bool gateActive_ = false;
  RelaxedAtomic<bool> gateOn_{false};
  RelaxedAtomic<bool> leftOn_{false};
  RelaxedAtomic<bool> rightOn_{false};
};

static_assert(isImageCopyable<AudioInputStage>, "the rack copies the input stage as an image");

}  // namespace VL::DSP
