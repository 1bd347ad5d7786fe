#pragma once

// Coefficients of the "Sparkle Reverb" model (OraFender): pure functions
// from knob values (0..1) and the model's internal rate (four times the
// host rate) to the ramp targets its setters write and the one-pole
// coefficients its kernel reads. The exponential forms read the
// program-wide exp2 table (index 1381.8816 + 5 n for note n; 1200 +
// 9.965784 dB for a gain), so nothing here allocates, locks or throws.

namespace VL::DSP {

inline constexpr int kFenderOversampling = 4;
// Output constant G: -66 dB, applied after the speaker-load bank.
inline constexpr float kFenderOutputGain = 0.000501187f;
// The negative-feedback gain (ramp lane 4, held).
inline constexpr float kFenderFeedbackGain = -0.0098f;
// The feedback sense's low-pass: the corner the fixed coefficient
// 1975.5 x 6.283 / 22050 (0.5629) has at a rack rate of 88.2 kHz (an
// internal rate of 352.8 kHz), held in hertz at every rate.
inline constexpr float kFenderFeedbackSenseHz = 0.5629f * 352800.0f / 6.283f;
// Light-cell depth per unit of "Vibrato Intensity".
inline constexpr float kFenderVibratoDepth = 0.88f;

// "Volume" v: ramp lane 7, (gain of 20 (v - 1) dB - 0.1) x 1.1111112 (0 at
// 0, 1 at 1); the bright path's corner (a quartic in v, as a note-index
// form) and its shape (17.67 at 0, 0 at 1).
struct FenderVolume {
  float gain = 0.0f;
  float pole = 0.0f;
  float shape = 0.0f;
};
FenderVolume fenderVolume(float volume, float omegaScale) noexcept;
// "Bright": ramp lane 2 = shape x (0.5 on, 0 off).
float fenderBrightGain(float shape, bool bright) noexcept;
// "Treble" t: (gain of 12 (t - 1) dB - 0.233) x 0.7009 (0.5376 at 1).
float fenderTrebleGain(float treble) noexcept;
// "Mid" m: (gain of 35 (m - 1) dB - gain of -35 dB) x 0.0989.
float fenderMidGain(float mid) noexcept;
// "Bass" b: c = (gain of 22 (b - 1) dB - 0.0794) x 1.0863; ramp lane 5 =
// 0.5623 c; the bass band's corner 73.42 Hz / (c + 0.0001) (clamped to 1).
struct FenderBass {
  float gain = 0.0f;
  float pole = 0.0f;
};
FenderBass fenderBass(float bass, float omegaScale) noexcept;

// "Bias" v: 1.5 - v. ("Variac", "Sag", "Response" and "Power" take the
// heads' forms: plexi_coefficients.h.)
float fenderBiasScale(float bias) noexcept;
// The power stage's bias offset in table positions:
// (supply x -0.099 x bias scale - 9.7) x input scale.
float fenderPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept;

// The supply: reservoir charge per sample and load per unit of drawn
// current (negative), and the ladder's coefficients [choke (note r - 1),
// N2 (note r - 2), N3 (note r - 29), 0] for a response of r semitones.
struct FenderSag {
  float charge = 0.0f;
  float load = 0.0f;
};
FenderSag fenderSag(float responseSemitones, float sagDb, float period) noexcept;
struct FenderResponsePoles {
  float pole[4] = {};
};
FenderResponsePoles fenderResponsePoles(float responseSemitones, float omegaScale) noexcept;

// "Vibrato Speed" v: the rate, Hz of note 20 v - 13 (3.858 Hz to 12.25 Hz).
float fenderVibratoHz(float speed) noexcept;
// The second stage's coupling corner: 196 Hz (note 55) with "Vibrato" on,
// 2.575 Hz (note -20) off.
float fenderVibratoPole(bool on, float omegaScale) noexcept;

// "Reverb Time" v: the reverberation time's text value in seconds, 0.1 s
// at 0, 3.16 s at 0.5, 100 s at 1 (the spring's decay of 40 + 60 v).
float fenderReverbSeconds(float time) noexcept;

// The one-pole coefficients that depend on the internal rate only.
struct FenderFixedCoefficients {
  float coupling[4] = {};      // stage inputs 1a, 1b, inverter A, B: notes -20, 14, 35, 37
  float plate[4] = {};         // plate low-passes: notes 133, 136, 126, 128
  float cathode[4] = {};       // triodes' cathode bypass (note -9); the inverter: 1
  float powerCoupling = 0.0f;  // note 14
  float midSplit = 0.0f;       // note 37
  float feedbackHigh = 0.0f;   // note 14
  float feedbackBand = 0.0f;   // note 117
  float trebleSplit = 0.0f;    // note 91
  float volumeLow = 0.0f;      // note 124
  float cellOff = 0.0f;        // light cell, pulse off: note 4 (10.30 Hz)
  float cellOn = 0.0f;         // pulse on: note 22 (29.14 Hz)
  float feedbackSense = 0.0f;  // kFenderFeedbackSenseHz
};
FenderFixedCoefficients fenderFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
