#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/mod_plexi_coefficients.h"
#include "dsp/coefficients/mod_plexi_tone_tables.h"

using namespace VL::DSP;

namespace {

struct TableEntry {
  int table, bass, mid;
  float value;
};

// The measured values: every table's corners and centre, and table 1's
// and table 2's centre row and column (table 2 is the signed one).
// clang-format off
const TableEntry kMeasuredEntries[] = {
  {0, 0, 0, 87.3071f}, {0, 0, 10, 61.7354f}, {0, 10, 0, 25.9565f}, {0, 10, 10, 24.4997f}, {0, 5, 5, 46.2493f},
  {1, 0, 0, 783.991f}, {1, 0, 10, 932.328f}, {1, 10, 0, 277.183f}, {1, 10, 10, 146.832f}, {1, 5, 5, 277.183f},
  {2, 0, 0, 56.544f}, {2, 0, 10, -0.00573993f}, {2, 10, 0, 143.544f}, {2, 10, 10, 0.768072f}, {2, 5, 5, 1.1752f},
  {3, 0, 0, 43.6535f}, {3, 0, 10, 75.5675f}, {3, 10, 0, 19.4454f}, {3, 10, 10, 16.3516f}, {3, 5, 5, 43.6535f},
  {4, 0, 0, 466.164f}, {4, 0, 10, 466.164f}, {4, 10, 0, 146.832f}, {4, 10, 10, 146.832f}, {4, 5, 5, 146.832f},
  {5, 0, 0, -0.800474f}, {5, 0, 10, -0.475193f}, {5, 10, 0, -0.108749f}, {5, 10, 10, -0.139006f}, {5, 5, 5, -0.316088f},
  {6, 0, 0, 718.923f}, {6, 0, 10, 718.923f}, {6, 10, 0, 718.923f}, {6, 10, 10, 538.584f}, {6, 5, 5, 633.131f},
  {7, 0, 0, 0.248313f}, {7, 0, 10, 0.57544f}, {7, 10, 0, 0.1f}, {7, 10, 10, 0.462381f}, {7, 5, 5, 0.371535f},
  {8, 0, 0, 0.25f}, {8, 0, 10, 0.22f}, {8, 10, 0, 0.25f}, {8, 10, 10, 0.21f}, {8, 5, 5, 0.22f},
  {1, 5, 0, 349.228f}, {1, 5, 1, 311.127f}, {1, 5, 2, 311.127f}, {1, 5, 3, 302.27f}, {1, 5, 4, 293.665f},
  {1, 5, 6, 277.183f}, {1, 5, 7, 246.942f}, {1, 5, 8, 246.942f}, {1, 5, 9, 233.082f}, {1, 5, 10, 233.082f},
  {1, 1, 5, 739.989f}, {1, 2, 5, 523.251f}, {1, 3, 5, 391.995f}, {1, 4, 5, 293.665f}, {1, 6, 5, 201.741f},
  {1, 7, 5, 195.998f}, {1, 8, 5, 190.418f}, {1, 9, 5, 190.418f}, {1, 10, 5, 195.998f},
  {2, 5, 0, 115.145f}, {2, 5, 1, 28.8538f}, {2, 5, 2, 4.88844f}, {2, 5, 3, 2.54813f}, {2, 5, 4, 1.69153f},
  {2, 5, 6, 0.862087f}, {2, 5, 7, 0.737801f}, {2, 5, 8, 0.584893f}, {2, 5, 9, 0.531087f}, {2, 5, 10, 0.539927f},
  {2, 0, 5, 0.31069f}, {2, 1, 5, 0.388353f}, {2, 2, 5, 0.650061f}, {2, 3, 5, 0.894524f}, {2, 4, 5, 1.0773f},
  {2, 6, 5, 1.58523f}, {2, 7, 5, 1.61517f}, {2, 8, 5, 1.64545f}, {2, 9, 5, 1.67609f}, {2, 10, 5, 1.64545f},
};
const float kMeasuredZ[] = {0.005309f, 0.021135f, 0.108393f, 0.177828f, 0.231739f, 0.290068f,
                            0.342768f, 0.375837f, 0.412098f, 0.436516f, 0.43401f};
// clang-format on

TEST(ModPlexiToneTables, HoldTheMeasuredValuesExactly) {
  EXPECT_EQ(kModPlexiToneTables[1][5][5], 277.183f);
  for (const TableEntry& e : kMeasuredEntries)
    EXPECT_EQ(kModPlexiToneTables[e.table][e.bass][e.mid], e.value)
        << "table " << e.table << " [" << e.bass << "][" << e.mid << "]";
  for (int k = 0; k < kModPlexiToneSteps; ++k) EXPECT_EQ(kModPlexiToneZ[k], kMeasuredZ[k]) << "Z " << k;
}

// Frequencies, the shape coefficient and the normaliser are positive
// everywhere (a zero normaliser would make the reciprocal lane infinite);
// table 5's branch gain keeps its sign; table 2's gain is signed (one
// measured corner is negative) but never zero. The filled frequencies stay
// well inside the audio band, as the measured ones do.
TEST(ModPlexiToneTables, FilledEntriesAreFiniteWithTheirTablesSign) {
  const bool frequency[kModPlexiToneTableCount] = {true, true, false, true, true, false, true, false, false};
  for (int k = 0; k < kModPlexiToneTableCount; ++k)
    for (int i = 0; i < kModPlexiToneSteps; ++i)
      for (int j = 0; j < kModPlexiToneSteps; ++j) {
        const float v = kModPlexiToneTables[k][i][j];
        SCOPED_TRACE(testing::Message() << "table " << k << " [" << i << "][" << j << "] = " << v);
        ASSERT_TRUE(std::isfinite(v));
        if (k == 5)
          EXPECT_LT(v, 0.0f);
        else if (k == 2)
          EXPECT_NE(v, 0.0f);
        else
          EXPECT_GT(v, 0.0f);
        if (frequency[k]) {
          EXPECT_GE(v, 10.0f);
          EXPECT_LE(v, 2000.0f);
        }
        if (k == 7 || k == 8) {
          EXPECT_LE(v, 1.0f);
        }
      }
}

// The setters' lane values and fields at their reference points and edges.
// omegaScale 1e-5 keeps every pole below its clamp at 1.
TEST(ModPlexiCoefficients, SettersWriteTheirLanes) {
  const float w = 1e-5f;
  struct Case {
    const char* what;
    float value, expected, tolerance;
  };
  const float centreFrequencyB = 277.183f * w;
  const Case cases[] = {
      {"Volume II 0.5: lane 13", modPlexiVolume2Curve(0.5f), 0.0843934f, 1e-6f},
      // a = 0.4997894, just below 0.5: the first piece of the curve.
      {"Volume I 0.5: lane 12", modPlexiVolume1(0.5f, w).curve, 0.4997894f * 0.21416835f - 0.02130293f, 1e-6f},
      {"Volume I 0: lane 5 at 10321 Hz", modPlexiVolume1(0.0f, w).pole, 10321.0f * w, 1e-6f},
      {"Volume I 1: lane 5 at 191.9 Hz", modPlexiVolume1(1.0f, w).pole, 191.9f * w, 1e-6f},
      {"Treble 0: lane 11", modPlexiToneStack(0.3f, 0.7f, 0.0f, w).highGainF, 0.0f, 0.0f},
      {"Treble 0: lane 15", modPlexiToneStack(0.3f, 0.7f, 0.0f, w).highGain, 0.0f, 0.0f},
      {"Treble 1: lane 10", modPlexiToneStack(0.3f, 0.7f, 1.0f, w).lowGainC, 0.0f, 0.0f},
      {"Treble 1: lane 14", modPlexiToneStack(0.3f, 0.7f, 1.0f, w).lowGain, 0.0f, 0.0f},
      {"Bass, Mid 0.5: lane 2 from table 1's centre", modPlexiToneStack(0.5f, 0.5f, 0.5f, w).poleB, centreFrequencyB,
       1e-9f},
      {"Bass, Mid 0.5: lane 17", modPlexiToneStack(0.5f, 0.5f, 0.5f, w).normaliser, 1.0f / 0.22f, 1e-5f},
      {"Bass, Mid 1: step 10 of table 1", modPlexiToneLookup(1, 1.0f, 1.0f), 146.832f, 1e-4f},
      {"Bass 1, Mid 0: step 10 of table 0", modPlexiToneLookup(0, 1.0f, 0.0f), 25.9565f, 1e-4f},
      {"Bias 0.5, variant 2", modPlexiBiasScale(0.5f, kModPlexiHot), 0.77f, 1e-6f},
      {"Bias 0.5, variant 3", modPlexiBiasScale(0.5f, kModPlexiCold), 1.0f, 0.0f},
      {"Variac 0: the 5 V floor", modPlexiSupplyVoltage(0.0f), 5.0f, 0.0f},
      {"Variac 0.5: 471 V", modPlexiSupplyVoltage(0.5f), 471.0f, 0.0f},
      {"Presence 0: lane 1 at 161.48 Hz", modPlexiPresence(0.0f, w).pole, 161.48f * w, 1e-7f},
      {"Presence 1: lane 1 at 443.55 Hz", modPlexiPresence(1.0f, w).pole, 443.55f * w, 1e-7f},
      {"Presence 0.1: lane 0 held at its 0.3 value", modPlexiPresence(0.1f, w).highPole,
       modPlexiPresence(0.3f, w).highPole, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
  // In variant 2 a Bias above 1 / 1.23 (0.81301) turns the scale negative.
  EXPECT_LT(modPlexiBiasScale(0.8131f, kModPlexiHot), 0.0f);
  EXPECT_GT(modPlexiBiasScale(0.8131f, kModPlexiCold), 0.0f);
  // The head's ramps last 30 ms: 21 blocks of 128 frames at 88.2 kHz.
  EXPECT_EQ(rampBlockCount(88200.0, 128, kModPlexiRampSeconds), 21);
}

// The tone lookup is bilinear in the cell: halfway between steps it is the
// mean of the four neighbours, and the gains follow the lookup and Z.
TEST(ModPlexiCoefficients, ToneStackReadsTheTablesBilinearly) {
  const float(&t1)[kModPlexiToneSteps][kModPlexiToneSteps] = kModPlexiToneTables[1];
  const float mean = (t1[3][6] + t1[3][7] + t1[4][6] + t1[4][7]) / 4.0f;
  EXPECT_NEAR(modPlexiToneLookup(1, 0.35f, 0.65f), mean, mean * 1e-5f);

  const float G = kModPlexiToneStackScale * 5.6234136f;
  const ModPlexiToneStack s = modPlexiToneStack(0.5f, 0.5f, 0.25f, 1e-5f);
  const float zm = kModPlexiToneZ[5] * 1.1220185f;
  EXPECT_NEAR(s.lowGain, 0.75f * zm * G, 1e-7f);
  EXPECT_NEAR(s.lowGainC, 0.75f * 1.1752f * zm * G, 1e-7f);
  EXPECT_NEAR(s.highGain, 0.25f * 0.53088444f * G, 1e-7f);
  EXPECT_NEAR(s.highGainF, -0.316088f * 0.53088444f * 0.25f * G, 1e-7f);
  EXPECT_FLOAT_EQ(s.coefH, 0.371535f);
  // A fast rate's poles clamp at 1.
  EXPECT_EQ(modPlexiToneStack(0.0f, 1.0f, 0.5f, 1.0f).poleG, 1.0f);
}

// The input network's term block: the summed rows at the pot positions
// are the bilinear image of the analogue polynomials at those positions, at
// every frequency; at DC they are 8 x the constant terms.
TEST(ModPlexiInputNetwork, RowsAtThePotsAreTheBilinearImageOfTheNetwork) {
  using Complex = std::complex<double>;
  const double fs = 4.0 * 88200.0, K = 2.0 * fs;
  const ModPlexiInputNetwork net = modPlexiInputNetwork(K);
  const ModPlexiInputTerms& terms = modPlexiInputTerms();
  EXPECT_EQ(net.G, 35481.0);
  EXPECT_EQ(net.mu, 15.45);

  // The terms' higher powers of K cancel in the sums: rounding is bounded
  // by the size of the weighted terms' rows, not of the result.
  const auto size = [](const double(*rows)[4], double v1, double v2) {
    double total = 0.0;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        for (int k = 0; k < 4; ++k) total += std::fabs(rows[p * 3 + q][k] * std::pow(v1, p) * std::pow(v2, q));
    return total;
  };
  // Volume I and II at 1: the sum of D's constants.
  double D[4], N[4], E[4];
  net.rowsAt(1.0, 1.0, D, N, E);
  EXPECT_NEAR(D[0] + D[1] + D[2] + D[3], 8.0 * (1.3952e-08 + 8.576e-09 + 7.3357e-09 + 4.0251e-09),
              1e-14 * size(net.d, 1.0, 1.0));
  net.rowsAt(0.0, 0.0, D, N, E);
  EXPECT_NEAR(E[0] + E[1] + E[2] + E[3], 8.0 * -0.00044847, 1e-14 * size(net.e, 0.0, 0.0));
  EXPECT_EQ(N[0] + N[1] + N[2] + N[3], 0.0);

  const double positions[][2] = {{0.0, 0.0}, {0.0843934, 0.0843934}, {0.3, 0.9}, {0.9, 0.2}, {0.96, 0.96}};
  for (const auto& v : positions) {
    net.rowsAt(v[0], v[1], D, N, E);
    for (double hz : {20.0, 440.0, 5000.0, 20000.0}) {
      const Complex zi = std::polar(1.0, -2.0 * M_PI * hz / fs);
      const Complex sv = K * (1.0 - zi) / (1.0 + zi);
      const Complex scale = (1.0 + zi) * (1.0 + zi) * (1.0 + zi);
      const double(*analogue[3])[4] = {terms.d, terms.n, terms.e};
      const double* digital[3] = {D, N, E};
      for (int poly = 0; poly < 3; ++poly) {
        Complex expected = 0.0, got = 0.0, zk = 1.0;
        const double(*termRows[3])[4] = {net.d, net.n, net.e};
        const double bound = 1e-14 * size(termRows[poly], v[0], v[1]);
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) {
            Complex sj = 1.0;
            for (int j = 0; j < 4; ++j) {
              expected += analogue[poly][p * 3 + q][j] * std::pow(v[0], p) * std::pow(v[1], q) * sj;
              sj *= sv;
            }
          }
        expected *= scale;
        for (int k = 0; k < 4; ++k) {
          got += digital[poly][k] * zk;
          zk *= zi;
        }
        SCOPED_TRACE(testing::Message() << "polynomial " << poly << " at " << hz << " Hz, V1 " << v[0] << ", V2 "
                                        << v[1]);
        EXPECT_LE(std::abs(got - expected), 1e-9 * std::abs(expected) + bound);
      }
    }
  }
}

}  // namespace
