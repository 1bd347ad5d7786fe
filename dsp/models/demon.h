#pragma once

// Demon: the high-gain overdrive pedal of the rack ("Demon", type 44000),
// around the TS9 clipper run four times oversampled, with a drive band, a
// treble band, bass and mid controls, a mid-scoop switch and six voicing
// frequencies of its own. One instance processes the mono mix of a channel
// pair at the host rate; the component runs two as a stereo pair.
//
// Ramp lanes: 0 the table's input scale, 1 output level (x 1.5849 while
// Scoop is on), 2 bass gain - 1, 3 mid level (-1.022868 while Scoop is
// on), 4 drive gain, 5 treble gain, 6 unused, 7 bypass gain. BoostF's and
// TrebleF's coefficients tune state-variable sections with the dampings
// 0.61 and 0.464, so their caps lie above 1 (1.1429791, 1.2022374).
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads and copies
// as the other pedals (scorcher.h); the TS9 table is the process-wide one.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) Demon : public RampedPedal<Demon, 8> {
 public:
  using CopiedAsImage = Demon;
  enum Lane : int {
    kInputScaleLane = 0,
    kVolumeLane = 1,
    kBassLane = 2,
    kMidLane = 3,
    kGainLane = 4,
    kTrebleLane = 5,
    kBypassLane = 7
  };
  static constexpr float kBoostCap = 1.1429791f;
  static constexpr float kTrebleCap = 1.2022374f;
  static constexpr float kScoopVolume = 1.5849f;
  static constexpr float kScoopMid = -1.022868f;
  static constexpr float kLampScale = 300.0f;

  struct Coefficients {
    float bottom = 0.0f;    // input high-pass (note 126 - 120 BottomF)
    float fixedLow = 0.0f;  // c(2.431 Hz)
    float fixedDc = 0.0f;   // c(17.32 Hz)
    float midLow = 0.0f;    // mid band's lower corner
    float fixedTop = 0.0f;  // c(4978 Hz)
    float bright = 0.0f;    // drive band's low-pass
    float bass = 0.0f;      // bass band's corner
    float midHigh = 0.0f;   // mid band's upper corner
    float boost = 0.0f;     // drive section tuning, up to kBoostCap
    float treble = 0.0f;    // treble section tuning, up to kTrebleCap
    float follower = 0.0f;  // c(8.176 Hz), the level follower
    float boostDamping = 0.61f;
    float trebleDamping = 0.464f;
  };

  void setParamBass(float v) noexcept;
  void setParamBassF(float v) noexcept;
  void setParamBoostF(float v) noexcept;
  void setParamBottomF(float v) noexcept;
  void setParamBrightF(float v) noexcept;
  void setParamGain(float v) noexcept;
  void setParamMid(float v) noexcept;
  void setParamMidF(float v) noexcept;
  void setParamScoop(bool on) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamTrebleF(float v) noexcept;
  void setParamVolume(float v) noexcept;

  float displayDriveLamp() const noexcept;
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  bool scoop() const noexcept { return scoop_; }
  const float* tableData() const noexcept { return clipper_.table; }

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  void snap() noexcept;
  void applyVoicing() noexcept;

  float k_ = 0.0f;
  float bottomF_ = 0.0f, boostF_ = 0.0f, bassF_ = 0.0f, midF_ = 0.0f, trebleF_ = 0.0f, brightF_ = 0.0f;
  float midCurve_ = 0.0f, volumeLevel_ = 0.0f;
  bool scoop_ = false;
  Coefficients coefficients_;
  PedalClipper clipper_;
  float a_[4] = {};
  float highPass_[4] = {}, lowPass_[4] = {};
  float band_[4] = {}, low_[2] = {};
  float lastDrive_ = 0.0f;
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
