#pragma once

// Scorcher: the green overdrive pedal of the rack ("Scorcher", type 15000).
// One instance processes the mono mix of a channel pair at the host rate
// around the TS9 clipper run four times oversampled (pedal_clipper.h), and
// writes the result to both channels; the component runs two as a stereo
// pair (EffectBaseStereo<Scorcher>).
//
// Ramp lanes: 0 drive gain (table positions), 1 output volume (Volume x
// 0.447 while active), 2 clean blend gain, 3 dry gain. The pedal fades
// between the processed signal at the set volume and the dry input
// (high-passed at 8 Hz) through lanes 1 and 3.
//
// Setters take knob values 0..1 (clamped; NaN ignored). Threads: setters
// between blocks (the rack's hand-off), process and advanceBypassFade on
// the audio thread, displayDriveLamp from any thread (relaxed). The TS9
// table is the process-wide one: the model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/pedal_clipper.h"

namespace VL::DSP {

class alignas(64) Scorcher : public EffectBase {
 public:
  using CopiedAsImage = Scorcher;
  enum Lane : int { kDriveLane = 0, kVolumeLane = 1, kCleanLane = 2, kDryLane = 3 };
  static constexpr float kVolumeScale = 0.447f;
  static constexpr float kLampScale = 4.150454f;

  struct Coefficients {
    float bass = 0.0f;    // drive-path high-pass (note 114 - 80 Bass)
    float tone = 0.0f;    // output low-pass (note 67 + 45 Tone^2)
    float bright = 0.0f;  // clipped-path low-pass (bright note - 40 Drive)
    float input = 0.0f;   // c(4.6 Hz), input high-pass of the drive path
    float output = 0.0f;  // c(20.6 Hz), high-pass ahead of the volume
    float dry = 0.0f;     // c(8 Hz), the dry path's high-pass and the level follower
    float level = 0.0f;   // level follower
  };

  void setParamVolume(float v) noexcept;
  void setParamDrive(float v) noexcept;
  void setParamBright(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamTone(float v) noexcept;
  void setParamClean(float v) noexcept;

  float displayDriveLamp() const noexcept;
  int32_t timeInfoNeeds() const override { return 0; }
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  void advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

  const ParameterRamp<4>& ramp() const noexcept { return ramp_; }
  const Coefficients& coefficients() const noexcept { return coefficients_; }
  float brightNote() const noexcept { return brightNote_; }
  const float* tableData() const noexcept { return clipper_.table; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateDrive() noexcept;
  void applyCoefficients() noexcept;

  float k_ = 0.0f;
  float volume_ = 0.5f, drive_ = 0.5f, brightNote_ = 150.0f, bass_ = 0.5f, tone_ = 0.5f, clean_ = 0.5f;
  ParameterRamp<4> ramp_;
  Coefficients coefficients_;
  PedalClipper clipper_;
  // Signal state: high-pass states d0..d3, held values E0 and E2, the
  // clean path's delay register, the low-passes.
  float d_[4] = {};
  float e0_ = 0.0f, e2_ = 0.0f;
  float rotation_[4] = {};
  float level_ = 0.0f, toneOut_ = 0.0f, brightOut_ = 0.0f;
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
