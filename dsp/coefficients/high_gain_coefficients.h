#pragma once

// Coefficient forms the high-gain amplifier models share:
//
// - the bilinear transform of an analogue transfer function of order 3 or 4
//   (s = K (1 - 1/z) / (1 + 1/z), K = 2 x the internal rate, no prewarping)
//   through the term tables c(j, k), the coefficient of z^-k in
//   (1 - 1/z)^j (1 + 1/z)^(order - j), all in double precision;
// - analogue coefficients as polynomials in control values: a table of
//   terms, each a monomial of up to four controls with its contribution to
//   every numerator and denominator coefficient;
// - interpolate11 (an eleven-point table over a knob) and potTaper (the
//   taper of the audio potentiometers);
// - the clamped network lane: a section D(s) y = N(s) x + E(s) z of first
//   or second order whose conduction term z = (y - mu) / G joins above the
//   knee, turned into the lane constants NetworkBank holds
//   (dsp/kernels/high_gain_parts.h);
// - the hot-rod head's tone stack and overdrive gain network.
//
// Pure functions; nothing allocates, locks or throws.

#include <cstdint>

#include "dsp/kernels/high_gain_parts.h"

namespace VL::DSP {

// c(j, k) for the fourth and the third order.
extern const double kBilinearTerms4[5][5];
extern const double kBilinearTerms3[4][4];

// An analogue transfer function (beta_0 + ... + beta_4 s^4) /
// (alpha_0 + ... + alpha_4 s^4).
struct AnaloguePolynomials {
  double beta[5] = {};
  double alpha[5] = {};
};

// The bilinear transform at K (order 4 or 3; order 3 ignores beta[4] and
// alpha[4] and gives b4 = a4 = 0). False, and `out` untouched, when A0 is 0
// or any result is not finite.
bool bilinearTransform(const AnaloguePolynomials& h, double K, int order, Iir4Coefficients& out) noexcept;

// One term of a control polynomial: the controls' powers and the term's
// contribution to N0..N4 (the numerator's s^0..s^4) and D0..D4.
struct ControlTerm {
  uint8_t powers[4];
  double n[5];
  double d[5];
};

// Sums the terms for control values v[0..3].
AnaloguePolynomials evaluateControlTerms(const ControlTerm* terms, int count, const double v[4]) noexcept;

// T[i] + (10 x - i)(T[i+1] - T[i]) with i = trunc(10 x) at most 9, x
// clamped into 0..1 first (a NaN reads as 0).
float interpolate11(const float (&table)[11], float x) noexcept;

// The audio potentiometer taper: 0, 0.016942, ... 0.822243, 1 at 0, 0.1, ... 1.
extern const float kPotTaperTable[11];
inline float potTaper(float x) noexcept { return interpolate11(kPotTaperTable, x); }

// A clamped network section in s: D(s) y = N(s) x + E(s) z with z = (y - mu)
// / G above the knee; order 1 or 2 (coefficient index = power of s). With
// upperKnee, a second element takes over where its segment meets the first
// one's: z = (y - upperMu) / upperG from there on.
struct NetworkSection {
  int order = 1;
  double n[3] = {};
  double d[3] = {};
  double e[3] = {};
  double G = 1.0;
  double mu = 0.0;
  bool upperKnee = false;
  double upperG = 1.0;
  double upperMu = 0.0;
};

// The lane constants of `section` at K, written to lane `lane` of `bank`
// (any lane may be of second order: it then runs its second state). A
// section whose D0 or G D0 - E0 is 0 or not finite leaves the lane at rest
// (all 0).
void buildNetworkLane(const NetworkSection& section, double K, NetworkBank& bank, int lane) noexcept;

// A section's bilinear rows at K (no prewarping): row k is the coefficient
// of z^-k; a first-order section leaves index 2 at 0. With G and mu they
// give the lane constants (setNetworkLane, high_gain_parts.h).
struct NetworkRows {
  int order = 1;
  double n[3] = {};
  double d[3] = {};
  double e[3] = {};
};
NetworkRows networkRows(const NetworkSection& section, double K) noexcept;

// The potentiometer lane of a second-order `section` (its e[] unused) whose
// conduction polynomial is p^2 Ea(s) + p Eb(s), at K. A section whose D0 is
// 0 or any constant not finite gives a lane at rest (false).
bool buildPotNetworkLane(const NetworkSection& section, const double (&ea)[3], const double (&eb)[3], double K,
                         PotNetworkLane& lane) noexcept;

// The hot-rod head's tone stack (middle, treble, bass taper, master taper)
// and its overdrive gain network (gain taper): analogue polynomials.
AnaloguePolynomials hotRodToneStack(double middle, double treble, double bassTaper, double masterTaper) noexcept;
AnaloguePolynomials hotRodOverdriveGainNetwork(double gainTaper) noexcept;

// The hot-rod head's overdrive voicing over its gain knob: the corner note
// and the shelf in dB (twelve-point tables read with u = 11 x).
float hotRodOverdriveVoicingNote(float x) noexcept;
float hotRodOverdriveVoicingDb(float x) noexcept;

}  // namespace VL::DSP
