#pragma once

// MulhollandDrive: the feedback drive of the rack ("Rurodaderi Zidaz",
// type 111000), stereo, processed in place on a channel pair.
//
// Per channel a state-variable filter (about 330 Hz) splits the input plus
// the delayed feedback into a band and a low path. Both are multiplied by
// the drive gain G (40 .. 12535), high-passed twice (the band path at
// 370 Hz, the low path at 25 Hz), tilted by a low shelf, soft-clipped
// (K z / (|z| + K)) at four times the rate, tilted back, low-passed by two
// biquads (the band path at 8150 and 10863.9 Hz, the low path at J and
// 1.333 J) and blended by m. The blend goes through a short stereo delay
// whose output is the feedback; the input's envelope shortens the delay.
// A gate (hold 40 ms, attack 40 ms, release 60 ms, opening above 0.01)
// can fade the wet part out in silence; the result is crossfaded with the
// dry input: (1 - mu^2) dry + mu (2 - mu) O wet, mu the mix (times the
// gate gain with Gate on).
//
// Coefficients follow the parameters through two groups of four linear
// control ramps (group 1: drive gain G, output gain O, corner J, blend m;
// group 2: mix V, feedback gain F, delay, spare), each 50 ms long, stepped
// every P frames (P = round(rate / 9800), ties to even), when the delay
// and the biquads are recomputed too.
//
// The delay line is a fixed block of 8,192 stereo frames inside the model
// (enough for the longest delay, 31.0 ms, at 176.4 kHz): the model owns no
// memory, allocates nothing after construction and is copied as an image.
// The read position is clamped to the line.
//
// Setters take knob values 0..1 (clamped; NaN ignored); the switches take
// bools. Threads and copies as the other pedals (scorcher.h).

#include <cstdint>

#include "dsp/base/effect_base.h"

namespace VL::DSP {

class alignas(64) MulhollandDrive : public EffectBase {
 public:
  using CopiedAsImage = MulhollandDrive;
  static constexpr int32_t kDelayFrames = 8192;
  static constexpr float kGateTime = 0.06f;

  // A group of four control ramps; lane l moves from base to base + span
  // as progress goes from 0 to 1.
  struct RampGroup {
    float current[4];
    float base[4];
    float span[4];
    float progress[4];
    // Restarts lane l toward `target` from the value it has reached.
    void restart(int l, float target) noexcept;
    void advance(float increment) noexcept;
  };
  // What the prepare step and the drive filter compute from the rate and
  // the parameters.
  struct Coefficients {
    float svfG = 0.0f, svfK = 2.0f;                        // the state-variable split
    float highPass[4] = {};                                // 1/(t1+1), 1/(t2+1), t1-1, t2-1
    float phi[4] = {};                                     // 1/(u+1), 1/(r+1), u-1, r-1
    float psi[4] = {};                                     // u, r, e^2-1, h^2-1
    float knees[4] = {};                                   // e, e, h, h
    float a1[4] = {}, a2[4] = {}, b1[4] = {}, b0[4] = {};  // the biquads
    float gateAttack = 0.0f, gateRelease = 0.0f;
    int32_t holdLength = 1;
    float rampIncrement = 0.0f;    // progress per control step
    float maximumDelay = 0.0f;     // frames
    int32_t controlPeriod = 1;     // frames
    float envelopeRelease = 0.0f;  // X
  };
  enum Group1 : int { kDriveGain = 0, kOutputGain = 1, kCorner = 2, kBlend = 3 };
  enum Group2 : int { kMix = 0, kFeedbackGain = 1, kDelay = 2 };

  void setParamDrive(float v) noexcept;
  void setParamFeedback(float v) noexcept;
  void setParamFB(bool positive) noexcept;
  void setParamTone(float v) noexcept;
  void setParamDW(float v) noexcept;
  void setParamGate(bool on) noexcept;
  // The output gain from the drive shape, the drive level and the feedback.
  void updateDrive() noexcept;
  // The shelf pair, the clip knees, the blend and the corner from x (0..1).
  void updateDriveFilter(float x) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The per-block step: a fade-out ends once the mix ramp has landed.
  void advanceBypassFade() noexcept;

  const RampGroup& group1() const noexcept { return group1_; }
  const RampGroup& group2() const noexcept { return group2_; }
  const Coefficients& coefficients() const noexcept { return k_; }
  // The read delay in frames the last control step chose.
  float readDelay() const noexcept { return float(signal_.delayFrames) + signal_.delayFraction; }
  float toneDelay() const noexcept { return toneDelay_; }
  float gateGain() const noexcept { return signal_.gateGain; }
  float driveLevel() const noexcept { return driveLevel_; }
  float driveShape() const noexcept { return driveShape_; }
  float feedbackAmount() const noexcept { return feedbackAmount_; }
  float gateSwitch() const noexcept { return gateSwitch_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void applyDrive() noexcept;
  void biquadCoefficients() noexcept;

  // Parameters and derived values.
  float drive_ = 0.0f, feedback_ = 0.0f, tone_ = 0.0f, mix_ = 0.0f;
  bool feedbackPositive_ = false;
  float rate_ = 44100.0f, samplePeriod_ = 1.0f, angular_ = 1.0f;
  float driveLevel_ = 0.0f, driveFilterInput_ = 0.5f, gateSwitch_ = 0.0f, driveShape_ = 0.0f;
  float feedbackAmount_ = 0.0f, toneDelay_ = 0.00001f;
  float envelopeDepth_ = -0.0019775392f, envelopeOffset_ = 0.0019775392f;
  // Coefficients.
  Coefficients k_{};
  RampGroup group1_{}, group2_{};
  // Signal state, cleared by a reset (the delay line's contents stay: the
  // `filled` flag hides them until the line has wrapped again).
  struct Signal {
    float feedback[2];  // the delayed pair the next frame feeds back
    float band[2], low[2];
    float hp1[4], hp2[4];
    float shelfIn[4], shelfOut[4];
    float ring[4][4], q1[4][4], q2[4][4], q3[4][4], q4[4][4];
    float biquadX[2][2][4], biquadY[2][2][4];  // [stage][1 or 2 back][lane]
    int32_t ringIndex;
    int32_t writePosition;
    bool filled;
    int32_t delayFrames;
    float delayFraction;
    float gateGain;
    int32_t holdCounter;
    int32_t controlCounter;
    float envelope;
  };
  Signal signal_{};
  alignas(64) float line_[2 * kDelayFrames] = {};
};

}  // namespace VL::DSP
