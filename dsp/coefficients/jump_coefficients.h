#pragma once

// Coefficients of the modified lead head (OraJCMmk2, the rack's "Jump"):
// pure functions from knob values (0..1), the stored settings and the
// model's internal rate (four times the host rate) to the values its
// setters write into the ramp lanes and its kernel reads. No state; the
// exponential mappings read the program-wide exp2 table, so nothing here
// allocates, locks or throws and every function serves a setter on the
// audio thread. The float expressions keep the order of operations the
// reference values were taken with.
//
// Frequencies are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n
// for note n), gains its decibel forms (1200 + 9.965784 dB); a one-pole
// coefficient is min(1, hz x omegaScale).

#include <cstdint>

#include "dsp/coefficients/high_gain_coefficients.h"
#include "dsp/kernels/jump_kernel.h"

namespace VL::DSP {

inline constexpr int kJumpOversampling = 4;
// The output constant, -30.36 dB x -30 dB: it sits in the speaker-load
// bank (the output lane only carries "Gain Mode"'s level).
inline constexpr float kJumpOutputConstant = 0.0303431f * 0.0316228f;
// The weights of the boost paths with "Gain Mode" on share -0.5 dB; the
// plain path's weight with it off.
inline constexpr float kJumpBoostPathWeight = 0.94406086f;
inline constexpr float kJumpCleanLevel = 1.0f;
// The constant ramp lanes 3 and 7: the feedback sum's weights of stage 2's
// low-pass (-14.69 dB) and of its plate (-7 dB).
inline constexpr float kJumpFeedbackLowWeight = 0.18427375f;
inline constexpr float kJumpFeedbackPlateWeight = 0.44668359f;
// "Master" is stored at most at this value.
inline constexpr float kJumpMasterLimit = 0.95f;

// The tone stack from Bass a, Mid b, Treble t and the stored Master M at
// omegaScale: ramp lanes 0, 1, 4, 5 (the tone mix's weights, scaled by the
// master gain), 10, 11, 14, 15, 17 (one-pole and filter coefficients), 16
// (the tone shape) and 18 (the normaliser); `note` is the corner note n of
// lane 11.
struct JumpToneStack {
  float lowGainE = 0.0f;    // lane 0
  float highGainU = 0.0f;   // lane 1
  float lowGainF = 0.0f;    // lane 4
  float highGain = 0.0f;    // lane 5
  float poleC = 0.0f;       // lane 10
  float poleM = 0.0f;       // lane 11
  float poleD = 0.0f;       // lane 14
  float poleV = 0.0f;       // lane 15
  float shapeA = 0.0f;      // lane 16
  float poleW = 0.0f;       // lane 17
  float normaliser = 0.0f;  // lane 18
  float note = 0.0f;
};
JumpToneStack jumpToneStack(float bass, float mid, float treble, float master, float omegaScale) noexcept;

// The preamp blend, lanes 2, 6 (the boost paths) and 8 (the plain path).
struct JumpPreamp {
  float blendA = 0.0f;  // lane 2
  float blendB = 0.0f;  // lane 6
  float clean = 0.0f;   // lane 8
};
JumpPreamp jumpPreamp(float preVolume, bool hiGain) noexcept;

// "Preamp" v: the pot position the volume network is formed from (lane 19),
// piecewise linear from 0.001 to 0.96.
float jumpPreVolumeTaper(float preVolume) noexcept;
// "Gain Mode": the output level, 1 on, +4 dB off (lane 21).
float jumpGainModeLevel(bool on) noexcept;

// "Presence" p: lanes 12 (gain - 1), 13 (shape) and 9 (pole).
struct JumpPresence {
  float gain = 0.0f;
  float shape = 0.0f;
  float pole = 0.0f;
};
JumpPresence jumpPresence(float presence, float omegaScale) noexcept;

// "Bias" v: 2 - 2 v. "VAC" v: max(5, 826 v) volts.
float jumpBiasScale(float bias) noexcept;
float jumpSupplyVoltage(float variac) noexcept;
// The power valves' bias in table positions: (supply x -0.07263923 x bias
// scale - 37.8) x the lane scale x 1.1235955 (the lane scale is the
// table's x 0.89, so this is the table's own scale).
float jumpPowerBias(float supplyVoltage, float biasScale, float laneScale) noexcept;

// "Response" r semitones: the supply nodes' coefficients: Na at note r,
// Nb and Nc at note r - 56, Nd's 0 (Nd holds the boost stage's
// cathode-feedback scale and never moves).
struct JumpResponse {
  float pole[4] = {};
};
JumpResponse jumpResponse(float responseSemitones, float omegaScale) noexcept;

// The reservoir's charge coefficient per sample and its load coefficient
// per unit of drawn current (negative).
struct JumpSag {
  float charge = 0.0f;
  float load = 0.0f;
};
JumpSag jumpSag(float responseSemitones, float sagDb, float period) noexcept;

// The one-pole coefficients that depend on the internal rate only.
struct JumpFixedCoefficients {
  float plate[4] = {};           // group A: the boost cathode, its plate, stage 1, stage 2
  float powerPlate[4] = {};      // group B: both power valves, both splitter sides
  float boostLow = 0.0f;         // the boost path's low-pass into the volume mix
  float presenceHigh = 0.0f;     // the fixed high-pass of N2 lane 2
  float feedbackLow = 0.0f;      // stage 2's low-pass into the feedback sum
  float supplyFrequency = 0.0f;  // the supply filter
  float supplyDamping = 0.0f;
};
JumpFixedCoefficients jumpFixedCoefficients(float omegaScale) noexcept;

// The bilinear constant K = 2 x the internal rate.
inline double jumpBilinearK(float internalRate) noexcept { return 2.0 * double(internalRate); }

// The stage block N1 at K: the two boost paths and stage 2 formed here;
// lane 2 (stage 1 with the volume network) formed from the pot position v
// with `volume` (jumpVolumeNetwork) by the caller.
NetworkBank jumpStageBlock(double K) noexcept;
// The volume network's bilinear rows at K, as polynomials in v.
JumpVolumeNetwork jumpVolumeNetwork(double K) noexcept;
// The second network block N2 at K: the power valves' couplings (lanes 0,
// 1), the tone output's coupling (lane 2) and the returned output (lane 3:
// its state is the output, read back with -0.0242086 / 0.0316228).
NetworkBank jumpSecondBlock(double K) noexcept;

}  // namespace VL::DSP
