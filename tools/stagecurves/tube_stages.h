#pragma once

// Static models of the tube stages whose transfer curves the amplifier
// models sample: a triode and a pentode by their space-charge current laws,
// and the circuits around them (a gain stage on its load line, a cathode
// follower, a long-tailed pair). Volts, amperes and ohms throughout.
//
// Every solver is a bisection with a fixed bound on its steps that stops
// when the interval no longer shrinks, so each one ends, and the same
// inputs give the same bits on every run.

namespace StageCurves {

// Plate current of a triode: k x max(0, vgk + vpk / mu)^exponent (the
// three-halves law with a fitted exponent). No current flows at or below
// cut-off; the grid never rises above the cathode (grid current clamps it
// there), so vgk is limited to 0.
struct Triode {
  double mu;
  double exponent;
  double perveance;  // k, A / V^exponent

  double plateCurrent(double vgk, double vpk) const;
};

// A pentode in its current-source region: the plate current depends on the
// control voltage vg1 + vg2 / mu2 alone, k x max(0, control)^exponent.
struct Pentode {
  double exponent;
  double perveance;

  double plateCurrent(double controlVoltage) const;
};

// The root of a function that falls through zero between lo and hi
// (f(lo) >= 0 >= f(hi)); the midpoint of the last interval.
template <class F>
double bisectFalling(F f, double lo, double hi) {
  for (int step = 0; step < 400; ++step) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    if (f(mid) > 0.0)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

// A common-cathode gain stage: plate load `load` to `supply`, cathode at
// `cathode`. Answers the plate voltage for the grid voltage `grid`; at
// cut-off exactly `supply`.
double gainStagePlate(const Triode& tube, double grid, double cathode, double supply, double load);

// A cathode follower: plate at `supply`, cathode load `cathodeLoad` to 0 V.
// Answers the cathode voltage for the grid voltage `grid`; a grid above the
// cathode conducts, so the output stops where vgk reaches 0.
double followerCathode(const Triode& tube, double grid, double supply, double cathodeLoad);

// A self-biased long-tailed pair: two equal tubes with plate loads `load`
// to `supply`, cathodes joined through the bias resistor `bias` and the
// tail `tail` to 0 V; both grids are referred to the tap between the two,
// grid A with the input added. A grid driven above its cathode conducts and
// is held there.
struct PairPlates {
  double plateA;  // driven side, inverts the input
  double plateB;  // other side, follows it
};
PairPlates longTailedPair(const Triode& tube, double input, double supply, double load, double bias, double tail);

}  // namespace StageCurves
