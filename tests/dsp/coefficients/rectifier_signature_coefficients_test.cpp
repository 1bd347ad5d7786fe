#include "dsp/coefficients/rectifier_signature_coefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>

using VL::DSP::signatureGainVoicing;
using VL::DSP::signatureModeLevel;
using VL::DSP::signaturePresence;
using VL::DSP::signatureToneNetwork;
using VL::DSP::signatureToneStack;
using VL::DSP::StateSpaceToneStack;
using VL::DSP::stepMatrixStable;
using VL::DSP::ToneNetworkSystem;

namespace {

using Complex = std::complex<double>;

// c (m - z I)^-1 b + d solved by Gaussian elimination with pivoting, in
// double precision, with m given as (z I - m) = zI - m.
Complex response(const double (&m)[4][4], const double (&b)[4], const double (&c)[4], double d, Complex z) {
  Complex a[4][5];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = (i == j ? z : Complex(0.0)) - m[i][j];
    a[i][4] = b[i];
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    for (int k = 0; k < 5; ++k) std::swap(a[col][k], a[pivot][k]);
    for (int row = 0; row < 4; ++row) {
      if (row == col) continue;
      const Complex f = a[row][col] / a[col][col];
      for (int k = col; k < 5; ++k) a[row][k] -= f * a[col][k];
    }
  }
  Complex y = d;
  for (int i = 0; i < 4; ++i) y += c[i] * (a[i][4] / a[i][i]);
  return y;
}

double decibels(Complex h) { return 20.0 * std::log10(std::abs(h)); }

}  // namespace

// At both high internal rates the discretised tone stack follows the
// network's own continuous response within 0.25 dB from 20 Hz to 5 kHz, at
// every corner and the centre of the four pots, in both mode groups; every
// such system is finite and its step matrix stable.
TEST(SignatureToneStackTest, TheDiscreteSystemFollowsTheNetworkAtEveryPotCorner) {
  const float positions[3] = {0.0f, 0.5f, 1.0f};
  double worst = 0.0;
  for (const float rate : {352800.0f, 705600.0f})
    for (const int32_t mode : {2, 0})
      for (float bass : positions)
        for (float middle : positions)
          for (float treble : positions)
            for (float presence : positions) {
              SCOPED_TRACE(testing::Message() << rate << " mode " << mode << " " << bass << " " << middle << " "
                                              << treble << " " << presence);
              StateSpaceToneStack s;
              ASSERT_TRUE(signatureToneStack(bass, middle, treble, presence, mode, rate, s));
              const ToneNetworkSystem n = signatureToneNetwork(bass, middle, treble, presence, mode);
              double step[4][4], input[4], output[4];
              for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) step[i][j] = double(s.stateMatrix[i][j]) + (i == j ? 1.0 : 0.0);
                input[i] = s.inputVector[i];
                output[i] = s.outputVector[i];
              }
              for (double hz = 20.0; hz <= 5000.0; hz *= 1.25) {
                const double w = 2.0 * M_PI * hz;
                const Complex analogue = response(n.a, n.b, n.c, n.d, Complex(0.0, w));
                const Complex digital =
                    response(step, input, output, double(s.directGain), std::polar(1.0, w / double(rate)));
                const double miss = std::fabs(decibels(digital) - decibels(analogue));
                worst = std::max(worst, miss);
                ASSERT_LT(miss, 0.25) << hz << " Hz";
              }
            }
  RecordProperty("worst_db", std::to_string(worst));
}

// The stability test of the step matrix, and the refusals: a rate that is
// not positive and finite leaves the system as it was.
TEST(SignatureToneStackTest, UnstableOrNotFiniteSystemsAreRefused) {
  struct Case {
    float diagonal;
    float coupling;
    bool stable;
  };
  const Case cases[] = {{-0.5f, 0.0f, true},  {-1.9f, 0.0f, true},  {-2.1f, 0.0f, false},
                        {0.01f, 0.0f, false}, {-0.1f, 0.2f, false}, {-0.5f, 0.2f, true}};
  for (const Case& c : cases) {
    StateSpaceToneStack s;
    for (int i = 0; i < 4; ++i) {
      s.stateMatrix[i][i] = c.diagonal;
      s.stateMatrix[i][(i + 1) % 4] = c.coupling;
      s.stateMatrix[(i + 1) % 4][i] = c.coupling;
    }
    EXPECT_EQ(stepMatrixStable(s), c.stable) << c.diagonal << " " << c.coupling;
  }
  StateSpaceToneStack kept;
  ASSERT_TRUE(signatureToneStack(0.5f, 0.5f, 0.5f, 0.5f, 3, 352800.0f, kept));
  const StateSpaceToneStack before = kept;
  for (const float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           // explicit integration of the fastest capacitor leaves the unit circle
                           1000.0f}) {
    EXPECT_FALSE(signatureToneStack(0.5f, 0.5f, 0.5f, 0.5f, 3, rate, kept)) << rate;
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << rate;
  }
}

// Gain 1 reads index 9 with weight 1 (index 10 of each table): G5 0.223872,
// below its 0.530884 at index 9. Mode 0 leaves the first stage out and
// drives the gain node with 6 x the input. The Mode's level: -27 dB in
// Modes 0 and 1, -29 dB in 2 and 3. Modes 2 and 3 have no Y feedback.
TEST(SignatureVoicingTest, GainModeAndPresenceLanes) {
  const float rate = 352800.0f, omega = 6.283f / rate;
  EXPECT_FLOAT_EQ(signatureGainVoicing(1.0f, 1, rate, omega).g5, 0.223872f);
  EXPECT_FLOAT_EQ(signatureGainVoicing(0.9f, 1, rate, omega).g5, 0.530884f);
  const auto direct = signatureGainVoicing(0.5f, 0, rate, omega);
  EXPECT_EQ(direct.lane[8], 6.0f);
  EXPECT_EQ(direct.lane[9], 0.0f);
  EXPECT_EQ(direct.lane[5], 0.0f);
  for (int32_t mode : {1, 2, 3}) {
    const auto staged = signatureGainVoicing(0.5f, mode, rate, omega);
    EXPECT_EQ(staged.lane[8], 0.0f) << mode;
    EXPECT_EQ(staged.lane[9], 1.0f) << mode;
    EXPECT_LT(staged.lane[5], 0.0f) << mode;
  }
  const float levels[4] = {0.044668358f, 0.044668358f, 0.035481337f, 0.035481337f};
  for (int32_t mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(signatureModeLevel(mode), levels[mode]) << mode;
    const auto p = signaturePresence(0.5f, 0.5f, mode, omega);
    EXPECT_EQ(p.lane[1] == 0.0f && p.lane[3] == 0.0f, mode >= 2) << mode;
    EXPECT_FLOAT_EQ(p.lane[0], 0.153109f);
  }
  EXPECT_EQ(signaturePresence(0.5f, 0.0f, 1, omega).lane[2], 0.0f);
}

namespace {

// A float constant against its closed form, to float precision.
void expectConstant(float actual, double expected, const char* what, int lane) {
  EXPECT_NEAR(actual, expected, 2e-6 * std::max(1.0, std::fabs(expected))) << what << " lane " << lane;
}

}  // namespace

// Both banks' lane constants against the head's stored forms written out by
// hand at K = 2 x 352.8 kHz: the first bank from D = R (1 + K ta) - U, the
// second from X, Q and Z = S X - Q, with lane 0's second-order rows.
TEST(SignatureNetworkBanks, LaneConstantsMatchTheCircuitForms) {
  const double K = 2.0 * 352800.0;
  VL::DSP::NetworkBank first;
  VL::DSP::NetworkBank second;
  VL::DSP::signatureNetworkBanks(K, first, second);

  const double ta[4] = {1.5266, 0.0147, 0.02849, 0.0327712};
  const double tb[4] = {0.01, 0.0147, 0.02849, 0.0327712};
  const double R[4] = {28184, 1883650, 595662, 473151};
  const double G[4] = {1.4, 1.2, -0.1, 0};
  const double U0[4] = {-1360000, -1000000, -2590000, -1520000};
  for (int j = 0; j < 4; ++j) {
    const double U = K * (j == 1 ? -4700.0 : 0.0) + U0[j];
    const double D = R[j] * (1 + K * ta[j]) - U;
    expectConstant(first.a[j], 1 + K * tb[j], "a", j);
    expectConstant(first.w1[j], -(1 - K * ta[j]), "w1", j);
    expectConstant(first.w2[j], 1 - K * tb[j], "w2", j);
    expectConstant(first.w3[j], K * (j == 1 ? 4700.0 : 0.0) + U0[j], "w3", j);
    expectConstant(first.k1[j], 1 / (1 + K * ta[j]), "k1", j);
    expectConstant(first.k3[j], 1 / D, "k3", j);
    expectConstant(first.k2[j], R[j] / D, "k2", j);
    expectConstant(first.c2[j], -G[j] * U / D, "c2", j);
    expectConstant(first.c3[j], -G[j] * (1 + K * ta[j]) / D, "c3", j);
    expectConstant(first.th[j], G[j] * (1 + K * ta[j]), "th", j);
  }
  EXPECT_FALSE(first.secondOrder);

  const double x1[4] = {0.0121205, 0.017182, 0.01034, 0.01034};
  const double q1[4] = {-11495, -6760.49023, -40.7137489, -40.7137489};
  const double q0[4] = {-2050000, -795000, -223937.5, -223937.5};
  const double S[4] = {2511.88989, 3350, 4467, 4467};
  const double H[4] = {1.6, 0.8, 45, 45};
  const double n1[4] = {0.0121, 0.01232, 0.01034, 0.01034};
  for (int j = 0; j < 4; ++j) {
    const double X = 1 + K * x1[j] + (j == 0 ? K * K * 1.1495e-7 : 0.0);
    const double Q = K * q1[j] + q0[j];
    const double Z = S[j] * X - Q;
    expectConstant(second.k1[j], 1 / X, "k1", j);
    expectConstant(second.k3[j], 1 / Z, "k3", j);
    expectConstant(second.k2[j], S[j] / Z, "k2", j);
    expectConstant(second.c2[j], -H[j] * Q / Z, "c2", j);
    expectConstant(second.c3[j], -H[j] * X / Z, "c3", j);
    expectConstant(second.th[j], H[j] * X, "th", j);
    expectConstant(second.a[j], K * n1[j], "a", j);
  }
  // The recursion rows: lane 0's of second order, the others' of first.
  const double d1[4] = {-2.299e-7 * K * K + 2, 1 - 0.017182 * K, 1 - 0.01034 * K, 1 - 0.01034 * K};
  const double nRow1[4] = {0, -0.01232 * K, -0.01034 * K, -0.01034 * K};
  const double eRow1[4] = {-4100000, 6760.49023 * K - 795000, 40.7137489 * K - 223937.5, 40.7137489 * K - 223937.5};
  for (int j = 0; j < 4; ++j) {
    expectConstant(second.w1[j], -d1[j], "w1", j);
    expectConstant(second.w2[j], nRow1[j], "w2", j);
    expectConstant(second.w3[j], eRow1[j], "w3", j);
  }
  EXPECT_TRUE(second.secondOrder);
  expectConstant(second.q1[0], 1.1495e-7 * K * K - 0.0121205 * K + 1, "q1", 0);
  expectConstant(second.q2[0], -0.0121 * K, "q2", 0);
  expectConstant(second.q3[0], 11495 * K - 2050000, "q3", 0);
  for (int j = 1; j < 4; ++j) {
    EXPECT_EQ(second.q1[j], 0.0f);
    EXPECT_EQ(second.q2[j], 0.0f);
    EXPECT_EQ(second.q3[j], 0.0f);
  }
}
