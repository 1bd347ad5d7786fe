#pragma once

// Zone: the high-gain distortion pedal of the rack ("ZeRavu", type 46000):
// a pre-equaliser (pre-bass high-pass, pre-mid band-pass with frequency and
// Q, pre-treble low-pass) ahead of the MT2 clipper run four times
// oversampled, then a fixed treble cut, bass with a fixed low resonance, a
// treble shelf, a sweepable mid and a fixed presence resonance. One
// instance processes the mono mix of a channel pair at the host rate
// through a four-lane pipeline; the component runs two as a stereo pair.
//
// Ramp lanes: 0 drive gain (x the pre-mid damping), 1 volume, 2 fixed shelf
// gain - 1, 3 treble shelf gain - 1, 4 and 5 the fixed resonance gains,
// 6 bass peak, 7 mid peak, 8 bypass gain, 9-11 unused. The clipped sample
// reaches the output two frames after it is computed (lane 2, then lane 3).
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and copies
// as the other pedals (scorcher.h); no drive lamp.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) Zone : public RampedPedal<Zone, 12> {
 public:
  using CopiedAsImage = Zone;
  enum Lane : int {
    kDriveLane = 0,
    kVolumeLane = 1,
    kShelfLane = 2,
    kTrebleLane = 3,
    kLowResonanceLane = 4,
    kHighResonanceLane = 5,
    kBassLane = 6,
    kMidLane = 7,
    kBypassLane = 8
  };
  static constexpr float kShelfGain = 0.31623f;  // -10 dB

  // Per pipeline lane 0..3: one-pole P, first section F1/Q1, second
  // section F2/Q2.
  struct Coefficients {
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float f1[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float q1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float f2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float q2[4] = {1.0f, 1.0f, 0.264f, 0.574f};
    float midFreq = 0.0f;  // the mid tuning before its limit
    float midLimit = 1.0f;
    float preMidLimit = 1.0f;
  };

  void setParamBass(float v) noexcept;
  void setParamDistortion(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamMidFreq(float v) noexcept;
  void setParamPreBass(float v) noexcept;
  void setParamPreMidFreq(float v) noexcept;
  void setParamPreMidQ(float v) noexcept;
  void setParamPreTreble(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  float preMidQ() const noexcept { return preMidQ_; }
  const float* tableData() const noexcept { return clipper_.table; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;

  float k_ = 0.0f;
  float bass_ = 0.0f, mid_ = 0.0f, midFreq_ = 0.0f, treble_ = 0.0f, preBass_ = 0.0f, preMidFreq_ = 0.0f,
        preMidQ_ = 0.0f, preTreble_ = 0.0f, distortion_ = 0.0f, volume_ = 0.0f;
  float distGain_ = 0.0f;
  Coefficients coefficients_;
  PedalClipper clipper_;
  float a_[4] = {};
  float s_[4] = {}, band1_[4] = {}, low1_[4] = {}, band2_[4] = {}, low2_[4] = {};
};

}  // namespace VL::DSP
