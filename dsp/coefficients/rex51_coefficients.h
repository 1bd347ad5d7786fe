#pragma once

// Coefficients of the two-channel high-gain head (the rack's "Rex 51"):
// pure functions from knob values (0..1), switches and the internal rate
// (four times the host rate, one-pole scale 2 pi x period) to the values
// its setters write into the ramp lanes, its three crossfaded circuit
// filters (the lead channel's pre-gain network, the tone stack with the
// post gain, the presence and resonance network), its fixed output section
// and its three banks of clamped coupling stages. Frequencies are MIDI-note
// forms of the exp2 table, gains its decibel forms. Nothing here
// allocates, locks or throws.

#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/high_gain_coefficients.h"
#include "dsp/kernels/high_gain_parts.h"

namespace VL::DSP {

inline constexpr int kRex51Oversampling = 4;
// The kernel's output scale (-9 dB x 0.0353972875) after the output
// section, and the output section's level (lane 2's b0 of the no-load
// speaker bank, -22.76 dB), whose result also feeds the presence network.
inline constexpr float kRex51OutputScale = 0.0125594f;
inline constexpr float kRex51OutputLevel = 0.072788f;
// The channel paths' levels: lead -4.5 dB, rhythm -9 dB.
inline constexpr float kRex51LeadMix = 0.5956621f;
inline constexpr float kRex51RhythmMix = 0.3548134f;
// The input level with "Hi Gain" off (-6 dB).
inline constexpr float kRex51LowInputLevel = 0.5011872f;
// The nominal supply (VAC at 0.5) and the power stage's fixed constants.
inline constexpr float kRex51NominalSupply = 520.0f;
inline constexpr float kRex51PowerReciprocal = 0.00336360582f;
inline constexpr float kRex51PlateFactor = 419.192963f;

inline InternalRate rex51InternalRate(float hostRate) noexcept {
  return internalRate(hostRate, kRex51Oversampling, OmegaForm::kTwoPi);
}

// The three potentiometer tapers: 1 for bass, resonance and the lead
// pre-gain, 2 for the post gain, 3 for presence.
extern const float kRex51PotTaper1[11];
extern const float kRex51PotTaper2[11];
extern const float kRex51PotTaper3[11];

// The lead voicing (lanes 12, 18, 22) from the lead pre-gain and the
// channel and bright switches.
struct Rex51LeadPreamp {
  float plateLow;    // lane 12
  float highPass;    // lane 18
  float brightGain;  // lane 22, linear gain minus 1
};
Rex51LeadPreamp rex51LeadPreamp(float preGainLead, bool leadChannel, bool bright, float omegaScale) noexcept;

// The rhythm voicing (lanes 3, 6, 10, 4, 8, 9, 24) from the rhythm
// pre-gain and the crunch and bright switches; the level is exactly 0 at a
// pre-gain of exactly 0.
struct Rex51RhythmPreamp {
  float highPass;  // lane 3
  float lowB;      // lane 6
  float shelfB;    // lane 10
  float lowC;      // lane 4
  float shelfC;    // lane 8
  float lowD;      // lane 9
  float level;     // lane 24
};
Rex51RhythmPreamp rex51RhythmPreamp(float preGainRhythm, bool crunch, bool bright, float omegaScale) noexcept;

// The channel switch: lanes 14, 15, 7 and 11.
struct Rex51Channel {
  float leadMix;
  float rhythmMix;
  float coupling;
  float gain;  // minus 1
};
Rex51Channel rex51Channel(bool lead, float omegaScale) noexcept;

// "Presence" (its taper t): the high-pass (lane 19) and its gain minus 1
// (lane 23).
struct Rex51Presence {
  float highPass;
  float gain;
};
Rex51Presence rex51Presence(float presenceTaper, float omegaScale) noexcept;

// The supply: the four smoothing one-poles from "Response" (semitones
// -24..24), the charge and load coefficients (with "Sag" in dB), the
// supply voltage from "VAC" and the power valves' bias offset.
struct Rex51Response {
  float coef[4];
};
Rex51Response rex51Response(float responseSemitones, float omegaScale) noexcept;
struct Rex51Sag {
  float charge;
  float load;
};
Rex51Sag rex51Sag(float responseSemitones, float sagDb, float period) noexcept;
inline float rex51SupplyVolts(float variac) noexcept {
  const float v = 1040.0f * variac;
  return v > 5.0f ? v : 5.0f;
}
inline float rex51BiasOffset(float supplyVolts, float biasFactor, float powerInputScale) noexcept {
  return (supplyVolts * -0.11307692f * biasFactor - 70.3f) * powerInputScale;
}

// The fixed corners of the kernel, in its order of use: the cathode
// low-pass of the rhythm path's second stage and the low-pass of stage 4's
// output; the plate low-passes of stage 8 and of both third stages; the
// third stages' high-passes with their gains; the low-passes after
// stage 5 and the two splitter sides.
struct Rex51FixedCoefficients {
  float preampCathode;        // ramp lane 2, note 51.5
  float rhythmStage2Cathode;  // note 135
  float stage4Low;            // note 125
  float stage8Plate;          // note 92.6
  float stage3Plate;          // note 112.9, both third stages
  float leadHighPass;         // note 86.5
  float rhythmHighPass;       // note 82
  float leadHighGain;         // +3.42 dB, minus 1
  float rhythmHighGain;       // +8.97 dB, minus 1
  float stage5Low;            // note 126.5
  float splitter1Low;         // note 124.5
  float splitter2Low;         // note 120.2
};
Rex51FixedCoefficients rex51FixedCoefficients(float omegaScale) noexcept;

// The three circuit filters as analogue polynomials (dividing by the
// taper values as the panel sets them) and the fixed output section.
AnaloguePolynomials rex51ToneStack(double bassTaper, double middle, double treble, double postGainTaper) noexcept;
AnaloguePolynomials rex51LeadGainNetwork(double preGainLeadTaper) noexcept;
AnaloguePolynomials rex51PresenceNetwork(double presenceTaper, double resonanceTaper) noexcept;
AnaloguePolynomials rex51OutputSection() noexcept;

// K = 2 x the internal rate, formed in double precision.
inline double rex51BilinearK(float internalRateHz) noexcept { return 2.0 * double(internalRateHz); }

// The clamped coupling-stage banks 1..3 at K.
NetworkBank rex51ClampBank(int bank, double K) noexcept;
// The sections of a bank's lanes (for checks): false for a lane that is no
// section (bank 1's lane 1, a pass-through).
bool rex51ClampSection(int bank, int lane, NetworkSection& section) noexcept;

}  // namespace VL::DSP
