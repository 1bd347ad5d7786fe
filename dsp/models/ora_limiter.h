#pragma once

// A stereo peak limiter with hold and release: the "Limiter" component's
// model, and the safety limiter that the rack's output stage and each tape
// deck embed.
//
// Per sample (dsp/kernels/ora_limiter_kernel.h): the input times a ramped
// input gain (Volume, per channel) times the limiter gain; when the larger
// channel passes the knee (0.7 x the limit level) the gain is held, and when
// it passes the limit level the gain drops at once so that the peak meets it
// (never below 1e-6). After the last peak above the knee the gain stays put
// for the hold time (whole blocks) and then recovers by the release factor
// per sample, up to 1. A mix lane crossfades between the dry input and the
// limited signal: switching the limiter off fades it out over the ramp
// (20 ms in whole blocks) and then turns it Off.
//
// Ramp lanes (ParameterRamp<4>): 0 and 1 the input gain of each channel
// (1 while off), 2 the mix (1 active, 0 off), 3 unused.
//
// Threads and calls:
//   - initialize / prepare / release: the editing side (prepare recomputes
//     the ramp length, the hold in blocks and the release factor);
//   - setters: the editing side under the rack's exclusion, or the audio
//     thread (automation); they compute at once and never allocate;
//   - process / processStereo / advanceBypassFade: the audio thread, never
//     allocating, locking or throwing; advanceBypassFade once per block,
//     after the block (it counts the hold down and ends a fade-out);
//   - displayLimitingLamp / currentGain: any thread (relaxed read-outs the
//     audio thread publishes after every block).
//
// The model is copied as an image (isImageCopyable): plain state only.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/ora_limiter_kernel.h"

namespace VL::DSP {

class alignas(64) OraLimiter : public EffectBase {
 public:
  using CopiedAsImage = OraLimiter;

  static constexpr float kDefaultValue = 0.5f;

  OraLimiter() noexcept = default;
  OraLimiter(const OraLimiter&) = default;
  OraLimiter& operator=(const OraLimiter&) = default;
  ~OraLimiter() override = default;

  // --- Parameters (0..1; a value that is not a number is ignored) -----------------

  // Limit level -40 dB .. +40 dB (0.5: 0 dB) and its knee, at once.
  void setParamLimit(float value) noexcept;
  // Release: 1 + (10 .. 0.1) / fs per sample; a gain already recovering
  // takes the new factor at once.
  void setParamRelease(float value) noexcept;
  // Hold 0.1 s .. 30 s in whole blocks (at least 1); restarts the hold count.
  void setParamHold(float value) noexcept;
  // Input gain -20 dB .. +20 dB; ramps to it only while Active (activation
  // applies it otherwise).
  void setParamVolume(float value) noexcept;

  float getParamLimit() const noexcept { return limit_; }
  float getParamRelease() const noexcept { return release_; }
  float getParamHold() const noexcept { return hold_; }
  float getParamVolume() const noexcept { return volume_; }

  // --- Audio thread ------------------------------------------------------------------

  // One block, one channel pair in (`inputs[0..1]`) and out; in place
  // allowed. A model that is Off passes its input through.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The same on one pair in place.
  void processStereo(float* left, float* right, int32_t frames) noexcept;
  // Once per block, after the block: the ramp step, the hold count (when it
  // runs out the gain starts to recover) and the end of a fade-out.
  void advanceBypassFade() noexcept;
  // The reset operation of an owner switching the limiter on again: gain 1,
  // no hold, the ramp on its targets (what every prepare also does).
  void reset() noexcept { onReset(); }

  // --- Read-outs (any thread) --------------------------------------------------------

  // 1 while the limiter runs (Active or FadingOut) with its gain below 1
  // (limiting, holding or recovering), else 0.
  float displayLimitingLamp() const noexcept { return lamp_.load(); }
  // The limiter gain after the last block (1 when nothing is reduced).
  float currentGain() const noexcept { return shownGain_.load(); }

  // --- Inspection (the audio thread, or while nothing processes) ---------------------

  const OraLimiterCoefficients& coefficients() const noexcept { return coefs_; }
  const OraLimiterKernel& kernelState() const noexcept { return kernel_; }
  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  float blocksPerSecond() const noexcept { return blocksPerSecond_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() noexcept override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void publishReadOuts() noexcept;

  OraLimiterCoefficients coefs_;
  float blocksPerSecond_ = 1.0f;
  float release_ = kDefaultValue;
  float volume_ = kDefaultValue;
  float limit_ = kDefaultValue;
  float hold_ = kDefaultValue;
  ParameterRamp<4> ramp_;
  OraLimiterKernel kernel_;
  RelaxedAtomic<float> lamp_{0.0f};
  RelaxedAtomic<float> shownGain_{1.0f};
};

static_assert(isImageCopyable<OraLimiter>, "the rack copies the limiter as an image");

}  // namespace VL::DSP
