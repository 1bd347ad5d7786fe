#include "tools/tonenetfit/network_model.h"

namespace ToneNetFit {

namespace {

double unloadedMidInverse(double t) { return ((kConstantG * t + kConstantF) * t + kConstantH) * t + kConstantM; }

// The wiper's source resistance over the pot's, scaled: 0 at both ends.
double sourceShare(double n) {
  const double s = 6.0 * n * (1.0 - n);
  return s / (1.0 + s);
}

}  // namespace

double normalMidInverse(double t, double n) {
  const double u = 1.0 - t;
  return unloadedMidInverse(t) + 1.6 * sourceShare(n) * u * u * (8.0 * t + 2.0 * u);
}

double normalTrebleLambda(double n) { return 0.6 + 2.4 * n / (n + 0.3); }

double normalTrebleInverse(double t, double n) {
  const double u = 1.0 - t;
  return 1.0 + normalTrebleLambda(n) * (u + 0.5 * u * u + 0.25 * u * u * u);
}

double brightLowCoefficient(double e) { return 1.8 * (1.0 + 0.4 * e) / (1.0 + 1.5 * e); }

double brightCornerInverse(double t, double e) { return (1.0 + 2.2 * t / (1.0 + 0.8 * e)) * (1.0 + 0.4 * t * t); }

double brightBleedCorner(double t, double e) { return 1.0 + 3.0 * t * t * (1.0 + 0.5 * e) / (1.0 + e * e); }

}  // namespace ToneNetFit
