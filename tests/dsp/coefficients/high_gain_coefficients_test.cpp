#include "dsp/coefficients/high_gain_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "dsp/coefficients/rex51_coefficients.h"

using namespace VL::DSP;

namespace {

using Complex = std::complex<double>;

// The digital response at `hz` for a sampling rate `fs`.
Complex digitalResponse(const Iir4Coefficients& c, double hz, double fs) {
  const Complex zi = std::polar(1.0, -2.0 * M_PI * hz / fs);  // z^-1
  Complex num = 0.0, den = 0.0, p = 1.0;
  for (int k = 0; k < 5; ++k) {
    num += c.b[k] * p;
    den += c.a[k] * p;
    p *= zi;
  }
  return num / den;
}

// The analogue function at the point the bilinear substitution maps the
// same frequency to: s = K (1 - 1/z) / (1 + 1/z), evaluated directly.
Complex substitutedResponse(const AnaloguePolynomials& h, double hz, double fs, double K) {
  const Complex zi = std::polar(1.0, -2.0 * M_PI * hz / fs);
  const Complex s = K * (1.0 - zi) / (1.0 + zi);
  Complex num = 0.0, den = 0.0, p = 1.0;
  for (int j = 0; j < 5; ++j) {
    num += h.beta[j] * p;
    den += h.alpha[j] * p;
    p *= s;
  }
  return num / den;
}

// The substitution done independently: multiply out (1 - 1/z)^j (1 + 1/z)^(n - j)
// by polynomial products, scale by K^j and sum.
Iir4Coefficients expandedTransform(const AnaloguePolynomials& h, double K, int order) {
  double B[5] = {}, A[5] = {};
  for (int j = 0; j <= order; ++j) {
    double poly[5] = {1, 0, 0, 0, 0};
    for (int f = 0; f < order; ++f) {
      const double sign = f < j ? -1.0 : 1.0;
      for (int k = order; k >= 1; --k) poly[k] += sign * poly[k - 1];
    }
    const double Kj = std::pow(K, j);
    for (int k = 0; k <= order; ++k) {
      B[k] += h.beta[j] * Kj * poly[k];
      A[k] += h.alpha[j] * Kj * poly[k];
    }
  }
  Iir4Coefficients c;
  for (int k = 0; k <= order; ++k) {
    c.b[k] = B[k] / A[0];
    c.a[k] = A[k] / A[0];
  }
  return c;
}

// Each circuit filter, at several settings, against the independent
// substitution (coefficients to 1e-12 of their vector's largest) and, as a
// check of what the coefficients mean, against the analogue function at
// the substituted point, at two internal rates.
TEST(HighGainCoefficientsTest, BilinearTransformsMatchTheDirectSubstitution) {
  struct Case {
    const char* name;
    AnaloguePolynomials h;
    int order;
  };
  const Case cases[] = {
      {"tone stack defaults", rex51ToneStack(0.054347824, 0.5, 0.5, 0.27771428), 4},
      {"tone stack corners", rex51ToneStack(1.0, 0.0, 1.0, 1.0), 4},
      {"tone stack low", rex51ToneStack(0.0034, 0.9, 0.1, 0.02), 4},
      {"lead gain network", rex51LeadGainNetwork(0.054347824), 4},
      {"lead gain network full", rex51LeadGainNetwork(1.0), 4},
      {"presence network", rex51PresenceNetwork(0.21280788, 0.054347824), 3},
      {"presence network ends", rex51PresenceNetwork(1.0, 1.0), 3},
      {"output section", rex51OutputSection(), 3},
      {"hot-rod tone stack", hotRodToneStack(0.5, 0.5, potTaper(0.5), potTaper(0.4)), 4},
      {"hot-rod tone stack ends", hotRodToneStack(1.0, 0.0, 1.0, 0.501187), 4},
      {"hot-rod gain network", hotRodOverdriveGainNetwork(potTaper(0.7)), 4},
  };
  for (double fs : {352800.0, 705600.0}) {
    const double K = 2.0 * fs;
    for (const Case& c : cases) {
      Iir4Coefficients d;
      ASSERT_TRUE(bilinearTransform(c.h, K, c.order, d)) << c.name;
      if (c.order == 3) {
        EXPECT_EQ(d.b[4], 0.0) << c.name;
        EXPECT_EQ(d.a[4], 0.0) << c.name;
      }
      const Iir4Coefficients e = expandedTransform(c.h, K, c.order);
      double bMax = 0.0, aMax = 0.0;
      for (int k = 0; k < 5; ++k) {
        bMax = std::max(bMax, std::abs(e.b[k]));
        aMax = std::max(aMax, std::abs(e.a[k]));
      }
      for (int k = 0; k < 5; ++k) {
        EXPECT_LE(std::abs(d.b[k] - e.b[k]), 1e-12 * bMax) << c.name << " b" << k << " at " << fs;
        EXPECT_LE(std::abs(d.a[k] - e.a[k]), 1e-12 * aMax) << c.name << " a" << k << " at " << fs;
      }
      for (double hz : {200.0, 1000.0, 4000.0, 15000.0}) {
        const Complex want = substitutedResponse(c.h, hz, fs, K);
        const Complex got = digitalResponse(d, hz, fs);
        EXPECT_LE(std::abs(got - want), 1e-6 * std::abs(want) + 1e-12) << c.name << " at " << hz << " Hz, " << fs;
      }
    }
  }
}

TEST(HighGainCoefficientsTest, ControlsAtZeroSilenceOrLowerTheOrder) {
  // Post gain, lead pre-gain and the hot-rod master at 0: no numerator.
  const AnaloguePolynomials silent[] = {rex51ToneStack(0.3, 0.7, 0.2, 0.0), rex51LeadGainNetwork(0.0),
                                        hotRodToneStack(0.3, 0.6, 0.4, 0.0), hotRodOverdriveGainNetwork(0.0)};
  for (const AnaloguePolynomials& h : silent)
    for (double beta : h.beta) EXPECT_EQ(beta, 0.0);
  // Resonance at 0: the presence network is of second order.
  const AnaloguePolynomials p = rex51PresenceNetwork(0.6, 0.0);
  EXPECT_EQ(p.beta[3], 0.0);
  EXPECT_EQ(p.alpha[3], 0.0);
  // Every presence numerator coefficient is negative or 0 over the controls.
  for (double pt : {0.0, 0.5, 1.0})
    for (double r : {0.0, 0.5, 1.0})
      for (double beta : rex51PresenceNetwork(pt, r).beta) EXPECT_LE(beta, 0.0) << pt << " " << r;
  // A denominator without a constant cannot be transformed: the old filter
  // stays.
  AnaloguePolynomials broken;
  broken.beta[1] = 1.0;
  Iir4Coefficients out;
  out.b[0] = 7.0;
  EXPECT_FALSE(bilinearTransform(broken, 0.0, 4, out));
  EXPECT_EQ(out.b[0], 7.0);
  broken.alpha[0] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(bilinearTransform(broken, 705600.0, 4, out));
}

TEST(HighGainCoefficientsTest, TapersAndElevenPointTables) {
  EXPECT_FLOAT_EQ(potTaper(0.5f), 0.153109f);
  EXPECT_EQ(potTaper(0.0f), 0.0f);
  EXPECT_EQ(potTaper(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(potTaper(0.8f), 0.501187f);
  EXPECT_FLOAT_EQ(interpolate11(kRex51PotTaper1, 0.5f), 0.054347824f);
  // Out of range and not a number: clamped before truncation.
  EXPECT_EQ(potTaper(2.0f), 1.0f);
  EXPECT_EQ(potTaper(-1.0f), 0.0f);
  EXPECT_EQ(potTaper(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(potTaper(std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_EQ(potTaper(-std::numeric_limits<float>::infinity()), 0.0f);
  // The hot-rod voicing ends.
  EXPECT_FLOAT_EQ(hotRodOverdriveVoicingNote(0.0f), 118.5f);
  EXPECT_FLOAT_EQ(hotRodOverdriveVoicingDb(0.0f), -8.5f);
  EXPECT_FLOAT_EQ(hotRodOverdriveVoicingNote(1.0f), 104.0f);
  EXPECT_FLOAT_EQ(hotRodOverdriveVoicingDb(8.0f / 11.0f), -1.0f);
}

// The fixed output section: a third-order high-pass passing 1 kHz at
// 0.043401 (-27.25 dB), 3 dB down near 14.6 Hz.
TEST(HighGainCoefficientsTest, OutputSectionResponse) {
  for (double fs : {352800.0, 705600.0}) {
    Iir4Coefficients d;
    ASSERT_TRUE(bilinearTransform(rex51OutputSection(), 2.0 * fs, 3, d));
    const double atKilohertz = std::abs(digitalResponse(d, 1000.0, fs));
    EXPECT_NEAR(atKilohertz, 0.043401, 0.0002) << fs;
    const double passband = std::abs(digitalResponse(d, 20000.0, fs));
    double corner = 0.0;
    for (double hz = 5.0; hz < 40.0; hz += 0.01)
      if (std::abs(digitalResponse(d, hz, fs)) >= passband / std::sqrt(2.0)) {
        corner = hz;
        break;
      }
    EXPECT_NEAR(corner, 14.6, 0.3) << fs;
  }
}

// A clamped lane against the section's own recursion in double precision:
// D0 y + D1 y1 (+ D2 y2) = N0 x + N1 x1 (+ N2 x2) + E0 z + E1 z1 (+ E2 z2),
// z = (y - mu) / G where y rises above mu, else 0; rows from the bilinear
// substitution of N, D and E.
TEST(HighGainCoefficientsTest, NetworkLanesAreTheBilinearTransformOfTheirSections) {
  const double K = 2.0 * 352800.0;
  for (int bank = 1; bank <= 3; ++bank) {
    const NetworkBank b = rex51ClampBank(bank, K);
    for (int lane = 0; lane < 4; ++lane) {
      NetworkSection s;
      if (!rex51ClampSection(bank, lane, s)) continue;
      const int order = s.order;
      double N[3] = {}, D[3] = {}, E[3] = {};
      const double t1[2][2] = {{1, 1}, {1, -1}};
      const double t2[3][3] = {{1, 2, 1}, {1, 0, -1}, {1, -2, 1}};
      for (int j = 0; j <= order; ++j)
        for (int k = 0; k <= order; ++k) {
          const double c = (order == 2 ? t2[j][k] : t1[j][k]) * std::pow(K, j);
          N[k] += s.n[j] * c;
          D[k] += s.d[j] * c;
          E[k] += s.e[j] * c;
        }
      NetworkState st;
      double xh[3] = {}, yh[3] = {}, zh[3] = {};
      double largest = 0.0, worst = 0.0;
      bool crossed = false, below = false;
      for (int n = 0; n < 4000; ++n) {
        // A swept sine large enough to cross every knee.
        const double amplitude = 4.0 * (s.mu + 1.0) / (std::abs(N[0] / D[0]) + 1e-3);
        const float x = float(amplitude * std::sin(0.0007 * n * (1.0 + n * 0.001)));
        const double rest = N[1] * xh[0] + E[1] * zh[0] - D[1] * yh[0] +
                            (order == 2 ? N[2] * xh[1] + E[2] * zh[1] - D[2] * yh[1] : 0.0);
        double y = (N[0] * x + rest) / D[0];
        double z = 0.0;
        if (y > s.mu) {
          // D0 y = N0 x + rest + E0 (y - mu) / G.
          y = (N[0] * x + rest - E[0] * s.mu / s.G) / (D[0] - E[0] / s.G);
          z = (y - s.mu) / s.G;
          crossed = true;
        } else {
          below = true;
        }
        xh[1] = xh[0], yh[1] = yh[0], zh[1] = zh[0];
        xh[0] = x, yh[0] = y, zh[0] = z;
        alignas(16) float in[4] = {0, 0, 0, 0};
        in[lane] = x;
        alignas(16) float out[4];
        _mm_store_ps(out, stepNetworkBank(b, st, _mm_load_ps(in)));
        largest = std::max(largest, std::abs(y));
        worst = std::max(worst, std::abs(double(out[lane]) - y));
      }
      EXPECT_TRUE(crossed && below) << bank << "/" << lane;
      // Single-precision lanes: the second-order lane's state weights reach
      // K^2, so it keeps fewer digits.
      EXPECT_LE(worst, (order == 2 ? 1e-3 : 2e-4) * largest) << "bank " << bank << " lane " << lane;
    }
  }
  // The bank-1 second-order lane's state weights as its closed forms give
  // them.
  const NetworkBank b1 = rex51ClampBank(1, K);
  const double p1 = 0.508873297097277, p2 = 1.0732565416716e-5;
  EXPECT_FLOAT_EQ(b1.w1[0], float(2.0 * p2 * K * K - 2.0));
  EXPECT_FLOAT_EQ(b1.q1[0], float(1.0 - p1 * K + p2 * K * K));
  EXPECT_FLOAT_EQ(b1.q2[0], float(-0.508 * K));
  EXPECT_EQ(b1.w2[0], 0.0f);
  // Bank 2's lane 2 has its knee at 0.
  EXPECT_EQ(rex51ClampBank(2, K).th[2], 0.0f);
}

}  // namespace

namespace {

// The fixed corners in the kernel's order of use, at their notes.
TEST(HighGainCoefficientsTest, Rex51FixedCornersInTheKernelsOrder) {
  const InternalRate rate = rex51InternalRate(88200.0f);
  EXPECT_EQ(rate.omegaScale, float(6.283185307179586 * double(rate.period)));
  const Rex51FixedCoefficients c = rex51FixedCoefficients(rate.omegaScale);
  const struct {
    const char* name;
    float coefficient;
    double note;
  } corners[] = {
      {"stage 1 cathode (lane 2)", c.preampCathode, 51.5},
      {"rhythm stage 2 cathode", c.rhythmStage2Cathode, 135.0},
      {"stage 4 low-pass", c.stage4Low, 125.0},
      {"stage 8 plate", c.stage8Plate, 92.6},
      {"third stages' plates", c.stage3Plate, 112.9},
      {"lead third stage high-pass", c.leadHighPass, 86.5},
      {"rhythm third stage high-pass", c.rhythmHighPass, 82.0},
      {"stage 5 low-pass", c.stage5Low, 126.5},
      {"splitter 1 low-pass", c.splitter1Low, 124.5},
      {"splitter 2 low-pass", c.splitter2Low, 120.2},
  };
  for (const auto& corner : corners) {
    const double hz = 440.0 * std::pow(2.0, (corner.note - 69.0) / 12.0);
    EXPECT_NEAR(double(corner.coefficient) / double(rate.omegaScale), hz, hz * 2e-3) << corner.name;
  }
  EXPECT_NEAR(c.leadHighGain, std::pow(10.0, 3.42 / 20.0) - 1.0, 1e-6);
  EXPECT_NEAR(c.rhythmHighGain, std::pow(10.0, 8.97 / 20.0) - 1.0, 1e-6);
}

// The crossfaded filter: a rebuild while playing fades linearly from the
// old filter to the new over its length; one that is not finite keeps the
// old filter; off, the new one replaces it at once.
TEST(HighGainCoefficientsTest, CrossfadedFilterFadesAndKeepsItsSetOnBadCoefficients) {
  Iir4Coefficients one, two;
  one.b[0] = 1.0;
  two.b[0] = 3.0;
  CrossfadedIir4 f;
  ASSERT_TRUE(f.rebuild(one, false, 8));
  EXPECT_FALSE(f.fading());
  EXPECT_EQ(f.process(1.0f), 1.0f);
  ASSERT_TRUE(f.rebuild(two, true, 4));
  const float expected[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f};
  for (float e : expected) EXPECT_FLOAT_EQ(f.process(1.0f), e);
  EXPECT_FALSE(f.fading());
  Iir4Coefficients bad = one;
  bad.a[2] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(f.rebuild(bad, true, 4));
  EXPECT_FALSE(f.fading());
  EXPECT_FLOAT_EQ(f.process(1.0f), 3.0f);
  // A fourth-order recursion against direct form I.
  Iir4Coefficients c;
  const double b[5] = {0.2, -0.1, 0.05, 0.3, -0.02}, a[5] = {1.0, -0.5, 0.2, -0.1, 0.05};
  for (int k = 0; k < 5; ++k) c.b[k] = b[k], c.a[k] = a[k];
  CrossfadedIir4 g;
  ASSERT_TRUE(g.rebuild(c, false, 0));
  double xs[5] = {}, ys[5] = {};
  for (int n = 0; n < 50; ++n) {
    const float x = float(std::sin(0.3 * n));
    for (int k = 4; k > 0; --k) xs[k] = xs[k - 1];
    xs[0] = x;
    double y = 0.0;
    for (int k = 0; k < 5; ++k) y += b[k] * xs[k];
    for (int k = 1; k < 5; ++k) y -= a[k] * ys[k - 1];
    for (int k = 4; k > 0; --k) ys[k] = ys[k - 1];
    ys[0] = y;
    EXPECT_FLOAT_EQ(g.process(x), float(y)) << n;
  }
}

}  // namespace
