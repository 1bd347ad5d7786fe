#pragma once

// The "Decklane Reverb" model: per channel three all-pass sections (gain
// 0.8) and two first-order shelves (a treble cut "LP" and a bass cut "HP")
// feed a recirculating line read back with a slowly modulated (0.5 Hz,
// about 1 ms), cubically interpolated delay; each loop's output feeds the
// other channel's input. All delays are periods of notes that move together
// with Size (reverberation time 15.85 ms to 63 s). Freeze shuts the input,
// holds the loops at gain 1 and plays only the reverb; Mute only shuts the
// input.
//
// Ramp lanes (ParameterRamp<16>, 25 ms): 0 and 1 the loop gains, 2 dry, 3
// wet, 4 LP tangent, 5 LP gain, 6 HP tangent, 7 HP gain, 8 and 9 the input
// gains, 12 activation. A second ramp (ParameterRamp<8>, 60 ms) holds the
// six all-pass delays (samples) and the two main delays (seconds).
//
// The three rings (16,384 records of four floats each) are allocated by
// initialize; without them the model processes nothing and its input
// passes. A reset keeps the activation where the run state puts it.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread; process and advanceBypassFade on the
// audio thread, allocation-free. Processed in place (it owns its rings).

#include <cstdint>

#include "dsp/base/delay_memory.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) DK3Reverb : public EffectBase {
 public:
  static constexpr int32_t kLength = 16384;
  static constexpr int32_t kMask = kLength - 1;
  static constexpr float kLongest = 16382.0f;

  enum Lane : int32_t {
    kDecayLeft = 0,
    kDecayRight = 1,
    kDry = 2,
    kWet = 3,
    kLowPass = 4,
    kLowPassGain = 5,
    kHighPass = 6,
    kHighPassGain = 7,
    kInputLeft = 8,
    kInputRight = 9,
    kActivation = 12,
  };
  // Lanes of the delay ramp: all-pass 1 L/R, 2 L/R, 3 L/R (samples), main
  // L/R (seconds).
  enum DelayLane : int32_t { kMainLeft = 6, kMainRight = 7 };

  DK3Reverb() = default;
  ~DK3Reverb() override = default;

  // --- Parameters (normalised 0..1; NaN counts as 0, others are clamped) ----------
  void setParamSize(float v) noexcept;
  void setParamLP(float v) noexcept;
  void setParamHP(float v) noexcept;
  void setParamDW(float v) noexcept;
  void setParamFreeze(bool on) noexcept;
  void setParamMute(bool on) noexcept;

  // The reverberation time in ms at the current Size.
  float reverbTimeMs() const noexcept;
  // The shelves' corner frequencies in Hz.
  float lowPassCorner() const noexcept { return lowPassCorner_; }
  float highPassCorner() const noexcept { return highPassCorner_; }
  const ParameterRamp<16>& ramp() const noexcept { return ramp_; }
  const ParameterRamp<8>& delayRamp() const noexcept { return slowRamp_; }
  bool hasMemory() const noexcept { return !memory_.empty(); }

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
  void applyDryWetAndInput() noexcept;
  bool snap() const noexcept { return state() == Off; }

  float size_ = 0.0f;
  float lp_ = 0.0f;
  float hp_ = 0.0f;
  float dw_ = 0.0f;
  bool frozen_ = false;
  bool mute_ = false;
  float lowPassCorner_ = 0.0f;
  float highPassCorner_ = 0.0f;
  DelayMemory memory_;  // three rings, one after the other
  int32_t write_ = 0;
  float shelfState_[4] = {};
  float shelfOut_[4] = {};
  float allPassRead_[6] = {};
  float loopOut_[2] = {};
  float phase_ = 0.0f;
  ParameterRamp<16> ramp_;
  ParameterRamp<8> slowRamp_;
};

}  // namespace VL::DSP
