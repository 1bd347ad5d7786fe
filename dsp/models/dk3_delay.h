#pragma once

// The "Decklane Delay" model: a stereo beat delay for performance. Its time
// is a division of the host's beat picked by Rate ("4/4" down to "1/32"),
// or a free time up to two seconds (Free); moving Rate between two
// divisions crossfades the two reads, switching Free glides over a second.
// One Filt knob sweeps a low-pass (left half) and a high-pass (right half)
// inside the feedback loop; Freeze captures the loop at the next repeat;
// Spread offsets left and right; Mute shuts the input.
//
// Ramp lanes (ParameterRamp<12>, 50 ms): 0 input gain, 1 freeze amount, 2
// feedback, 3 spread offset (samples), 4 dry, 5 wet, 6 low-pass tangent, 7
// high-pass tangent, 8 length of a 32nd note (samples), 9 rate position
// (the division index), 10 free length (samples), 11 activation. A second
// ramp (ParameterRamp<4>, one second) holds the Free crossfade in lane 0.
//
// The rings (two, a power of two of at least seven seconds, plus three
// guard entries) are allocated by prepare; without them the model
// processes nothing and its input passes.
//
// A reset (every prepare runs one) clears the lines and keeps the
// activation lane where the run state puts it, so a model that is on keeps
// sounding after a rate or block-size change.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread; process and advanceBypassFade on the
// audio thread, allocation-free. Processed in place (it owns its rings).

#include <cstdint>

#include "dsp/base/delay_memory.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) DK3Delay : public EffectBase {
 public:
  static constexpr double kMaxDelaySeconds = 7.0;

  enum Lane : int32_t {
    kInputGain = 0,
    kFreeze = 1,
    kFeedback = 2,
    kSpread = 3,
    kDry = 4,
    kWet = 5,
    kLowPass = 6,
    kHighPass = 7,
    kThirtySecond = 8,
    kRatePosition = 9,
    kFreeLength = 10,
    kActivation = 11,
  };

  DK3Delay();
  ~DK3Delay() override = default;

  int32_t timeInfoNeeds() const override { return kNeedsTempo; }
  // Tempo in BPM; below 0.6 BPM counts as 0.6; not a number is ignored.
  void tempoChanged(double bpm) noexcept override;

  // --- Parameters (normalised 0..1; NaN counts as 0, others are clamped) ----------
  void setParamRate(float v) noexcept;
  void setParamFB(float v) noexcept;
  void setParamFilt(float v) noexcept;
  void setParamDW(float v) noexcept;
  void setParamFree(bool on) noexcept;
  void setParamFreeze(bool on) noexcept;
  void setParamMute(bool on) noexcept;
  void setParamSpread(bool on) noexcept;

  bool free() const noexcept { return free_; }
  // The free delay time in seconds: 2 (1 - Rate)^4 + 0.005.
  float freeSeconds() const noexcept;
  // The division index round(6 Rate), 0 ("4/4") to 6 ("1/32").
  int32_t rateStep() const noexcept;
  bool frozen() const noexcept { return frozen_; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  bool hasMemory() const noexcept { return !left_.empty() && !right_.empty(); }
  int32_t ringLength() const noexcept { return length_; }

  // --- Audio thread -------------------------------------------------------------------
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept;

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateFeedback() noexcept;
  void updateDryWet() noexcept;
  void applyLoopGain() noexcept;
  void atRepeatBoundary() noexcept;
  bool snap() const noexcept { return state() == Off; }

  float rate_ = 0.5f;
  float filt_ = 0.5f;
  float fb_ = 0.5f;
  float dw_ = 0.5f;
  bool freeze_ = false;
  bool free_ = false;
  bool mute_ = false;
  bool spread_ = false;
  bool frozen_ = false;
  bool freezeRequest_ = false;
  bool counting_ = false;
  int32_t counter_ = 0;
  double bpm_ = 120.0;
  float shapedFeedback_ = 0.0f;
  ParameterRamp<12> ramp_;
  ParameterRamp<4> slowRamp_;
  DelayMemory left_;
  DelayMemory right_;
  int32_t length_ = 0;
  int32_t mask_ = 0;
  int32_t write_ = 0;
  float nextWrite_[2] = {};
  float lpIn_[2] = {}, lpOut_[2] = {};
  float hpIn_[2] = {}, hpOut_[2] = {};
};

}  // namespace VL::DSP
