#pragma once

// Coefficients of the lead amplifier model (OraJCM, the rack's "Rezu 800"):
// pure functions from knob values (0..1), the stored settings and the
// model's internal rate (four times the host rate) to the values its
// setters write into the ramp lanes and its kernel reads. No state; the
// exponential mappings read the program-wide exp2 table, so nothing here
// allocates, locks or throws and every function serves a setter on the
// audio thread.
//
// Frequencies are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n
// for note n); gains its decibel forms (1200 + 9.965784 dB). A one-pole
// coefficient is min(1, hz x omegaScale) with omegaScale = 6.283 / internal
// rate. The float expressions keep the order of operations the reference
// values were taken with.

namespace VL::DSP {

// The model runs its chain at four times the host rate.
inline constexpr int kJCMOversampling = 4;
// Output constant G of the chain: -9 dB x 0.0005 x +8 dB (about 4.456e-4).
// Where it goes depends on "AQ4 Mode" (the speaker-load layout).
inline constexpr float kJCMOutputGain = 0.000445568f;
// The weight of the feedback signal in the tone mix, split by "Presence".
inline constexpr float kJCMPresenceWeight = 0.00389367f;
// The corner of the feedback sense's low-pass: the corner the fixed
// coefficient 349.23 x 6.283 / 22050 has at a rack rate of 88.2 kHz (an
// internal rate of 352.8 kHz), held in hertz at every rate.
inline constexpr float kJCMFeedbackSenseHz = 349.23f * 16.0f;

// "Mid" m: the mid shape (0.7576169 - 0.32110104 m) m; 0.43651586 at 1.
float jcmMidShape(float mid) noexcept;
// "Master" v: the master gain, the gain of 43.6 (v - 1) dB less its value
// at 0, scaled to 2 at 1.
float jcmMasterGain(float master) noexcept;

// "Bass" b: the first bank's bass pole (note 38 - 20 b), the ramped bass
// band coefficient (note 63 + 21 (b - 1)^2) and the bass leg's gain,
// -(3.5 + 10.5 (1 - b)^2) dB.
struct JCMBass {
  float pole = 0.0f;
  float bandPole = 0.0f;  // ramp lane 3
  float gain = 0.0f;
};
JCMBass jcmBass(float bass, float omegaScale) noexcept;

// "Preamp" v: the bright pole (note 124 - 34 v), the preamp gain h (the
// gain of 34.8 (v - 1) dB, less its floor, scaled) and the bright boost
// term h k - h with k the gain of 32.5 - 30.4 v dB.
struct JCMPreVolume {
  float pole = 0.0f;
  float gain = 0.0f;
  float boost = 0.0f;
};
JCMPreVolume jcmPreVolume(float preVolume, float omegaScale) noexcept;

// The tone-stack lanes 1, 2 and 5 from the master gain a, the mid shape s,
// the bass gain and the treble knob: a s, treble a (0.89125 - s),
// (bass gain - s) a.
struct JCMToneStack {
  float mid = 0.0f;
  float treble = 0.0f;
  float bass = 0.0f;
};
JCMToneStack jcmToneStack(float masterGain, float midShape, float bassGain, float treble) noexcept;

// "Boost": the volume gains' factor (10 on, 1 off) and stage B's coupling
// corner (117 Hz on, 4.86 Hz off).
float jcmHiGainFactor(bool on) noexcept;
float jcmHiGainPole(bool on, float omegaScale) noexcept;

// "Bias" v: 2 - 2.32 v (2 at 0, -0.32 at 1).
float jcmBiasScale(float bias) noexcept;
// "VAC" v: the nominal supply, (v - 0.5) 790 + 395 volts, at least 5.
float jcmSupplyVoltage(float variac) noexcept;
// The power stage's bias offset in table positions:
// (supply x -0.07848 x bias scale - 14.6) x input scale.
float jcmPowerBias(float supplyVoltage, float biasScale, float inputScale) noexcept;
// "Power": the mains ripple phase's step per internal sample (span 2 per
// half wave): 120 (60 Hz) or 100 (50 Hz) per second.
float jcmRippleStep(bool sixtyHz, float period) noexcept;
// "Sag" v: (v - 0.5) x -40 dB. "Response" v: 48 v - 24 semitones.
float jcmSagDb(float sag) noexcept;
float jcmResponseSemitones(float response) noexcept;

// The supply's reservoir: charge coefficient per sample and load
// coefficient per unit of drawn current (negative).
struct JCMSag {
  float charge = 0.0f;
  float load = 0.0f;
};
JCMSag jcmSag(float responseSemitones, float sagDb, float period) noexcept;

// The supply ladder's coefficients r0 (note r - 5) and r1 to r3 (note
// r - 56) for a response of r semitones.
struct JCMResponsePoles {
  float pole[4] = {};
};
JCMResponsePoles jcmResponsePoles(float responseSemitones, float omegaScale) noexcept;

// The one-pole coefficients that depend on the internal rate only.
struct JCMFixedCoefficients {
  float inputHigh = 0.0f;      // input coupling, note -20
  float inputCathode = 0.0f;   // stage A's cathode bypass, note 41
  float inputPlate = 0.0f;     // stage A's plate, note 117
  float feedbackHigh = 0.0f;   // feedback high-pass, note -28
  float feedbackBand = 0.0f;   // feedback band low-pass, note 68
  float trebleLow = 0.0f;      // C's treble-path low-pass, note 101
  float stageBLow = 0.0f;      // B's low-pass, note 78
  float volumeHigh = 0.0f;     // A1's volume-path high-pass, note 0
  float coupling[4] = {};      // lanes B (HiGain, 0 here), C, D, E: notes -, 0, 30, 30
  float plate[4] = {};         // lanes B, C, D, E: notes 129, 136, 136, 136
  float powerCoupling = 0.0f;  // inverter outputs, note 43
  float feedbackSense = 0.0f;  // kJCMFeedbackSenseHz
};
JCMFixedCoefficients jcmFixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
