#pragma once

// The "Twin Delay" model: two delays (left and right), each behind its own
// pre-delay, with feedback per side, cross feedback between the sides,
// output levels, a width control, a dry/wet mix and an input mute. All
// four times (left, right, pre-delay left, pre-delay right) come from their
// own tempo-sync helpers, free in milliseconds or synced to the host tempo
// as note values ("1/32" to "1/1"); a tap button sets both delay times.
//
// Times: the delay times 1 ms to 2000 ms on a power curve of the period
// (short times spread out), the pre-delays 0 ms to 2000 ms linear in the
// period. The cross feedback is kept so that each side's feedback plus the
// cross feedback stays at most 1.
//
// Ramp lanes (ParameterRamp<16>, 20 ms): 0..3 the four times in samples,
// 4 and 5 the feedbacks, 6 and 7 the levels, 8 the cross feedback, 9 wet,
// 10 width and 11 one minus width, 12 dry, 13 input gain (0 muted).
//
// The ring holds records of four floats (main-line input left and right,
// pre-delay input left and right) for 2000 ms plus 2 frames; prepare
// allocates it. When it cannot be allocated the model stays silent about
// it: it processes nothing and its input passes unchanged.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread (automation, taps, tempo); process and
// advanceBypassFade on the audio thread. Nothing on the audio thread
// allocates, locks or throws. The model owns its ring and is processed in
// place.

#include <cstdint>

#include "dsp/base/delay_memory.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

class alignas(64) DualDelay : public EffectBase {
 public:
  static constexpr int32_t kMaxDelayMs = 2000;
  static constexpr float kMaxTotalFeedback = 1.0f;

  enum Lane : int32_t {
    kTimeLeft = 0,
    kTimeRight = 1,
    kPreLeft = 2,
    kPreRight = 3,
    kFeedbackLeft = 4,
    kFeedbackRight = 5,
    kLevelLeft = 6,
    kLevelRight = 7,
    kCross = 8,
    kWet = 9,
    kWidth = 10,
    kWidthRest = 11,
    kDry = 12,
    kInput = 13,
  };

  DualDelay();
  ~DualDelay() override = default;

  int32_t timeInfoNeeds() const override { return kNeedsTempo; }
  void tempoChanged(double bpm) noexcept override;

  // --- Parameters (normalised 0..1; NaN counts as 0, others are clamped) ----------
  void setParamTimeLeft(float v) noexcept;
  void setParamTimeRight(float v) noexcept;
  void setParamPreDelayLeft(float v) noexcept;
  void setParamPreDelayRight(float v) noexcept;
  void setParamSync(bool on) noexcept;
  void setParamPreSync(bool on) noexcept;
  void setParamFeedbackLeft(float v) noexcept;
  void setParamFeedbackRight(float v) noexcept;
  void setParamCrossFeedback(float v) noexcept;
  void setParamLevelLeft(float v) noexcept;
  void setParamLevelRight(float v) noexcept;
  void setParamWidth(float v) noexcept;
  void setParamMix(float v) noexcept;
  void setParamInputMute(bool on) noexcept;
  // The tap button (both delay times); a release does nothing.
  void onTap(bool pressed) noexcept;

  // The control positions as the helpers hold them now (synced values and
  // taps included), and the stored feedbacks (the cross feedback as
  // limited).
  float getParamTimeLeft() const noexcept { return float(sync_.controlPosition()); }
  float getParamTimeRight() const noexcept { return float(syncRight_.controlPosition()); }
  float getParamPreDelayLeft() const noexcept { return float(syncPreLeft_.controlPosition()); }
  float getParamPreDelayRight() const noexcept { return float(syncPreRight_.controlPosition()); }
  float getParamFeedbackLeft() const noexcept { return feedbackLeft_; }
  float getParamFeedbackRight() const noexcept { return feedbackRight_; }
  float getParamCrossFeedback() const noexcept { return crossFeedback_; }

  const SyncHelper& syncLeft() const noexcept { return sync_; }
  const SyncHelper& syncRight() const noexcept { return syncRight_; }
  const SyncHelper& syncPreLeft() const noexcept { return syncPreLeft_; }
  const SyncHelper& syncPreRight() const noexcept { return syncPreRight_; }
  const ParameterRamp<16>& ramp() const noexcept { return ramp_; }
  // Records in the ring (0 without memory).
  int32_t entries() const noexcept { return entries_; }
  bool hasMemory() const noexcept { return !memory_.empty(); }

  // --- Audio thread -------------------------------------------------------------------
  // One block of a stereo pair, in place allowed. Without memory nothing is
  // done (the input passes).
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateDelayTimes() noexcept;
  void updateFeedback() noexcept;
  void applyMix() noexcept;
  bool snap() const noexcept { return state() == Off; }

  float mix_ = 0.0f;
  float feedbackLeft_ = 0.0f;
  float feedbackRight_ = 0.0f;
  float crossFeedback_ = 0.0f;
  ParameterRamp<16> ramp_;
  DelayMemory memory_;
  int32_t entries_ = 0;
  int32_t write_ = 0;
  float lastLeft_ = 0.0f;
  float lastRight_ = 0.0f;
  SyncHelper sync_;
  SyncHelper syncRight_;
  SyncHelper syncPreLeft_;
  SyncHelper syncPreRight_;
};

}  // namespace VL::DSP
