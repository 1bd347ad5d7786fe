#pragma once

// EQ_Param: two peak bands (frequency, gain, bandwidth) and an output
// level, processing a channel pair ("EQ Parametric", type 26000). It names
// no rack type: a convolution effect can hold one as its filter band and
// drive band 1 through setBandFrequency / setBandRatio and setGain_1.
//
// Ramp lanes (12, moved over about 20 ms of blocks): 0-3 (K1, K2, c1, c2),
// 4-7 (output left, output right, A1, A2), 8 the on/off fade. Setters take
// 0..1 (clamped, NaN ignored), compute the targets at once and, while the
// model is off, snap to them. Band designs follow the rate (prepare).
//
// The curve flag is raised by the band setters and the initialisation and
// cleared by fillResponseCurve; it is a relaxed atomic, since the audio
// thread may set values (automation) while the editor reads it.
//
// Threads: setters under the rack's exclusion or on the audio thread;
// process and advanceBlock on the audio thread; copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/eq_param_kernel.h"
#include "dsp/models/eq_curve.h"

namespace VL::DSP {

class alignas(64) EQ_Param : public EffectBase {
 public:
  using CopiedAsImage = EQ_Param;
  enum Lane : int { kFrequencyLane = 0, kDampingLane = 2, kOutputLane = 4, kGainLane = 6, kFadeLane = 8 };

  void setFreq_1(float v) noexcept { setBandFrequency(0, frequencyOf(v)); }
  void setFreq_2(float v) noexcept { setBandFrequency(1, frequencyOf(v)); }
  void setGain_1(float v) noexcept { setGain(0, v); }
  void setGain_2(float v) noexcept { setGain(1, v); }
  void setBandwidth_1(float v) noexcept { setBandRatio(0, ratioOf(v)); }
  void setBandwidth_2(float v) noexcept { setBandRatio(1, ratioOf(v)); }
  void setVolume(float v) noexcept;

  // A band (0 or 1) by value: the centre in Hz (NaN ignored, at least 1 Hz)
  // and the bandwidth ratio (NaN ignored, at least 1.0001).
  void setBandFrequency(int band, float hz) noexcept;
  void setBandRatio(int band, float ratio) noexcept;
  // Recomputes both bands from the stored values.
  void updatePeakFilterBand() noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBlock() noexcept;

  // The panel's curve (see eq_curve.h): clears the curve flag, then fills.
  void fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept;
  bool responseChanged() const noexcept { return responseChanged_.load(); }

  float bandFrequency(int band) const noexcept { return frequency_[band & 1]; }
  float bandGain(int band) const noexcept { return gain_[band & 1]; }
  float bandRatio(int band) const noexcept { return ratio_[band & 1]; }
  float volume() const noexcept { return volume_; }
  const PeakBandRoots& bandRoots(int band) const noexcept { return roots_[band & 1]; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  static float frequencyOf(float v) noexcept;
  static float ratioOf(float v) noexcept;
  void setGain(int band, float v) noexcept;
  bool running() const noexcept { return state() != Off; }
  void settle() noexcept;

  RelaxedAtomic<bool> responseChanged_{true};
  float volume_ = 1.0f;
  float frequency_[2] = {0.0f, 0.0f};
  float gain_[2] = {1.0f, 1.0f};
  float ratio_[2] = {1.0f, 1.0f};
  PeakBandRoots roots_[2] = {};
  ParameterRamp<12> ramp_;
  bool refresh_ = true;
  PeakCascade<1> bands_;
};

}  // namespace VL::DSP
