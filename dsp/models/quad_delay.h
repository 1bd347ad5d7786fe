#pragma once

// The "Quad Delay" model: one stereo delay line read by four taps spread by
// Diffusion around the delay time, each tap's delay moved by its own
// triangle LFO, the taps cross-panned to the outputs, a feedback path
// band-limited by two one-pole filters (Lpf, Bass), an Invert switch that
// flips the wet signal and the feedback, a wet mix and an input mute.
//
// Time: 5 ms to 2000 ms free (exponential), or a note value "1/128" to
// "4/1" of the host tempo (Sync). "Sync Delays" (DelaySync) locks the four
// tap LFOs to one rate, a power of two of the modulation rate, which in
// turn follows the tempo and the song position while the time is synced.
// A tap button sets the time.
//
// Ramp lanes (ParameterRamp<4>, 20 ms): 0 feedback (Feedback / 2 x the
// Invert sign), 1 wet gain, 2 dry gain, 3 input gain (0 muted).
//
// The ring (records of two floats, the power of two above six seconds) is
// allocated by prepare when the sample rate changes and kept otherwise.
// When it cannot be allocated the model processes nothing (its input
// passes) and hasMemory() is false.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread (automation, taps, tempo, position);
// process and advanceBypassFade on the audio thread, allocation-free. The
// model owns its ring and is processed in place.

#include <cstdint>

#include "dsp/base/delay_memory.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

class alignas(64) QuadDelay : public EffectBase {
 public:
  static constexpr double kMaxDelayMs = 6000.0;
  static constexpr double kFreeMaxMs = 2000.0;
  static constexpr double kFreeMinMs = 5.0;

  enum Lane : int32_t { kFeedback = 0, kWet = 1, kDry = 2, kInput = 3 };

  QuadDelay();
  ~QuadDelay() override = default;

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  void tempoChanged(double bpm) noexcept override;
  // With Sync and Sync Delays on, the tap LFOs lock to the song position.
  void positionChanged(double quarterNotes, bool playing) noexcept override;

  // --- Parameters (normalised 0..1; NaN counts as 0, others are clamped) ----------
  void setParamDelayTime(float v) noexcept;
  void setParamTempoSync(bool on) noexcept;
  void setParamDelaySync(bool on) noexcept;
  void setParamDiffusion(float v) noexcept;
  void setParamModRate(float v) noexcept;
  void setParamModDepth(float v) noexcept;
  void setParamFeedback(float v) noexcept;
  void setParamInvert(bool on) noexcept;
  void setParamWet(float v) noexcept;
  void setParamLpf(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamInputMute(bool on) noexcept;
  void onTap(bool pressed) noexcept;
  // A time in ms from elsewhere (a tempo-derived time): the helper takes
  // its rate and the taps follow.
  void setSyncedDelayTime(float ms) noexcept;

  // The time control's position as the helper holds it (taps, tempo).
  float getParamDelayTime() const noexcept { return float(sync_.controlPosition()); }
  const SyncHelper& sync() const noexcept { return sync_; }
  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  float lfoPhase(int tap) const noexcept { return lfoPhase_[tap & 3]; }
  float tapTarget(int tap) const noexcept { return tapTarget_[tap & 3]; }
  int32_t ringLength() const noexcept { return length_; }
  const float* ringData() const noexcept { return memory_.data(); }
  bool hasMemory() const noexcept { return !memory_.empty(); }
  float lpfCoefficient() const noexcept { return lpfCoef_; }
  float bassCoefficient() const noexcept { return bassCoef_; }

  // --- Audio thread -------------------------------------------------------------------
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp step, then the tap LFOs (once per block); ends a fade-out.
  void advanceBypassFade() noexcept;

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateDelayTimes() noexcept;
  bool snap() const noexcept { return state() == Off; }

  float wet_ = 0.0f;
  float feedbackHalf_ = 0.0f;
  float diffusion_ = 0.0f;
  bool delaySync_ = false;
  float invertSign_ = 1.0f;
  float modRateNote_ = -20.0f;
  float modDepthSeconds_ = 0.0f;
  float lpf_ = 0.5f;
  float bass_ = 0.5f;
  float lpfCoef_ = 0.0f;
  float bassCoef_ = 0.0f;
  double preparedRate_ = 0.0;
  double tempoFactor_ = 1.0;
  double syncedIncrement_ = 0.0;
  double cyclesPerQuarter_ = 0.0;
  ParameterRamp<4> ramp_;
  SyncHelper sync_;
  DelayMemory memory_;
  int32_t length_ = 0;
  int32_t mask_ = 0;
  int32_t write_ = 0;
  // Filter states: first low-pass and the second one-pole, per side.
  float lp_[2] = {};
  float bassState_[2] = {};
  float wetPrev_[2] = {};
  // The tap LFOs.
  float lfoPhase_[4] = {};
  float lfoIncrement_[4] = {};
  float tapTarget_[4] = {};
  float tapBase_[4] = {};
  float tapOffset_[4] = {};
  float tapOffsetStep_[4] = {};
  float depthSamples_ = 0.0f;
};

}  // namespace VL::DSP
