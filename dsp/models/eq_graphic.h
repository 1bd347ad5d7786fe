#pragma once

// EQ_Graphic: eight peak bands at equal pitch steps between a lowest and a
// highest MIDI note, a common gain range and an output level, processing
// a channel pair ("EQ Graphic", type 32000). The band filters are those of
// EQ_Param (peak targets and cascade), four stages of two bands.
//
// Ramp lanes (36): for the band pairs k = 0..3 lanes 8k..8k+7 hold
// (K 2k, K 2k+1, c 2k, c 2k+1, -, -, A 2k, A 2k+1); lanes 32-34 the output
// gain left and right and the on/off fade.
//
// Values: lowest note 20 + 55 x, highest 85 + 45 x, range 1 + 29 x dB,
// band value 2 x - 1 (-1..1, its gain value x range dB). Setters clamp to
// 0..1 and ignore NaN. Two relaxed-atomic flags for the panel: the curve
// flag (bands, range, notes, initialisation; cleared by fillResponseCurve)
// and the labels flag (notes, initialisation; never cleared here).
//
// Threads as EQ_Param; copied as an image (a subclass that adds setters
// only declares itself again).

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/coefficients/eq_graphic_coefficients.h"
#include "dsp/coefficients/eq_param_coefficients.h"
#include "dsp/kernels/eq_param_kernel.h"

namespace VL::DSP {

class alignas(64) EQ_Graphic : public EffectBase {
 public:
  using CopiedAsImage = EQ_Graphic;
  static constexpr int kBands = 8;
  enum Lane : int { kOutputLane = 32, kFadeLane = 34 };
  // The lanes of band i: its K, c and A.
  static constexpr int frequencyLane(int band) { return 8 * (band / 2) + (band & 1); }
  static constexpr int dampingLane(int band) { return frequencyLane(band) + 2; }
  static constexpr int gainLane(int band) { return frequencyLane(band) + 6; }

  void setPitchMin(float v) noexcept;
  void setPitchMax(float v) noexcept;
  void setGainRange(float v) noexcept;
  void setVolume(float v) noexcept;
  // Band 0..7 (others ignored) to the value 2 v - 1.
  void setBand(int band, float v) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBlock() noexcept;

  void fillResponseCurve(int32_t* rows, int32_t columns, int32_t height) noexcept;
  bool responseChanged() const noexcept { return responseChanged_.load(); }
  bool bandLabelsChanged() const noexcept { return bandLabelsChanged_.load(); }

  float pitchMin() const noexcept { return pitchMin_; }
  float pitchMax() const noexcept { return pitchMax_; }
  float gainRange() const noexcept { return gainRange_; }
  float volume() const noexcept { return volume_; }
  float bandValue(int band) const noexcept { return bandValue_[band & 7]; }
  // The centre of band 0..7 in Hz; 0 outside.
  float bandFrequency(int band) const noexcept { return band >= 0 && band < kBands ? layout_.hz[band] : 0.0f; }
  float bandWidthRatio() const noexcept { return layout_.ratio; }
  const PeakBandRoots& bandRoots(int band) const noexcept { return roots_[band & 7]; }
  const ParameterRamp<36>& ramp() const noexcept { return ramp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateBands() noexcept;
  void designBand(int band) noexcept;
  void settle() noexcept;

  RelaxedAtomic<bool> responseChanged_{true};
  RelaxedAtomic<bool> bandLabelsChanged_{true};
  float volume_ = 1.0f;
  float pitchMin_ = 40.0f, pitchMax_ = 100.0f, gainRange_ = 10.0f;
  float bandValue_[kBands] = {};
  GraphicBandLayout layout_;
  PeakBandRoots roots_[kBands] = {};
  ParameterRamp<36> ramp_;
  bool refresh_ = true;
  PeakCascade<4> bands_;
};

}  // namespace VL::DSP
