#pragma once

// Coefficients of the "Plex" amplifier model (OraPlexi): pure functions
// from knob values (0..1) and the internal rate (four times the host rate)
// to what its setters write into the ramp lanes and its kernel reads. No
// state; the exponential forms read the program-wide exp2 table, so
// nothing here allocates, locks or throws.
//
// Notes are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n for
// note n); a one-pole coefficient is min(1, hz x omegaScale).

namespace VL::DSP {

inline constexpr int kPlexiOversampling = 4;
// Output constant G: -9 dB x 0.0005 x 3.672823. Its place depends on
// "AQ4 Mode" (the speaker-load layout).
inline constexpr float kPlexiOutputGain = 0.3548134f * 0.0005f * 3.672823f;
inline constexpr float kPlexiPresenceWeight = 0.00389367f;
// The feedback sense's corner: the fixed coefficient 349.23 x 6.283 /
// 22050 at a rack rate of 88.2 kHz, held in hertz at every rate.
inline constexpr float kPlexiFeedbackSenseHz = 349.23f * 16.0f;

// The volume law of both volumes: (exp2 level at 298.9735 v + 901.0265,
// -30 dB to 0 dB) less the -30 dB gain, times 1.0326555 (0 at 0, 1 at 1).
float plexiVolumeGain(float volume) noexcept;
// "Bass" b: the bass shape (1.1957 - 0.3862 b) b + 0.19, the bass
// high-pass (note 30 - 30 b) and the pole that follows the shape (note
// (250 - 95.54479 ln shape) / 5).
struct PlexiBass {
  float shape = 0.0f;
  float pole = 0.0f;
  float shapePole = 0.0f;
};
PlexiBass plexiBass(float bass, float omegaScale) noexcept;
// "Mid" m: lane 1, m x 0.14255.
float plexiMidWeight(float mid) noexcept;
// Lane 5: (shape x 0.74131 - mid weight) x 0.5.
float plexiBassWeight(float shape, float midWeight) noexcept;
// "Treble" t: 0.5 x the gain of 33.2 (t - 1) - 3.9 dB.
float plexiTrebleWeight(float treble) noexcept;
// "Bias" v: 2 - 2 v. "VAC" v: max(1, (v - 0.5) 970 + 485) volts.
float plexiBiasScale(float bias) noexcept;
float plexiSupplyVoltage(float variac) noexcept;
// The power stage's bias in table units: (V x -0.0742 x scale - 14.6) x
// the table's input scale.
float plexiPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept;

// The supply reservoir's charge and load coefficients (load negative).
struct PlexiSag {
  float charge = 0.0f;
  float load = 0.0f;
};
PlexiSag plexiSag(float responseSemitones, float sagDb, float period) noexcept;
// Choke and ladder coefficients: notes r + 2, r - 68, r - 56, r - 56.
struct PlexiResponsePoles {
  float pole[4] = {};
};
PlexiResponsePoles plexiResponsePoles(float responseSemitones, float omegaScale) noexcept;

// The one-pole coefficients that depend on the internal rate only.
struct PlexiFixedCoefficients {
  float coupling[4] = {};      // lanes 0..3: notes -20, 0, 30, 30
  float plate[4] = {};         // notes 120, 130, 136, 136
  float cathode = 0.0f;        // lane 0: note -45
  float feedbackHigh = 0.0f;   // note -28
  float feedbackBand = 0.0f;   // note 66
  float trebleHigh = 0.0f;     // note 97
  float volumeLow = 0.0f;      // note 83 (low-pass c of V)
  float darkLow = 0.0f;        // note 102 (low-pass d of c)
  float volumeHigh = 0.0f;     // note 0 (V from the input plate)
  float powerCoupling = 0.0f;  // note 33
  float feedbackSense = 0.0f;  // kPlexiFeedbackSenseHz
};
PlexiFixedCoefficients plexiFixedCoefficients(float omegaScale) noexcept;

// Shared with the sibling heads: the mains ripple step (120 or 100 per
// second) and the Sag and Response knob forms.
float plexiRippleStep(bool sixtyHz, float period) noexcept;
float plexiSagDb(float sag) noexcept;
float plexiResponseSemitones(float response) noexcept;

}  // namespace VL::DSP
