#pragma once

// The spring tank: N springs (4 for the stereo reverb and the tape echo, 2
// for the combo amplifier's reverb). Each spring is a pre-filter (input
// high-pass from Bass, a second high-pass on input plus feedback from Low
// Damping, a low-pass from High Damping, a resonator at the spring's note),
// a main delay line, eight fractional all-pass stages (gain 0.5, delays
// growing by 1.135) that give the chirp, and a feedback line. In the stereo
// tank springs 0 and 1 take the left input and play to the left output,
// springs 2 and 3 the right; the two-spring tank takes the left input and
// plays its sum to both outputs. out = in + Reverb^2 x (springs - in), so
// Reverb 0 passes the input exactly.
//
// Ramp (ParameterRamp<12>, 20 ms): lanes 0 and 1 the two high-pass
// coefficients, 2 the input gain, 3 the wet level, 4..7 the loop gains,
// 8..11 the main delays in samples. The high-damping coefficient is not
// ramped.
//
// The lines live in a fixed block inside the model, sized for 192 kHz, so
// the model is copied as an image (an amplifier or a tape echo holds one as
// a member); prepare lays them out for the rate: main and feedback lines of
// 2^(floor(log2(0.071 fs)) + 1) floats (4096 at 44.1/48 kHz, 8192 at
// 88.2/96, 16384 at 176.4/192), all-pass lines of 2^(floor(log2(0.00365
// fs)) + 1) records of four (256, 512, 1024).
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread; process and advanceBypassFade on the
// audio thread. Nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template <int N>
class SpringReverbBase : public EffectBase {
 public:
  static_assert(N == 2 || N == 4, "a tank of two or four springs");
  static constexpr int kSprings = N;
  static constexpr int32_t kMaxLine = 16384;
  static constexpr int32_t kMaxAllPass = 1024;
  enum Lane : int32_t {
    kBassLane = 0,
    kLowDampLane = 1,
    kInputLane = 2,
    kWetLane = 3,
    kFeedbackLane = 4,
    kDelayLane = 8
  };

  // --- Parameters (0..1; NaN counts as 0, others are clamped) ----------------
  void setParamReverb(float v) noexcept;
  // Reverb time t = 40 + 60 v: T = 10^((t - 60) / 20) s.
  void setParamReverbTime(float v) noexcept;
  void setParamSpringLength(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamLowDamping(float v) noexcept;
  void setParamHighDamping(float v) noexcept;
  void setParamInputMute(bool on) noexcept;

  // --- Read-outs -------------------------------------------------------------
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  float highDampingCoefficient() const noexcept { return highDamping_; }
  int32_t lineLength() const noexcept { return lineLength_; }
  int32_t allPassLength() const noexcept { return allPassLength_; }
  // The reverberation time in seconds at the current setting.
  float reverbSeconds() const noexcept;

  // --- Audio thread ----------------------------------------------------------
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // One frame of the two-spring tank on a mono send (an owner running it
  // inside its own loop): the springs' sum times the wet level, without
  // the dry signal.
  float processSend(float send) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  // The lines are found from the lengths (no pointers: the model is copied
  // as an image): spring j's two all-pass lines, then its main line, then
  // its feedback line.
  struct Spring {
    int32_t read[8] = {};
    float fraction[8] = {};
    float chainOut[8] = {};
    float previousTap[8] = {};
  };
  // One frame: the ramp step, the springs on their inputs, their outputs.
  void step(float inL, float inR, float (&out)[N]) noexcept;
  void updateDecay() noexcept;
  void updateDelays() noexcept;
  void applyTargets() noexcept;
  bool snap() const noexcept { return state() == Off; }
  void set(int lane, float v) noexcept { ramp_.setTarget(lane, v, snap()); }

  ParameterRamp<12> ramp_;
  float reverb_ = 0.0f, time_ = 0.0f, length_ = 0.0f, bass_ = 0.0f, lowDamp_ = 0.0f, highDampValue_ = 0.0f;
  bool mute_ = false;
  float highDamping_ = 0.0f;
  float resonance_[N] = {};
  float fb_[N] = {};
  float sa_[N] = {}, sb_[N] = {}, w_[N] = {}, band_[N] = {}, low_[N] = {};
  int32_t lineLength_ = 4096;
  int32_t allPassLength_ = 256;
  uint32_t mainWrite_ = 0;
  uint32_t allPassWrite_ = 0;
  Spring springs_[N];
  alignas(64) float memory_[N * (2 * kMaxLine + 2 * 4 * kMaxAllPass)] = {};

 public:
  using CopiedAsImage = SpringReverbBase<N>;
};

class SpringReverbStereo : public SpringReverbBase<4> {
 public:
  using CopiedAsImage = SpringReverbStereo;
};
class SpringReverbMono : public SpringReverbBase<2> {
 public:
  using CopiedAsImage = SpringReverbMono;
};

extern template class SpringReverbBase<2>;
extern template class SpringReverbBase<4>;

}  // namespace VL::DSP
