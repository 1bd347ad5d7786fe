#pragma once

// FuzzAce: the single-ended fuzz pedal of the rack ("Fuzz", type 41000)
// around the FuzzFace curve run four times oversampled (pedal_clipper.h).
// One instance processes the mono mix of a channel pair at the host rate
// and writes the result to both channels; the component runs two as a
// stereo pair (EffectBaseStereo<FuzzAce>).
//
// Ramp lanes: 0 output volume, 1 fuzz gain (table positions), 2 bypass
// gain, 3 unused. The input is low-passed by Treble and high-passed by Bass
// before it drives the curve; the clipped signal is high-passed at 6.125 Hz
// (the curve sits far from zero). Each link holds one frame, so the drive
// is one frame late against the input.
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and copies
// as the other pedals (scorcher.h); displayDriveLamp from any thread.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) FuzzAce : public RampedPedal<FuzzAce, 4> {
 public:
  using CopiedAsImage = FuzzAce;
  enum Lane : int { kVolumeLane = 0, kFuzzLane = 1, kBypassLane = 2 };
  // The lamp's scale: L x 0.08827683 / points.
  static constexpr float kLampScale = 0.08827683f;

  struct Coefficients {
    float output = 0.0f;    // c(6.125 Hz), the clipped signal's high-pass
    float bass = 0.0f;      // note 104 - 114 Bass, the drive's high-pass
    float treble = 0.0f;    // note 144 Treble^2, the input low-pass
    float follower = 0.0f;  // c(8.176 Hz), the level follower
  };

  void setParamBass(float v) noexcept;
  void setParamFuzz(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;

  float displayDriveLamp() const noexcept;
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  const float* tableData() const noexcept { return clipper_.table; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;

  float k_ = 0.0f;
  float bass_ = 0.0f, treble_ = 0.0f, volume_ = 0.0f, fuzz_ = 0.0f;
  Coefficients coefficients_;
  PedalClipper clipper_;
  // Signal state: the one-pole states s0..s3 and the held values E1 (next
  // drive) and E3 (squared drive for the follower).
  float s_[4] = {};
  float drive_ = 0.0f, squared_ = 0.0f;
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
