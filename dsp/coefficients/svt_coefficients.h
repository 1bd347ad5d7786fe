#pragma once

// The coefficient laws of the bass head model (OraSVT, "Bass Vuz"): what
// its setters turn a knob (0..1) into, the fixed one-pole corners of its
// oversampled amplifier section, the frequency terms of its host-rate
// equaliser bands and the level into its last stage. Levels and corners go
// through the program-wide exponential table (exp2Lookup: index
// 1200 + 9.965784 dB for a gain, 1381.8816 + 5 n for MIDI note n).
//
// Pure functions of their arguments: no state, nothing allocated, locked
// or thrown, so setters may call them on the audio thread.

#include <cstdint>

#include "dsp/kernels/svt_kernel.h"

namespace VL::DSP {

inline constexpr int kSVTOversampling = 4;
inline constexpr int kSVTGraphicBands = 9;

// The input stage's gain (oversampled ramp lane 2, a constant).
inline constexpr float kSVTInputGain = 1.08045006f;
// The output trim: 10^(-9/20) x 3.2.
inline constexpr float kSVTOutputTrim = 1.1354029f;
// The mix of the second stage's band above 370 Hz into its own output (a
// mid scoop).
inline constexpr float kSVTMidScoop = -0.44668f;
// Bright: the gain cut and the boost of the input stage's treble.
inline constexpr float kSVTBrightCut = 0.7943f;
// Ultra Hi's boost of the band above 3.3 kHz; Ultra Lo's boost and the
// drive factor it sets (off: -1.13501).
inline constexpr float kSVTUltraHiBoost = 1.54881f;
inline constexpr float kSVTUltraLoBoost = 2.1134889f;
inline constexpr float kSVTUltraLoFactorOn = -1.2589f;
inline constexpr float kSVTUltraLoFactorOff = -1.13501f;

// A band's gain (linear) and damping term (2^(b/24) - 2^(-b/24)) / sqrt(gain)
// for a bandwidth of b semitones: the peaking band's 1/Q over sqrt(gain).
struct SVTPeak {
  float gain = 1.0f;
  float damping = 0.0f;
};
SVTPeak svtPeak(float db, float bandwidthSemitones) noexcept;

// "Bass" and "Treble": the shelf gains, -15..+15 dB and -19..+19 dB.
float svtBassGain(float v) noexcept;
float svtTrebleGain(float v) noexcept;

// "Mid": y = 2 v - 1, 13.35 y - 2.65 y^2 dB (-16 at 0, 0 at 0.5, +10.7 at
// 1) over 30 - (|y| - 1) x 26.26506 semitones (56.27 at the middle, 30 at
// either end).
struct SVTMid {
  float db = 0.0f;
  float bandwidth = 0.0f;
  SVTPeak peak;
};
SVTMid svtMid(float v) noexcept;

// "Mid Freq": the mid band's frequency, note 55.35 + 48 v (200 Hz to
// 3.2 kHz), and its frequency term pi f / rate at the host rate (0 for a
// rate that is not positive).
float svtMidFrequency(float v) noexcept;
float svtBandTerm(float hz, float hostRate) noexcept;

// A graphic band's knob through its S-curve a (-1 at 0, 0 at 0.5, 1 at 1):
// a x the band's largest cut or boost, over a bandwidth that is widest at
// the middle. `band` 0..8 (40 Hz .. 10 kHz); outside: 0 dB, 0 semitones.
struct SVTGraphicBand {
  float db = 0.0f;
  float bandwidth = 0.0f;
};
SVTGraphicBand svtGraphicBand(int band, float v) noexcept;
// The band's centre note (28, 42, 53, 63, 71, 84, 97, 109, 127) and its
// frequency from the table.
float svtGraphicNote(int band) noexcept;
float svtGraphicFrequency(int band) noexcept;

// "EQ Volume": -10..+8 dB.
float svtGraphicVolume(float v) noexcept;
// "Gain" before Bright's cut: 0 at 0, 0.5623 at 1.
float svtGainLinear(float v) noexcept;
// "Master": 0 at 0, 0.302 at 1.
float svtVolume(float v) noexcept;

// "Drive": the third stage's gain (-19.5..-17 dB, before the Ultra Lo
// factor), the drive shaping boost (-3.1..+15.35 dB), the level term into
// the last stage and the third stage's plate corner (note 135 - 26 v) as
// a one-pole coefficient at `omegaScale`.
struct SVTDrive {
  float gain = 0.0f;
  float shaping = 0.0f;
  float level = 0.0f;
  float plateCorner = 0.0f;
};
SVTDrive svtDrive(float v, float omegaScale) noexcept;

// The level into the last stage: trim x volume x drive level x (+14 dB, or
// 0 dB under "AQ4 Mode") x (the graphic volume while the graphic
// equaliser is on).
float svtOutputLevel(float volume, float driveLevel, bool aq4Mode, bool graphicOn, float graphicVolume) noexcept;

// The fixed one-pole corners at the oversampled rate (omegaScale =
// 6.283 / (4 x rate)), per role:
//   coupling of the second, third and input stages   note -20 (2.575 Hz)
//   coupling of the third stage into the level, the output high-pass
//                                                     note -9 (4.861 Hz)
//   plate low-pass of the input stage                 note 123 (9956.1 Hz)
//   plate low-pass of the second stage                note 120 (8372.1 Hz)
//   cathode low-pass of the input and third stages    note -30 (1.445 Hz)
//   cathode low-pass of the second stage (Bright's bypass)
//                                                     note 72 (523.3 Hz)
//   mid scoop split                                   note 66 (370.0 Hz)
//   mid scoop coupling                                note -18 (2.891 Hz)
//   drive shaping split                               note 60 (261.6 Hz)
//   Ultra Lo low-pass / its boost's coupling          notes 58, 0 (233.1, 8.176 Hz)
//   Ultra Hi split                                    note 104 (3322.4 Hz)
//   Bright split                                      note 97 (2217.5 Hz)
struct SVTFixedCoefficients {
  float coupling[4] = {};  // second, third, input stage, the level's coupling
  float inputPlate = 0.0f;
  float secondPlate = 0.0f;
  float cathode[3] = {};  // second, third, input stage
  SVTVoicingPoles voicing;
};
SVTFixedCoefficients svtFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
