#pragma once

// Coefficients of the hot-rod head (the rack's "Zez Iroz+"): pure functions
// from knob values (0..1), switches and the internal rate (four times the
// host rate, one-pole scale 2 pi x period) to the values its setters write
// into the ramp lanes, its supply, its fixed corners and recursive
// sections, and its two banks of clamped coupling stages. The tone stack
// and the overdrive gain network are in high_gain_coefficients.h.
// Frequencies are MIDI-note forms of the exp2 table, gains its decibel
// forms. Nothing here allocates, locks or throws.
//
// The supply's coefficient side (hotRodResponse, hotRodSag,
// hotRodSupplyVolts, hotRodBiasOffset) and its per-sample step
// (amp_frame::HotRodSupply) serve every head with this supply.

#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/high_gain_coefficients.h"
#include "dsp/kernels/high_gain_parts.h"

namespace VL::DSP {

inline constexpr int kHotRodOversampling = 4;
// The kernel's output scale (-9 dB x 0.0707945749) and the no-load
// speaker bank's level (its lane 2's b0), whose result also feeds back.
inline constexpr float kHotRodOutputScale = 0.0251189f;
inline constexpr float kHotRodOutputLevel = 0.0736308768f;
// The overdrive path's level with "Channel" on; the normal path's is 1.
inline constexpr float kHotRodOverdriveMix = 1.54f;
// The largest bilinear constant of the two recursive sections (a host
// rate of 345.6 kHz).
inline constexpr double kHotRodSectionKLimit = 2764800.0;

inline InternalRate hotRodInternalRate(float hostRate) noexcept {
  return internalRate(hostRate, kHotRodOversampling, OmegaForm::kTwoPi);
}

// K = 2 x the internal rate, formed in double precision.
inline double hotRodBilinearK(float internalRateHz) noexcept { return 2.0 * double(internalRateHz); }

// The overdrive channel's voicing over its gain knob: the treble corner's
// one-pole (lane 6) and its shelf gain minus 1 (lane 18).
struct HotRodOverdriveVoicing {
  float corner;
  float shelf;
};
HotRodOverdriveVoicing hotRodOverdriveVoicing(float overdrive, float omegaScale) noexcept;

// The supply: the four smoothing one-poles from "Response" (semitones
// -24..24: notes r + 2.5, r - 61, r - 49, r - 49) and the choke's share
// (0.72); the charge and load coefficients (with "Sag" in dB); the supply
// voltage from "VAC"; the power valves' bias offset.
struct HotRodResponse {
  float coef[4];
  float choke;
};
HotRodResponse hotRodResponse(float responseSemitones, float omegaScale) noexcept;
struct HotRodSag {
  float charge;
  float load;
};
HotRodSag hotRodSag(float responseSemitones, float sagDb, float period) noexcept;
inline float hotRodSupplyVolts(float variac) noexcept {
  const float v = 994.0f * variac;
  return v > 5.0f ? v : 5.0f;
}
inline float hotRodBiasOffset(float supplyVolts, float biasFactor, float powerInputScale) noexcept {
  return (supplyVolts * -0.11227364f * biasFactor - 68.9f) * powerInputScale;
}

// The depth-presence grids A to F (0..5): 12 x 12 entries, row from
// Presence, column from Depth, piecewise bilinear between their anchors at
// rows and columns 0, 5 and 11.
float hotRodGridEntry(int grid, int row, int column) noexcept;
// A grid read at (presence, depth), each clamped into 0..1 first (a NaN
// reads as 0): u = 11 x, index at most 10, linear in both directions.
float hotRodGrid(int grid, float presence, float depth) noexcept;

// "Presence" and "Depth" together: the lanes of the power amplifier's
// feedback network.
struct HotRodDepthPresence {
  float presenceCoef;  // lane 8
  float presenceGain;  // lane 12, minus 1
  float coefA;         // lane 10, grid A
  float gainA;         // lane 14, grid B minus 1
  float coefB;         // lane 0, grid C
  float coefC;         // lane 9, grid D
  float gainC;         // lane 13, grid E minus 1
  float level;         // lane 17, minus grid F's gain (21.96 dB down)
};
HotRodDepthPresence hotRodDepthPresence(float presence, float depth, float omegaScale) noexcept;

// The fixed corners of the kernel, set at prepare.
struct HotRodFixedCoefficients {
  float cathodeLow;        // stage 1's cathode low-pass, note 50
  float feedbackHighPass;  // the feedback signal's high-pass, note -11
  float cathodeShelf;      // lane 11, note 61
  float cathodeGain;       // lane 15, +11.8 dB minus 1
  float stage1Low;         // the low-pass after stage 1, note 150
  float highCut;           // lane 7, note 126
  float highCutGain;       // lane 19, -10 dB minus 1
  float plate2[4];         // table group 2's plate low-passes: notes 132.5, 88, 131.4, 132.5
  float plate3[4];         // table group 3's: notes 140, 120, 123, 123
};
HotRodFixedCoefficients hotRodFixedCoefficients(float omegaScale) noexcept;

// The two short recursive sections at the internal rate (bilinear constant
// K = 2 x rate, at most kHotRodSectionKLimit): the second-order one
// y = d0 x + d1 x1 + d2 y1 + d3 x2 + d4 y2 and the first-order one
// y = c0 x + c1 x1 + (c2 + c3) y1.
struct HotRodSections {
  double K;
  float d[5];
  float c[4];
};
HotRodSections hotRodSections(float internalRateHz) noexcept;

// The two banks of clamped coupling stages at K: bank A (four first-order
// lanes, the first three with a second knee, the fourth a plain 0.54) and
// bank B (lanes 1..3 first order; lane 0 the second-order lane behind the
// normal channel's gain potentiometer).
NetworkBank hotRodStageBankA(double K) noexcept;
struct HotRodStageBankB {
  NetworkBank lanes;
  PotNetworkLane pot;
};
HotRodStageBankB hotRodStageBankB(double K) noexcept;
// The sections of the banks' lanes (for checks); bank 2's lane 0 gives its
// potentiometer's conduction polynomials in ea, eb.
NetworkSection hotRodBankSection(int bank, int lane, double K) noexcept;
void hotRodPotConduction(double (&ea)[3], double (&eb)[3]) noexcept;

}  // namespace VL::DSP
