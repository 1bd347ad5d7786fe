#pragma once

// A lumped model of the "Rerur Izovavi" tone and volume network, the
// behaviour the fitted polynomials reproduce. The controls enter as their
// tapered positions (n and e the normal and bright volumes, t the tone),
// 0..1.
//
// Normal channel: the volume pot's wiper drives the tone network through
// the source resistance n (1 - n) of the pot, which loads the tone
// control's mid path: its gain g1 is the unloaded path 1 / P0(t) (the
// cubic whose coefficients are the given constant terms) with the series
// loss kappa(n) u^2 (8 t + 2 u), u = 1 - t, added to 1 / g1: most toward
// the bass end of the tone control, none at its top, kappa growing with
// the wiper's source resistance.
// The treble path's gain g3 is 1 at full tone and falls toward the bass
// end by lambda(n) (u + u^2 / 2 + u^3 / 4), u = 1 - t, lambda rising with
// the volume.
//
// Bright channel: the low-pass weight m = 1 / (1 + c1(e) t); the corner
// factor l of that low-pass; the treble corner factor w of the bleed path,
// 1 + 3 t^2 (1 + e / 2) / (1 + e^2).

namespace ToneNetFit {

// The given constant terms: the coefficients of t^2 (F), t^3 (G), t (H)
// and 1 (M) of 1 / g1 at n = 0.
inline constexpr double kConstantF = 76.2118111539967;
inline constexpr double kConstantG = -26.4951891380825;
inline constexpr double kConstantH = -76.710549945208;
inline constexpr double kConstantM = 28.5395227945101;

double normalMidInverse(double t, double n);     // 1 / g1
double normalTrebleInverse(double t, double n);  // 1 / g3
double normalTrebleLambda(double n);             // lambda(n)
double brightLowCoefficient(double e);           // c1(e)
double brightCornerInverse(double t, double e);  // 1 / l
double brightBleedCorner(double t, double e);    // w

}  // namespace ToneNetFit
