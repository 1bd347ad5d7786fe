#pragma once

// Distortion: the high-gain distortion pedal of the rack ("Distortion",
// type 17000) around the MT2 clipper run four times oversampled: input
// shelf and mid, bass and treble ahead of the clipper, a tone blend of two
// low-passed paths and the direct path after it. One instance processes the
// mono mix of a channel pair at the host rate; the component runs two as a
// stereo pair.
//
// Ramp lanes: 0 drive gain, 1 bypass gain, 2 fixed input shelf gain - 1,
// 4 direct tone gain 0.881 x 0.398 x Volume x Tone, 6 low-passed tone gain
// 0.398 x Volume x (1 - Tone), 7 lane 4 x (second fixed gain - 1); 3 and 5
// unused. The mid coefficient tunes a shelf and may reach min(2 g, 1.5).
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and copies
// as the other pedals (scorcher.h); no drive lamp.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) Distortion : public RampedPedal<Distortion, 8> {
 public:
  using CopiedAsImage = Distortion;
  enum Lane : int { kDriveLane = 0, kBypassLane = 1, kShelfLane = 2, kDirectLane = 4, kLowLane = 6, kHighLane = 7 };
  // The fixed gains of -3 dB and -17 dB.
  static constexpr float kShelfGain = 0.70795f;
  static constexpr float kToneGain = 0.14125f;

  struct Coefficients {
    float input = 0.0f;     // c(25.96 Hz), drive-path high-pass
    float follower = 0.0f;  // c(8.176 Hz)
    float toneLow = 0.0f;   // c(311.1 Hz)
    float bass = 0.0f;      // note 114 - 80 Bass
    float mid = 0.0f;       // note 40 + 80 Mid, scaled, capped at midCap
    float midCap = 1.0f;    // min(2 g1, 1.5)
    float midScale = 0.0f;  // (g1 + 1) x 0.5 x k
    float treble = 0.0f;    // note 100 + 40 Treble
    float toneHigh = 0.0f;  // the -17 dB shelf's corner
  };

  void setParamBass(float v) noexcept;
  void setParamDrive(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamTone(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;
  // Lanes 4, 6 and 7 from Volume and Tone.
  void updateTone() noexcept;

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
  float bass_ = 0.0f, mid_ = 0.0f, treble_ = 0.0f, tone_ = 0.0f, volume_ = 0.0f, drive_ = 0.0f;
  float midHz_ = 0.0f;
  Coefficients coefficients_;
  PedalClipper clipper_;
  float a_[4] = {};
  float highPass_[4] = {};
  float lowPass_[4] = {};
};

}  // namespace VL::DSP
