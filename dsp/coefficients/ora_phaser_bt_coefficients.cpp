#include "dsp/coefficients/ora_phaser_bt_coefficients.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace VL::DSP {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSlowestRoot = -314.1592653589793;  // 50 Hz

// The bilinear image of the root r: (r - 1) / (r + 1).
std::complex<double> mapped(std::complex<double> r) { return (r - 1.0) / (r + 1.0); }

}  // namespace

PhaserBtNetwork phaserBtNetwork(double feedback, int32_t sections, double sampleRate) noexcept {
  PhaserBtNetwork net;
  const double f = std::isnan(feedback) ? 0.0 : std::clamp(feedback, -0.85, 0.85);
  const int32_t n = std::clamp(sections, 1, PhaserBtNetwork::kMaxSections);
  net.sections = n;

  const double rho = std::pow(std::fabs(f), 0.5 / double(n));
  const double m = std::pow(1.0 - f, 1.0 / double(n));
  const double c = f < 0.0 ? kPi / 2.0 : 0.0;
  for (int32_t i = 0; i < n; ++i) {
    std::complex<double> w1, w2;
    if (i == 0 && f >= 0.0) {
      w1 = mapped({rho, 0.0});
      w2 = mapped({-rho, 0.0});
    } else {
      const double theta = (double(i) * kPi + c) / double(n);
      const std::complex<double> z = std::polar(rho, theta);
      w1 = mapped(z);
      w2 = mapped(std::conj(z));
    }
    net.c[i][0] = m;
    net.c[i][1] = m * (w1 + w2).real();
    net.c[i][2] = m * (w1 * w2).real();
    net.ratio[i] = std::sqrt(net.c[i][2] / net.c[i][0]);
    net.damping[i] = -net.c[i][1] / (net.c[i][0] * net.ratio[i]);
    net.scale[i] = 1.0 / net.c[i][2];
  }
  net.gain = float(1.0 - 0.9 * std::fabs(f));

  // Colour section.
  const double d = std::min(1.0, std::fabs(f) * 1.4285714285714286);
  const double r = 270000.0 - 243000.0 * d;
  const double k = 5466.37121724624 * d * r;
  const double den = 1.0 / (300000.0 * r + 2e10);
  double a0 = 75398223.68615504 * k * den;
  double a1 = (75398223.68615504 * r + 7539822368615.504 + 300000.0 * k) * den;
  const double disc = std::sqrt(std::max(0.0, a1 * a1 - 4.0 * a0));
  const double p1 = (disc - a1) / 2.0;
  const double p2 = (-a1 - disc) / 2.0;
  double e = 0.0, c0 = 0.0, k1 = k / r;
  if (p1 > kSlowestRoot) {
    const double delta = kSlowestRoot - p1;
    a0 = (-a1 - disc) * (kSlowestRoot / 2.0);
    a1 = -kSlowestRoot - p2;
    e = -100000.0 * delta;
    c0 = -delta * k / r;
    k1 = (k - delta * r) / r;
  }
  const double u = 2.0 * (sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 44100.0);
  const double g = 1.0 / (a0 + a1 * u + u * u);
  const double q = a1 - 1e-5 * e;
  net.direct[0] = (u * u + k1 * u + c0) * g;
  net.direct[1] = 2.0 * (c0 - u * u) * g;
  net.direct[2] = (u * u - k1 * u + c0) * g;
  net.resonance[0] = (q * u + a0) * g;
  net.resonance[1] = 2.0 * a0 * g;
  net.resonance[2] = (a0 - q * u) * g;
  for (int j = 0; j < 3; ++j) net.colourB[j] = net.direct[j] + net.resonance[j];
  net.colourA[0] = -2.0 * (a0 - u * u) * g;
  net.colourA[1] = -(a0 - a1 * u + u * u) * g;
  return net;
}

}  // namespace VL::DSP
