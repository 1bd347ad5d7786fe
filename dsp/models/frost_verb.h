#pragma once

// The "FrostVerb" model: the input's mono sum passes two identical resonant
// band-passes (centre from Color, width from Ice), then six all-pass
// sections (gain 0.5) with a recirculating main delay between the second
// and the third; the left output takes the fifth section, the right output
// the main delay (times 1.2). Its eight control values glide in double
// precision once per control tick (fs / 8820 samples), reaching 99 % in
// about 100 ms, and are recomputed only while one still moves.
//
// Freeze holds the tail: it forces full wet, mutes the input and raises the
// loop gain to 0.99; while frozen, Color, Ice, Mix and Mute are stored but
// not applied, and thawing applies them. Mute glides the input gain to 0
// and back, so the tail rings out.
//
// The seven lines live in one fixed block inside the model (the model is
// copied as an image between the rack's edit and live copies, and a stereo
// pair holds two). Prepare lays them out for the rate: each line is the next
// power of two above the longest delay it can have at that rate, so a main
// delay of up to 110 ms never wraps, at 192 kHz too.
//
// Ramp: lane 0 of a ParameterRamp<4> is the activation fade; the output is
// (1 - fade) x input + fade x reverb per channel.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread; process and advanceBypassFade on the
// audio thread. Nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) FrostVerb : public EffectBase {
 public:
  using CopiedAsImage = FrostVerb;

  // The control values, in the order of their change flags.
  enum Control : int32_t {
    kCentre = 0,     // band-pass centre in Hz
    kWidth = 1,      // band-pass width term (0.8 Ice + 0.1)
    kFeedback = 2,   // main loop gain
    kMainDelay = 3,  // main delay in ms
    kScale = 4,      // samples per ms of the all-pass lengths (and the main delay)
    kInputGain = 5,
    kDry = 6,
    kWet = 7,
    kControls = 8,
  };
  static constexpr int32_t kLines = 7;  // 0 main, 1..6 all-pass sections
  // Main line 32,768 and all-pass lines 16,384 floats at 192 kHz.
  static constexpr int32_t kCapacity = 32768 + 6 * 16384;
  static constexpr float kWetScale = 1.4123284f;

  FrostVerb() = default;

  // --- Parameters (0..1; NaN counts as 0, others are clamped) ----------------
  void setParamColor(float v) noexcept;
  void setParamIce(float v) noexcept;
  void setParamSize(float v) noexcept;
  void setParamMix(float v) noexcept;
  void setParamFreeze(bool on) noexcept;
  void setParamInputMute(bool on) noexcept;

  // --- Read-outs (tests, editor) ---------------------------------------------
  double target(Control c) const noexcept { return target_[c]; }
  double smoothed(Control c) const noexcept { return smooth_[c]; }
  // The band-pass centre as a note number (Color 0 gives 30, 1 gives 120).
  float colorNote() const noexcept { return 90.0f * color_ + 30.0f; }
  int32_t delaySamples(int32_t line) const noexcept { return delay_[line]; }
  int32_t lineLength(int32_t line) const noexcept { return mask_[line] + 1; }
  int32_t controlPeriod() const noexcept { return period_; }
  double smoothing() const noexcept { return k_; }
  bool frozen() const noexcept { return freeze_; }

  // --- Audio thread ----------------------------------------------------------
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

 protected:
  bool onInitialize() override;
  void onRelease() override {}  // it owns no memory
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void setRate(float sampleRate) noexcept;
  void clearState() noexcept;
  void applyColor(float color) noexcept;
  void applyMix(float mix) noexcept;
  void updateFreeze() noexcept;
  void applyAll() noexcept;
  // Snaps every control value to its target and derives what follows.
  void prime() noexcept;
  void derive() noexcept;
  void setTarget(Control c, double v) noexcept;

  ParameterRamp<4> ramp_;
  // Stored values (applied again on prepare and on thaw).
  float color_ = 0.0f;
  float ice_ = 0.0f;
  float size_ = 0.0f;
  float mix_ = 0.0f;
  bool freeze_ = false;
  bool mute_ = false;
  // What the engine runs with (Ice, Color, Mix and Mute stay put while frozen).
  float engineIce_ = 0.5f;
  float engineMix_ = 0.5f;
  bool engineMute_ = false;
  float colorComp_ = 0.0f;
  float boost_ = 1.12f;

  float rate_ = 96000.0f;
  int32_t period_ = 11;  // control tick length h
  int32_t counter_ = 0;
  double k_ = 0.0;
  uint32_t changed_ = 0;
  double target_[kControls] = {};
  double smooth_[kControls] = {};
  float value_[kControls] = {};
  float b0_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
  float x1_[2] = {}, x2_[2] = {}, y1_[2] = {}, y2_[2] = {};
  int32_t delay_[kLines] = {};
  int32_t offset_[kLines] = {};
  int32_t mask_[kLines] = {};
  float read_[kLines] = {};
  uint32_t write_ = 0;
  alignas(64) float lines_[kCapacity] = {};
};

}  // namespace VL::DSP
