#pragma once

// Coefficients of the "Ravirire" amplifier model (OraBassman), which
// builds on the "Plex" model: what differs from plexi_coefficients.h. Pure
// functions; nothing here allocates, locks or throws.

namespace VL::DSP {

// Output constant G: -9 dB x 0.00062945.
inline constexpr float kBassmanOutputGain = 0.3548134f * 0.00062945f;
inline constexpr float kBassmanPresenceWeight = 0.009448642f;
// The feedback sense's corner, fsOS / 40 - 450 Hz at the 88.2 kHz rack's
// internal rate (352.8 kHz), held in hertz at every rate.
inline constexpr float kBassmanFeedbackSenseHz = 352800.0f * 0.025f - 450.0f;

// "Normal" and "Bright" volume laws (0 at 0, 1 at 1).
float bassmanNormalGain(float normal) noexcept;
float bassmanBrightGain(float bright) noexcept;
// The bright capacitor's weight (1 - b) 2.5 b: 0 at both ends, 0.625 at 0.5.
float bassmanBrightBoost(float bright) noexcept;
// "Mid" m: (2 - m) m 0.2851. "Treble" t: the treble attenuation, -2 dB per
// unit (0.794 at 1), and the treble weight (the gain of 33.2 (t - 1) -
// 3.9 dB).
float bassmanMidShape(float mid) noexcept;
float bassmanTrebleFactor(float treble) noexcept;
float bassmanTrebleWeight(float treble) noexcept;
// Lanes 1 and 5 from the mid shape, the treble factor and the bass shape:
// mid weight tau mu, bass weight max(0, 0.74131 beta - tau mu) tau.
float bassmanMidWeight(float midShape, float trebleFactor) noexcept;
float bassmanBassWeight(float bassShape, float midShape, float trebleFactor) noexcept;
// "VAC" v: max(1, (v - 0.5) 940 + 470) volts; the power bias
// (V x -0.0936 x scale - 9.7) x the table's input scale.
float bassmanSupplyVoltage(float variac) noexcept;
float bassmanPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept;

struct BassmanSag {
  float charge = 0.0f;
  float load = 0.0f;
};
BassmanSag bassmanSag(float responseSemitones, float sagDb, float period) noexcept;
// Choke and ladder: notes r + 2, r - 27, r - 24; the drive's slow
// high-pass at note -40.
struct BassmanResponsePoles {
  float pole[3] = {};
};
BassmanResponsePoles bassmanResponsePoles(float responseSemitones, float omegaScale) noexcept;

struct BassmanFixedCoefficients {
  float plate[4] = {};         // notes 136, 128, 136, 136
  float cathode = 0.0f;        // lane 0: note -41
  float trebleHigh = 0.0f;     // note 100
  float brightLow = 0.0f;      // note 128
  float driveHigh = 0.0f;      // note -40
  float feedbackSense = 0.0f;  // kBassmanFeedbackSenseHz
};
BassmanFixedCoefficients bassmanFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
