#pragma once

// Coefficients of the "Rerur Izovavi" amplifier model (OraTweedLux): pure
// functions from knob values (0..1) and the internal rate (four times the
// host rate) to what its setters write into the ramp lanes and its kernel
// reads. The Sag and Response knob forms and the mains ripple step are the
// other heads' (plexi_coefficients.h). No state of their own; the
// exponential forms read the program-wide exp2 table, so nothing here
// allocates, locks or throws.

#include <cstdint>

namespace VL::DSP {

inline constexpr int kTweedLuxOversampling = 4;
// +2 dB into the first stage's input scale.
inline constexpr float kTweedLuxInputGain = 1.2589254f;
// Output constant G: -9 dB x 0.0043963268 x +2 dB; it sits in the output
// sections (the speaker-load bank at the host rate).
inline constexpr float kTweedLuxOutputGain = 0.3548134f * 0.0043963268f * 1.2589254f;

// "VAC" v: the supply's nominal voltage max(5, (v - 0.5) 1190 + 595).
float tweedLuxSupplyVoltage(float variac) noexcept;
// The power stage's current scale at supply voltage vs: 726 / max(vs /
// 1.7, 50); 2.0742857 at 595 V, at most 14.52.
float tweedLuxCurrentScale(float supplyVoltage) noexcept;
// The supply voltage slewed one block toward `target`: at most 0.5 V.
float tweedLuxSlewedSupply(float supply, float target) noexcept;
// "Bias" v: the bias value -0.5 v.
float tweedLuxBiasOffset(float bias) noexcept;

// The reservoir's charge and load coefficients (load negative): 1000 T x
// the gains of s + r/2 - 28 dB and of r/2 - 26 dB.
struct TweedLuxSag {
  float charge = 0.0f;
  float load = 0.0f;
};
TweedLuxSag tweedLuxSag(float responseSemitones, float sagDb, float period) noexcept;
// The supply ladder: the preamp supply node (note r - 53) and the two
// filter nodes (notes r - 27 and r - 24).
struct TweedLuxResponsePoles {
  float preampSupply = 0.0f;
  float screenNode = 0.0f;
  float plateNode = 0.0f;
};
TweedLuxResponsePoles tweedLuxResponsePoles(float responseSemitones, float omegaScale) noexcept;

// The coefficients that depend on the internal rate only.
struct TweedLuxFixedCoefficients {
  float inputCoupling = 0.0f;    // note -50, 0.4549 Hz
  float cathode0 = 0.0f;         // note -1, 7.723 Hz: first triode's cathode
  float cathode1 = 0.0f;         // note -11, 4.331 Hz: second triode's cathode
  float biasDischarge = 0.0f;    // note -20, 2.575 Hz
  float interstage = 0.0f;       // note -2, 7.284 Hz: the three couplings
  float cathodeNode = 0.0f;      // note 20, 25.96 Hz: the power stage's cathode
  float transformerHigh = 0.0f;  // 16 kHz
  float transformerLow = 0.0f;   // 22 ms
  float biasCharge = 0.0f;       // 0.15 ms
};
TweedLuxFixedCoefficients tweedLuxFixedCoefficients(float omegaScale, float period) noexcept;

// The tone and volume network. Ramp lanes it writes (targets):
//   0  normal coupling            1  bright coupling
//   2  normal bright-cap corner   3  bright bright-cap corner
//   6  normal bright-cap boost    7  bright bright-cap boost
//   8, 9, 16  normal tone corners, with the gains 12, 13, 17
//   10, 11    bright tone corners, with the gains 14, 15
//   18  bright tone high-pass gain, 19 its corner
// Lanes 4 (the fade) and 5 are not written.
inline constexpr int kTweedLuxNetworkLanes = 20;

// Flags: which sub-networks to recompute; the bright capacitors are
// recomputed on every call.
enum TweedLuxNetworkFlags : int32_t {
  kTweedLuxBrightVolume = 1,
  kTweedLuxNormalVolume = 2,
  kTweedLuxBrightTone = 4,
  kTweedLuxNormalTone = 8,
  kTweedLuxWholeNetwork = 15,
};

// What one call keeps for the next: each channel's gain and loading and
// the coefficients of its tone functions at its volume. Plain data; all 0
// until the first call with the whole network.
struct TweedLuxNetworkCache {
  float normalGain = 0.0f;
  float normalLoading = 0.0f;
  float brightGain = 0.0f;
  float brightLoading = 0.0f;
  // Normal channel: W0, F, G, H, M, l, o, V2, W2, r1, r2, r3, X3.
  double normal[13] = {};
  // Bright channel: the low-pass C; the corner's A, B, C; the bleed
  // corner's A..D below and above the tone's middle.
  float bright[12] = {};
};

// The knob taper ((((((-13.705297 x + 30.459772) x - 20.580467) x +
// 4.3088946) x + 0.5189113) x - 0.0020150018) x + 0.0001.
float tweedLuxTaper(float x) noexcept;
// A channel's gain: 1 / (2 - taper) above a raw 0.045, raw x
// 11.118749037824555 at and below it.
float tweedLuxChannelGain(float raw, float tapered) noexcept;

// Recomputes the flagged parts of the network from the raw knob values
// (bright volume, normal volume, tone) at internal period `period` into
// `targets` (the lanes above), using and updating `cache`. A period of 0
// (no rate yet) gives coefficients of 0.
void tweedLuxToneNetwork(int32_t flags, float brightVolume, float normalVolume, float tone, float period,
                         TweedLuxNetworkCache& cache, float (&targets)[kTweedLuxNetworkLanes]) noexcept;

}  // namespace VL::DSP
