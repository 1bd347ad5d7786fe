#pragma once

// Coefficients of the AC30 combo amplifier model (OraAC30, the rack's
// "VE Dor"): pure functions from knob values (0..1), the stored settings
// and the model's internal rate (four times the host rate) to the values
// its setters write into the ramp lanes and its kernel reads. No state; the
// exponential mappings read the program-wide exp2 table (exp2Lookup), so
// nothing here allocates, locks or throws and every function serves a
// setter on the audio thread.
//
// Frequencies are MIDI-note forms of the exp2 table (index 1381.8816 + 5 n
// for note n); gains are its decibel forms (1200 + 9.965784 dB). A one-pole
// coefficient is min(1, hz x omegaScale) with omegaScale = 6.283 / internal
// rate (coefficient_forms.h). The float expressions keep the order of
// operations the model's reference values were taken with.

#include <cstdint>

namespace VL::DSP {

// The model runs its chain at four times the host rate.
inline constexpr int kAC30Oversampling = 4;
// Output scale of the chain: -9 dB x 0.0005 x +7.6 dB, the single-precision
// product 0.3548134 x 0.0005 x 2.398833 (0.00042556907). With no speaker
// load it is the kernel's output factor.
inline constexpr float kAC30OutputGain = 0.3548134f * 0.0005f * 2.398833f;

// Volume law of both channel volumes: the gain of 30 v - 30 dB less the
// gain at v = 0, so 0 at v = 0.
float ac30VolumeLaw(float v) noexcept;
// "N Volume": 1 at v = 1.
float ac30NormalGain(float v) noexcept;
// "B Volume": 5 dB above the normal channel at the same setting.
float ac30BrilliantGain(float v) noexcept;
// The bright weight of the brilliant channel: 0.53095526 at the middle of
// the "B Volume" knob, 0 at both ends.
float ac30BrilliantCurve(float v) noexcept;

// "Treble" t with the stored bass b: the weights of the treble network
// (ramp lanes 5, 9 and 10) and the one-pole coefficient of its corner, note
// 86.3 + 27.7 t^3 (1195 Hz at 0, 5920 Hz at 1).
struct AC30Treble {
  float trebleCoef = 0.0f;  // lane 5: 0.0164104 - 0.01124 t
  float trebleCube = 0.0f;  // lane 9: 0.08390659 t^3
  float bassCoef = 0.0f;    // lane 10: trebleCoef x b x 4.4884
  float treblePole = 0.0f;
};
AC30Treble ac30Treble(float treble, float bass, float omegaScale) noexcept;

// "Bass" b with the present treble weight (lane 5's target): lane 10 and
// the corners of the bass section, notes 25 - 17 b and 73 - 24 b.
struct AC30Bass {
  float bassCoef = 0.0f;
  float bassPoleLow = 0.0f;
  float bassPoleHigh = 0.0f;
};
AC30Bass ac30Bass(float bass, float trebleCoef, float omegaScale) noexcept;

// "Tone Cut" v: the phase splitter's direct weight (lanes 0 and 1) and the
// weight of its 587 Hz low-passed output (lanes 2 and 3).
struct AC30ToneCut {
  float direct = 0.0f;  // 0.631 (1 - v)
  float cut = 0.0f;     // 0.631 v
};
AC30ToneCut ac30ToneCut(float v) noexcept;

// "Speed" v: the tremolo rate, 2 Hz at 0 to 7 Hz at 1.
float ac30TremoloSpeedHz(float v) noexcept;
// The tremolo's cycles per beat when synchronised to the host tempo: half
// the power of two in Hz nearest to the rate on a logarithmic scale, times
// 4/3 or 3/4 when the rate lies more than three semitones beyond it.
float ac30TremoloCyclesPerBeat(float speedHz) noexcept;
// The tremolo phase's step per internal sample (its phase covers a span of
// 4 per period): period x 4 x rate, the rate being the free-running one or,
// when synchronised, beats per second x cycles per beat.
float ac30TremoloStep(float period, float speedHz, bool synced, float beatsPerSecond, float cyclesPerBeat) noexcept;
// "Depth" v: the signed tremolo amplitude, (AQ5 mode ? 10 : 50) x v, negated
// while the oscillator is in its negative half wave (current amplitude
// below 0).
float ac30TremoloAmplitude(float depth, bool aq5Mode, float currentAmplitude) noexcept;

// "Power": the mains ripple phase's step per internal sample, 120 (60 Hz
// mains) or 100 (50 Hz) half waves of span 2 per second.
float ac30RippleStep(bool sixtyHz, float period) noexcept;
// "VAC" v: the rectifier's peak voltage, 525 V at the middle, at least 1 V.
float ac30SupplyVoltage(float v) noexcept;
// "Sag" v: the sag level in dB, +20 at 0 to -20 at 1.
float ac30SagDb(float v) noexcept;
// "Response" v: the supply's speed as a shift in semitones, -24 to +24.
float ac30ResponseSemitones(float v) noexcept;
// "Bias" v: the fraction of the averaged cathode current taken as grid
// bias.
float ac30BiasFactor(float v) noexcept;

// The supply's reservoir: per-sample charge coefficient from the rectifier,
// T x 1000 x the gain of s + r/2 - 34 dB, and load coefficient by the drawn
// current, -414.9 T x the gain of r/2 - 34 dB (negative).
struct AC30Sag {
  float charge = 0.0f;
  float load = 0.0f;
};
AC30Sag ac30Sag(float responseSemitones, float sagDb, float period) noexcept;

// The supply filters that "Response" shifts: the choke (note r + 2) and the
// two preamp nodes (notes r - 42 and r - 56).
struct AC30ResponsePoles {
  float choke = 0.0f;
  float node1 = 0.0f;
  float node2 = 0.0f;
};
AC30ResponsePoles ac30ResponsePoles(float responseSemitones, float omegaScale) noexcept;

// The one-pole coefficients that depend on the internal rate only, lanes
// as the kernel's vectors hold them.
struct AC30FixedCoefficients {
  float coupling[4] = {};       // input coupling: notes -20, -20, -15, -15
  float plate[4] = {};          // plate low-passes: notes 115, 130, 131, 130
  float cathode[4] = {};        // cathode: notes -19, -9; the tone cut's 74, 74
  float networkHigh = 0.0f;     // bank A lane 0: note 72
  float normalHigh = 0.0f;      // bank A lane 2: note 0
  float brightHigh = 0.0f;      // bank B lane 0: note 122
  float powerCoupling = 0.0f;   // note 27, push and pull
  float cathodeCurrent = 0.0f;  // note 8
  float outputCurrent = 0.0f;   // note 124
  float outputTracker = 0.0f;   // note -40
};
AC30FixedCoefficients ac30FixedCoefficients(float omegaScale) noexcept;

}  // namespace VL::DSP
