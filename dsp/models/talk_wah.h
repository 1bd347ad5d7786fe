#pragma once

// TalkWah: the vowel wah ("Talk Wah", type 22000). Three formant sections
// on the mean of its channel pair whose frequencies morph through four
// vowels with Mouth, the first shifted by Size (-10 .. +10 semitones),
// their levels set by Level (0 .. 30 dB, formants 2 and 3 at -7 and
// -12 dB from it), and a treble tilt (Trbl) ahead of them. Both outputs
// carry the same result.
//
// Ramp lanes (12): 0-2 formant coefficients, 3 tilt gain (2 with Trbl
// off), 4-6 formant gains (0 off), 7 tilt switch (0/1), 8 dry gain (0
// active, 1 off). Setters take 0..1 (clamped, NaN ignored); while the
// model is off they snap the lanes to their targets, except the formant
// gains, which an off model takes only at its next activation.
//
// Threads: setters and lifecycle on the editing thread under the rack's
// exclusion, process and advanceBypassFade on the audio thread. Copied as
// an image; nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/talk_wah_kernel.h"

namespace VL::DSP {

class TalkWah : public EffectBase {
 public:
  using CopiedAsImage = TalkWah;
  enum Lane : int { kFormantLane = 0, kTiltGainLane = 3, kGainLane = 4, kTiltSwitchLane = 7, kDryLane = 8 };

  void setParamMouth(float v) noexcept;
  void setParamSize(float v) noexcept;
  void setParamLevel(float v) noexcept;
  void setParamTrbl(bool on) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  // One block on one channel pair (in place allowed): the bank runs on the
  // mean of the pair and its result goes to both outputs.
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  float mouth() const noexcept { return mouth_; }
  float size() const noexcept { return size_; }
  float levelDb() const noexcept { return levelDb_; }
  bool treble() const noexcept { return treble_; }
  // The formant notes with the Size shift.
  float formantNote(int k) const noexcept { return notes_[k] + shift_[k]; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const TalkWahBankState& bank() const noexcept { return bank_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateGains() noexcept;
  void updateFrequencies() noexcept;
  void updateTreble() noexcept;
  void applyAll() noexcept;
  void target(int lane, float value) noexcept { ramp_.setTarget(lane, value, !isProcessing()); }

  float mouth_ = 0.0f, size_ = 0.496f, levelDb_ = 15.0f;
  bool treble_ = false;
  float samplesPerMs_ = 0.0f, omegaScale_ = 0.0f;
  float notes_[3] = {52.5f, 79.8f, 95.6f};
  float shift_[3] = {0.0f, 0.0f, 0.0f};
  ParameterRamp<12> ramp_;
  TalkWahBankState bank_;
};

}  // namespace VL::DSP
