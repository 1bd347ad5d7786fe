#pragma once

// The "Daradori" model: a feedback delay network of 28 modulated delay
// lines, worked as seven groups of four lanes. Every line reads its ring
// with a Catmull-Rom interpolated, slowly modulated delay, passes a bass-trap
// low shelf and a damping high shelf, and feeds back its own output times
// the loop gain plus a shared term (-K / 14 times the sum of all outputs):
// the loop matrix is K (I - 2/28 1 1^T), a scaled Householder reflection.
// The four lane sums are mixed to left and right by the width gains, pass a
// tone shelf (Eq) and are mixed with the dry signal.
//
// Eight room presets fix the 28 delays, the spread of the shelves across the
// lines, the decay range, the wet scale, the modulation and the width
// pattern. The table is constant data shared by every instance of the
// process: nothing builds, counts or frees it, so instances may be made and
// destroyed on any thread.
//
// Freeze: the loop gains become 1 at once; 100 ms later the input gate
// closes (and the dry signal follows it); thawing reopens the gate after
// 5 ms. Mute closes the gate at once and lets the tail ring out.
//
// Ramp lanes (ParameterRamp<16>, 20 ms): 0 the activation fade, 4..7 and
// 8..11 the left and right width gains of the four lane sums, 12 and 13 the
// left and right dry weights (Source). The gate, dry and wet gains follow
// their targets through one-pole smoothing (half-life about 20 ms).
//
// The rings of the 28 lines sit in one block sized in prepare for the
// longest delay any preset reaches at that rate (141,312 floats at
// 88.2 kHz), allocated and cleared there on the editing side; a preset
// change only moves the read positions and never allocates. The model owns
// that block, so the rack processes it in place.
//
// Threads: lifecycle on the editing side; setters there under the rack's
// exclusion or on the audio thread; process and advanceBypassFade on the
// audio thread, allocation-free.

#include <array>
#include <cstdint>

#include "dsp/base/delay_memory.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) FDN28Reverb : public EffectBase {
 public:
  static constexpr int32_t kGroups = 7;
  static constexpr int32_t kLanes = 4;
  static constexpr int32_t kLines = kGroups * kLanes;
  static constexpr int32_t kPresetCount = 8;

  // One room preset. Line j of `delays` is lane j % 4 of group j / 4.
  struct Preset {
    float bassTrapFrequencySpread;  // how far the bass-trap corner rises from line to line
    float bassTrapCutSpread;        // how far the bass-trap cut grows from line to line
    float dampCorner;               // Hz, corner of the first line's damping shelf
    float dampCornerSpread;         // how far the corner falls from line to line
    float dampGainOffset;           // dB at Damp 0
    float dampGainRange;            // dB added at Damp 1 (times Damp squared)
    float dampGainSpread;           // how far the damping gain grows from line to line
    float decayOffset;              // loop gain at Size 0
    float decayRange;               // loop gain added at Size 1
    float feedbackMixWeight;        // weight of the shared feedback term
    float wetGainScale;
    float modulationRate;   // Hz
    float modulationDepth;  // seconds
    int32_t widthPattern;   // row of the width sign table (0..2)
    float delays[kLines];   // seconds
  };

  enum Lane : int32_t { kActivation = 0, kWidthLeft = 4, kWidthRight = 8, kDryLeft = 12, kDryRight = 13 };
  // The smoothed output gains.
  enum Gain : int32_t { kGate = 0, kDry = 2, kWet = 3 };

  // The shared preset table (constant, the same address in every instance).
  static const Preset* presets() noexcept;
  // The row of width signs a preset's widthPattern names.
  static const std::array<float, 4>& widthSigns(int32_t pattern) noexcept;

  FDN28Reverb() = default;
  ~FDN28Reverb() override = default;

  // --- Parameters (normalised 0..1; NaN keeps the value, others are clamped) ---
  // A preset index outside 0..7 is refused: the current preset stays.
  void selectPreset(int32_t index) noexcept;
  void setSize(float v) noexcept;
  void setDamp(float v) noexcept;
  void setBasstrap(float v) noexcept;
  void setEq(float v) noexcept;
  void setWidth(float v) noexcept;
  void setSource(float v) noexcept;
  void setDryWet(float v) noexcept;
  void setWetLevel(float v) noexcept;
  void setFreeze(bool on) noexcept;
  void setMute(bool on) noexcept;

  // --- Read-outs (tests, editor) ---------------------------------------------
  int32_t presetIndex() const noexcept { return presetIndex_; }
  const Preset* preset() const noexcept { return preset_; }
  float decayGain() const noexcept { return decay_; }
  float sharedFeedback() const noexcept { return shared_; }
  float loopGain() const noexcept { return loopGain_; }
  float wetGain() const noexcept { return wetGain_; }
  float gainTarget(Gain g) const noexcept { return gainTarget_[g]; }
  float gain(Gain g) const noexcept { return gain_[g]; }
  bool freezeApplied() const noexcept { return frozen_; }
  int32_t freezeCountdown() const noexcept { return countdown_; }
  // Line j (lane j % 4 of group j / 4): delay and read limit in samples,
  // ring length in floats.
  float lineDelay(int32_t j) const noexcept { return delay_[j / kLanes][j % kLanes]; }
  float readLimit(int32_t j) const noexcept { return upper_[j / kLanes][j % kLanes]; }
  int32_t ringLength(int32_t j) const noexcept { return length_[j / kLanes][j % kLanes]; }
  // Floats in the delay block (0 before the first prepare).
  size_t delayMemoryFloats() const noexcept { return memory_.size(); }
  const float* delayMemoryData() const noexcept { return memory_.data(); }
  // The tone shelf: tan term minus 1, 1 / (tan term + 1), sign, factor,
  // gain squared minus 1.
  struct ToneShelf {
    float tanMinusOne, inverse, sign, factor, gainTerm;
  };
  const ToneShelf& toneShelf() const noexcept { return tone_; }
  const ParameterRamp<16>& ramp() const noexcept { return ramp_; }

  // --- Audio thread -----------------------------------------------------------
  // In place or not; frames <= 0 leaves the block untouched.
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
  void applyPreset() noexcept;
  void updateWetGain() noexcept;
  void updateGateTarget() noexcept;
  bool snap() const noexcept { return !isProcessing(); }

  ParameterRamp<16> ramp_;
  const Preset* preset_ = presets();
  int32_t presetIndex_ = 0;

  // Stored values (applied again by prepare and by a preset change).
  float eq_ = 0.5f;
  float basstrap_ = 0.5f;
  float damp_ = 0.5f;
  float size_ = 0.5f;
  float width_ = 0.5f;
  float source_ = 0.5f;
  float dryWet_ = 0.5f;
  float wetLevel_ = 0.5f;
  bool freezeRequested_ = false;
  bool frozen_ = false;
  bool mute_ = false;

  float rate_ = 1.0f;
  int32_t thawLength_ = 0;    // round(0.005 fs)
  int32_t freezeLength_ = 0;  // round(0.1 fs)
  int32_t countdown_ = -1;

  float decay_ = 0.0f;
  float shared_ = 0.0f;
  float loopGain_ = 0.0f;
  float wetGain_ = 0.0f;
  float wetFactor_ = 1.0f;
  float gainTarget_[4] = {};
  float gain_[4] = {};
  float smoothing_ = 0.0f;

  // Modulation: depth in samples, phase step per sample, phase.
  float modDepth_ = 0.0f;
  float modStep_ = 0.0f;
  float phase_ = 0.0f;

  ToneShelf tone_{-1.0f, 1.0f, -1.0f, 1.0f, 0.0f};
  float toneState_[2] = {};
  std::array<float, 4> widthSign_{};

  // Per group and lane: the bass and damping shelves and their states, the
  // last read value, the delay and its limit, the ring and its position.
  alignas(16) float bassA_[kGroups][kLanes] = {};
  alignas(16) float bassMinusOne_[kGroups][kLanes] = {};
  alignas(16) float bassInverse_[kGroups][kLanes] = {};
  alignas(16) float bassGain_[kGroups][kLanes] = {};
  alignas(16) float dampMinusOne_[kGroups][kLanes] = {};
  alignas(16) float dampInverse_[kGroups][kLanes] = {};
  alignas(16) float dampGain_[kGroups][kLanes] = {};
  alignas(16) float bassState_[kGroups][kLanes] = {};
  alignas(16) float dampState_[kGroups][kLanes] = {};
  alignas(16) float read_[kGroups][kLanes] = {};
  alignas(16) float delay_[kGroups][kLanes] = {};
  alignas(16) float upper_[kGroups][kLanes] = {};
  int32_t length_[kGroups][kLanes] = {};
  int32_t write_[kGroups][kLanes] = {};
  bool wrapped_[kGroups][kLanes] = {};
  float* ring_[kGroups][kLanes] = {};
  DelayMemory memory_;
};

}  // namespace VL::DSP
