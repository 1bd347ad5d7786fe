#pragma once

// Coefficients of the two-channel head (OraHiWatt, the rack's "Rovo
// Doror"): pure functions from knob values (0..1), the stored settings and
// the model's internal rate (four times the host rate) to the values its
// setters write into the 28 ramp lanes and the fields its kernel reads. No
// state; the exponential mappings read the program-wide exp2 table, so
// nothing here allocates, locks or throws and every function serves a
// setter on the audio thread.
//
// Frequencies are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n
// for note n), gains its decibel forms (1200 + 9.965784 dB); a one-pole
// coefficient is min(1, hz x omegaScale).

namespace VL::DSP {

inline constexpr int kHiWattOversampling = 4;
// The output constants (-29.74 dB and -43.40 dB): their product sits in the
// speaker-load bank; the second also scales the feedback gains.
inline constexpr float kHiWattOutputGainA = 0.0325904f;
inline constexpr float kHiWattOutputGainB = 0.00676083f;
// The power valves' fixed plate supply and its half's reciprocal.
inline constexpr float kHiWattPlateSupply = 1076.0f;
inline constexpr float kHiWattHalfPlateReciprocal = 1.0f / 538.0f;
// The corner of bank 4's second lane: held at 2959.98 Hz (twice note 90) at
// every rate, where it sits at an 88.2 kHz host rate.
inline constexpr float kHiWattBank4Corner = 1479.99f * 2.0f;

// "Normal" and "Brilliant" v: the channel volumes (lanes 0 and 1).
float hiWattNormalVolume(float v) noexcept;
float hiWattBrilliantVolume(float v) noexcept;

// The tone stack from Bass g, Mid m, Treble w and Master at omegaScale.
struct HiWattToneStack {
  float treblePath = 0.0f;      // lane 2
  float lowPath = 0.0f;         // lane 3
  float trebleHighPath = 0.0f;  // lane 4
  float differencePath = 0.0f;  // lane 5
  float secondLowGain = 0.0f;   // lane 6
  float mix[3] = {};            // lanes 8, 9, 10
  float pole[2] = {};           // lanes 17, 18
  float frequency[3] = {};      // lanes 20, 21, 22
  float damping[3] = {};        // lanes 24, 25, 26
  float cornerNote = 0.0f;      // the note of lane 17
};
HiWattToneStack hiWattToneStack(float bass, float mid, float treble, float master, float omegaScale) noexcept;

// "Presence" a: lanes 7 (boost), 12, 13 (the feedback gains), 16, 19, 23
// (the presence poles).
struct HiWattPresence {
  float boost = 0.0f;
  float blendA = 0.0f;
  float blendB = 0.0f;
  float poleLow = 0.0f;
  float poleMid = 0.0f;
  float poleHigh = 0.0f;
};
HiWattPresence hiWattPresence(float presence, float omegaScale) noexcept;

// Lanes 14 and 15: max(5 Presence - 4, 0.2) x 0.220472 x Master.
float hiWattMasterPresence(float presence, float master) noexcept;

// "Bias" v: 2 - 2 v. "VAC" v: max(5, (v - 0.5) x 978 + 489) volts.
float hiWattBiasScale(float bias) noexcept;
float hiWattSupplyVoltage(float variac) noexcept;
// The power valves' bias: (supply x -0.08793456 x bias scale - 56) x the
// power table's input scale.
float hiWattPowerBias(float supplyVoltage, float biasScale, float stageInputScale) noexcept;

// "Response" r semitones: the supply nodes' coefficients at notes r + 28,
// r - 30, r - 62 and r - 48.
struct HiWattResponse {
  float pole[4] = {};
};
HiWattResponse hiWattResponse(float responseSemitones, float omegaScale) noexcept;

// The reservoir's charge coefficient per sample and its load coefficient
// per unit of drawn current (negative).
struct HiWattSag {
  float charge = 0.0f;
  float load = 0.0f;
};
HiWattSag hiWattSag(float responseSemitones, float sagDb, float period) noexcept;

// The one-pole banks that depend on the internal rate only.
struct HiWattFixedCoefficients {
  float pair1[2] = {};
  float bank1[4] = {};
  float bank2[4] = {};
  float bank3[4] = {};
  float pair2[2] = {};
  float bank4[4] = {};  // lane 0 unused, lane 1 the held corner, lanes 2, 3 note 115
  float bank5[4] = {};
  float bank6[4] = {};
  float bank7[4] = {};
};
HiWattFixedCoefficients hiWattFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
