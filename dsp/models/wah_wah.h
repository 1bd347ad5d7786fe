#pragma once

// WahWah: the configurable wah ("Wahwah", type 21000). One state-variable
// section on the mean of its channel pair, whose frequency, resonance and
// output level each follow the pedal along a bent curve between a minimum
// and a maximum (wah::curve), with a low/band/high output blend and a dry
// path. Both outputs carry the same result.
//
// Ramp lanes (8): 0 frequency coefficient (0..the resonance's stability
// bound), 1 damping 2 - 2 r, 2 level x high share, 3 level x band share,
// 4 dry gain, 5 wet gain (2 active, 0 off). Setters take 0..1 (clamped,
// NaN ignored); while the model is off they snap the lanes to their
// targets, except Dry, which is only stored until the next activation.
//
// Threads: setters and lifecycle on the editing thread under the rack's
// exclusion, process and advanceBypassFade on the audio thread. Copied as
// an image; nothing allocates.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/wah_wah_kernel.h"

namespace VL::DSP {

class WahWah : public EffectBase {
 public:
  using CopiedAsImage = WahWah;
  enum Lane : int { kFreqLane = 0, kDampLane = 1, kHighLane = 2, kBandLane = 3, kDryLane = 4, kWetLane = 5 };

  void setParamPedal(float v) noexcept;
  void setParamDry(float v) noexcept;
  void setParamLpBpHp(float v) noexcept;
  void setParamPitchMin(float v) noexcept;
  void setParamPitchMid(float v) noexcept;
  void setParamPitchMax(float v) noexcept;
  void setParamResMin(float v) noexcept;
  void setParamResMid(float v) noexcept;
  void setParamResMax(float v) noexcept;
  void setParamLvlMin(float v) noexcept;
  void setParamLvlMid(float v) noexcept;
  void setParamLvlMax(float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  // One block on one channel pair (in place allowed): the section runs on
  // the mean of the pair and its result goes to both outputs.
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  float pedal() const noexcept { return pedal_; }
  float dry() const noexcept { return dry_; }
  float filterMode() const noexcept { return mode_; }
  float frequencyBound() const noexcept { return bound_; }
  float levelGain() const noexcept { return level_; }
  const ParameterRamp<8>& ramp() const noexcept { return ramp_; }
  const WahSectionState& section() const noexcept { return section_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updatePitch() noexcept;
  void updateResonance() noexcept;
  void updateLevel() noexcept;
  void updateMix() noexcept;
  void updateDry() noexcept;
  void target(int lane, float value) noexcept { ramp_.setTarget(lane, value, !isProcessing()); }

  float pedal_ = 0.65f, dry_ = 0.0f, mode_ = 1.72f;
  float pitchMin_ = 76.0f, pitchBend_ = -0.04f, pitchMax_ = 97.5f;
  float resMin_ = 0.91f, resBend_ = 0.44f, resMax_ = 0.825f;
  float levelMin_ = 6.4f, levelBend_ = -0.5f, levelMax_ = 10.0f;
  float omegaScale_ = 0.0f, bound_ = 0.7352f, level_ = 1.0f;
  ParameterRamp<8> ramp_;
  WahSectionState section_;
};

}  // namespace VL::DSP
