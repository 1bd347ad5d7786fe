#pragma once

// Coefficients of the four-mode high-gain head model (OraRectifier, the
// rack's "Devavivaz"): pure functions from knob values (0..1), the Mode
// and the model's internal rate (four times the host rate) to the values
// its setters write into the ramp lanes and its kernel reads. No state;
// the exponential mappings read the program-wide exp2 table, so nothing
// here allocates, locks or throws and every function serves a setter on
// the audio thread.
//
// Frequencies are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n
// for note n); gains its decibel forms (1200 + 9.965784 dB). A one-pole
// coefficient is min(1, hz x omegaScale) with omegaScale = 6.283 / internal
// rate.

#include <cstdint>

namespace VL::DSP {

inline constexpr int kRectifierOversampling = 4;
// The output level's base: -9 dB x 0.004.
inline constexpr float kRectifierLevelBase = 0.3548134f * 0.004f;
// The corner of the feedback sense's low-pass: the corner its fixed
// coefficient 6.283 x 1108.73 / 22500 (0.3096) has at a rack rate of
// 88.2 kHz (an internal rate of 352.8 kHz), held in hertz at every rate.
inline constexpr float kRectifierFeedbackSenseHz = 1108.73f * 15.68f;
// The first stage's supply as a share of the nominal supply.
inline constexpr float kRectifierFirstStageShare = 0.7643f;

// A one-pole coefficient of note `note`.
float rectifierNotePole(float note, float omegaScale) noexcept;

// "Gain" v: the drive gain exp2(635.93665 + 545.1284 x 1.37 v) and the
// bright term 5 (1 - min(1, 1.37 v)).
struct RectifierGain {
  float level = 0.0f;
  float drive = 0.0f;
};
RectifierGain rectifierGain(float gain) noexcept;
// "Master" v: the level of 34 (v - 1) dB less its value at 0 (exactly 0 at
// 0).
float rectifierMasterGain(float master) noexcept;
// "Mid" v: 0.32 (1 - (v - 1)^2).
float rectifierMidFactor(float mid) noexcept;
// "Treble" v: ramp lane 3, x 0.53 (x + 0.5), and the treble factor
// 1 - 0.45 x, x = 1.2 v.
struct RectifierTreble {
  float lane3 = 0.0f;
  float factor = 0.0f;
};
RectifierTreble rectifierTreble(float treble) noexcept;
// "Presence" p: the tone output's split a = 0.55 (1 - p)^2 and 1 / (1 - a).
struct RectifierPresence {
  float mix = 0.0f;
  float norm = 0.0f;
  float high = 0.0f;  // p^3, the share of the 370 Hz low-passed feedback
  float low = 0.0f;   // 1 - p^3, the full-band share
};
RectifierPresence rectifierPresence(float presence) noexcept;

// The Mode: control value 0, 1, 2, 3 (values outside clamp to 0..3) gives
// the internal mode 3, 1, 2, 0 and its voicing.
struct RectifierMode {
  int32_t internal = 0;
  float cathode = 0.0f;   // one-pole of W lanes 0, 1 and 3 (1: bypassed)
  float cornerH3 = 0.0f;  // note 106 (internal 3) or 112
  float cornerH2 = 0.0f;  // note 63 (internal 3, 1) or 119
  float level = 0.0f;     // B, 10^(-9.8 / 20) or 10^(-19.8 / 20)
  float feedback = 0.0f;  // kf
  float output = 0.0f;    // the output level, kRectifierLevelBase x k
};
int32_t rectifierModeControl(int32_t control) noexcept;
RectifierMode rectifierMode(int32_t control, float omegaScale) noexcept;

// The ramp lanes 0, 1, 2, 4, 5, 6, 7 from the stored factors.
struct RectifierToneLanes {
  float lane[8] = {};
};
RectifierToneLanes rectifierToneStack(const RectifierGain& gain, float masterGain, float midFactor, float trebleFactor,
                                      const RectifierPresence& presence, const RectifierMode& mode) noexcept;

// "VAC" v: max(20, (v - 0.5) 808 + 404) volts. The power stage's bias in
// table positions: (supply x -0.1089 x (2 - 2 bias) - 9.7) x input scale.
float rectifierSupplyVolts(float variac) noexcept;
float rectifierPowerBias(float supplyVolts, float bias, float inputScale) noexcept;
// "Sag" v: the reservoir's charge coefficient per internal sample.
float rectifierCharge(float sag, float period) noexcept;
// "Response" v: the load coefficient per unit of drawn current (negative)
// and the supply chain's coefficients r0, r1, r2 (notes 48 v - 25,
// 48 v - 48, 48 v - 71; lane 3 is 0).
struct RectifierResponse {
  float load = 0.0f;
  float pole[4] = {};
};
RectifierResponse rectifierResponse(float response, float rate, float omegaScale) noexcept;

// The one-pole coefficients that depend on the internal rate only.
struct RectifierFixedCoefficients {
  float coupling[4] = {};     // W lanes: notes 0, 9, -7, 19
  float plate[4] = {};        // W lanes: notes 95, 117, 84, 120
  float toneHigh0 = 0.0f;     // h0, note 9
  float toneLow[4] = {};      // e0, w1, w2, w3: notes 102, 30, 88, 106
  float feedbackHigh = 0.0f;  // note 24
  float presenceLow = 0.0f;   // note 66
  float feedbackSense = 0.0f;
  float inverterCoupling[2] = {};  // notes 0, -28
  float inverterPlate = 0.0f;      // note 124
  float inverterOutput = 0.0f;     // note 16
  float dcHigh = 0.0f;             // note -40
};
RectifierFixedCoefficients rectifierFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
