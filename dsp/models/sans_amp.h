#pragma once

// SansAmp: the amp-simulator pedal of the rack ("TransAmp", type 45000).
// One instance processes the mono mix of a channel pair and writes the
// result to both channels; the component runs two as a stereo pair
// (EffectBaseStereo<SansAmp>).
//
// Signal path per frame (host rate unless noted):
//   - the doubled input feeds three voicing paths: high-passed (section 0,
//     277.2 Hz), that again high-passed on the Amp note (ampCoefA), and
//     low-passed on the Amp note (section 2, ampCoefB); their sum, weighted
//     by lanes 0, 4 and 6 (Amp and Drive), drives the clipper;
//   - the clipper runs at eight times the rate: a high-pass, the fed-back
//     excess added, a hard clamp between clipLow and clipHigh, a two-pole
//     low-pass, a high-pass, the excess again, a second clamp and a second
//     two-pole low-pass (the last pole is the cabinet's top); 32-tap
//     decimation back to the host rate, one frame late;
//   - the clipped signal is high-passed (section 1, 92.5 Hz), given the
//     output level and the treble shelf (lanes 1 and 5) and the bass shelf
//     (lane 2);
//   - with "Cab & Mic" on, the speaker: a low boost around the speaker
//     note (cabCoefA, mixed by 2.7 and -2.25), a resonant low-pass at
//     4699 Hz (damping 0.61) and the microphone's tilt, a high-passed part
//     (micCoefB, lane 7) and a low-passed part (micCoefA, lane 3);
//   - lane 8 crossfades the dry input and the result.
//
// Ramp lanes: 0, 4, 6 the three clipper feeds; 1 output level; 2 bass
// shelf gain - 1; 3 and 7 the microphone levels; 5 treble shelf (lane 1 x
// (treble gain - 1)); 8 bypass gain; 9-11 unused.
//
// The lamp reads the first clipper's output: clamp(2 L / clipHigh^2 -
// 0.25, 0, 1), L the mean square of the signal between the two clippers
// (lit from an RMS of 0.35 clipHigh, full from 0.79 clipHigh).
//
// Setters take knob values 0..1 (clamped; NaN ignored); the switches take
// bools. Threads and copies as the other pedals (scorcher.h);
// displayDriveLamp from any thread.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/models/shared/ramped_pedal.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/amp_frame.h"

namespace VL::DSP {

class alignas(64) SansAmp : public RampedPedal<SansAmp, 12> {
 public:
  using CopiedAsImage = SansAmp;
  enum Lane : int {
    kFeedLane = 0,
    kOutputLane = 1,
    kBassLane = 2,
    kMicLowLane = 3,
    kHighFeedLane = 4,
    kTrebleLane = 5,
    kBandFeedLane = 6,
    kMicHighLane = 7,
    kBypassLane = 8
  };
  // The speaker's low-boost mix gains.
  static constexpr float kSpeakerMix0 = 2.7f, kSpeakerMix1 = -2.25f;
  static constexpr float kCabinetDamping = 0.61f;

  // Host-rate coefficients.
  struct Coefficients {
    float input = 0.0f;     // section 0: c1(277.2 Hz)
    float output = 0.0f;    // section 1: c1(92.50 Hz)
    float ampA = 0.0f;      // note 79 - 6 ampLow - 28 ampHigh: the bright path's high-pass
    float ampB = 0.0f;      // note 77 + 34 ampLow: section 2, the low path
    float treble = 0.0f;    // the treble shelf's high-pass
    float bass = 0.0f;      // the bass shelf's low-pass
    float follower = 0.0f;  // c1(8.176 Hz), the lamp
    float cabA = 0.0f;      // speaker: note 47 with Cab on, note 24 off
    float speaker = 0.0f;   // c1(2960 Hz), the speaker boost's second pole
    float cabinet = 0.0f;   // section 3: c1(4699 Hz)
    float micA = 0.0f;      // the microphone's low-pass
    float micB = 0.0f;      // the microphone's high-pass
  };
  // Coefficients of the eight-times clipper.
  struct ClipperCoefficients {
    float inputHighPass = 0.0f;  // cleanCoefA: note -4 Clean on, 29 off
    float stageHighPass = 0.0f;  // cleanCoefB: note 0 on, 38 off
    float lowPass0 = 0.0f;       // ampCoefC: note 73 - 11 ampHigh
    float lowPass1 = 0.0f;       // ampCoefD: note 73 - 9 ampHigh
    float excess0 = 0.0f;        // cleanCoefC: note 94 on, 92 off
    float excess1 = 0.0f;        // c8(14917 Hz)
    float pole0 = 0.0f;          // c8(2217 Hz)
    float top = 0.0f;            // cabCoefB: note 102 with Cab on, 130 off
    float clipHigh = 0.015785085f, clipLow = -0.012806767f;
  };

  void setParamAmp(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamCabOn(bool on) noexcept;
  void setParamCleanOn(bool on) noexcept;
  void setParamDrive(float v) noexcept;
  void setParamHot(float v) noexcept;
  void setParamMicPos(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamVolume(float v) noexcept;
  // Lanes 0, 1, 4, 5 and 6 from the stored values.
  void updateVoicing() noexcept;
  // Lanes 3 and 7 and the microphone's coefficients from Hot and Mic Pos.
  void updateMicFilter() noexcept;

  float displayDriveLamp() const noexcept;
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  const Coefficients& coefficients() const noexcept { return coefficients_; }
  const ClipperCoefficients& clipperCoefficients() const noexcept { return clipper_; }
  float ampLow() const noexcept { return ampLow_; }
  float ampHigh() const noexcept { return ampHigh_; }
  float cleanLevel() const noexcept { return cleanLevel_; }
  bool cabOn() const noexcept { return cabOn_; }
  // The cabinet's five histories (its input, its section's band and low
  // states, the microphone's two filter states).
  void cabinetHistories(float (&out)[5]) const noexcept;

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;

 private:
  struct State {
    float a[4];         // section inputs A0..A3
    float band[4];      // section band states
    float low3;         // section 3's low state
    float c[4];         // one-pole states C0..C3
    float d[4];         // one-pole states D0..D3
    float o;            // the last amplifier output
    float history[4];   // clipper input, newest first
    float e[4];         // clipper lanes E0..E3
    float f[4];         // clipper high- and low-pass states F0..F3
    float g[4];         // clipper low-pass states G0..G3
    float outputs[32];  // clipper outputs, newest first
  };

  void snap() noexcept;
  void setCabinetCoefficients() noexcept;
  void setCleanCoefficients() noexcept;

  float rate8_ = 1.0f, k1_ = 1.0f, k8_ = 1.0f;
  float amp_ = 0.0f, bass_ = 0.0f, treble_ = 0.0f, micPos_ = 0.0f, hot_ = 0.0f;
  float ampLow_ = 0.0f, ampHigh_ = 0.0f, drive_ = 0.0f, volumeLevel_ = 0.0f;
  float trebleMinus1_ = 0.0f, cleanScale_ = 167.88f, cleanLevel_ = 554.004f;
  bool cleanOn_ = false, cabOn_ = true;
  Coefficients coefficients_;
  ClipperCoefficients clipper_;
  alignas(16) float interpolation_[kEightTimesTaps] = {};
  alignas(16) float decimation_[kEightTimesTaps] = {};
  State state_{};
  RelaxedAtomic<float> lampLevel_{0.0f};
};

}  // namespace VL::DSP
