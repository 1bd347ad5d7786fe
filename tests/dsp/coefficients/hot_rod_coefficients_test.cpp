#include "dsp/coefficients/hot_rod_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/kernels/high_gain_parts.h"

using namespace VL::DSP;

namespace {

// The hot-rod head's stage banks as its circuit tables give them, lane by
// lane, written out in its own terms (b = 1 + tau K): the values a kernel
// lane reads, formed here independently of the lane builder.
struct KneeLane {
  double inGain, inStateGain, den, stateFeedback, kneeOffset, stateKneeGain;
  double lowKnee, highKnee, slopeMiddle, kneeMiddle, invMiddle, slopeUpper, kneeUpper, invUpper;
};

std::vector<KneeLane> bankAByItsTable(double K) {
  const double b0 = 1 + 6.0109874e-6 * K, b1 = 1 + 0.088 * K, b2 = 1 + 0.0066 * K;
  return {
      {1, 1, b0, -(1 - 6.0109874e-6 * K), 153000, -153000, 2.4257579 * b0,
       3.2742419 * b0 + 0.42424199 * 153000 / 53.088402, 106.176804, 2.4257579, 1 / (106.176804 * b0 + 153000),
       53.088402, 2.85, 1 / (53.088402 * b0 + 153000)},
      {0.088 * K, -0.088 * K, b1, -(1 - 0.088 * K), 2000000, -2000000, 9.5 * b1, 11.5 * b1 + 2000000 / 141254.0, 282508,
       9.5, 1 / (282508 * b1 + 2000000), 141254, 10.5, 1 / (141254 * b1 + 2000000)},
      {0.0066 * K * 0.01154782, -0.0066 * K * 0.01154782, b2, -(1 - 0.0066 * K), 550000 + 1452 * K, 1452 * K - 550000,
       9 * b2, 11 * b2 + (550000 + 1452 * K) / 1e8, 2e8, 9, 1 / (2e8 * b2 + 550000 + 1452 * K), 1e8, 10,
       1 / (1e8 * b2 + 550000 + 1452 * K)},
  };
}

void expectRelative(double actual, double expected, double tolerance, const char* what) {
  EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

}  // namespace

// Bank A from the lane builder against its table at three rates: the
// input and state gains, both knees, and each segment's slope, offset and
// conduction (slope, knee, inv = G, mu, q per segment; its den = D0).
TEST(HotRodCoefficientsTest, BankAMatchesItsCircuitTableAtEveryRate) {
  for (double hostRate : {44100.0, 88200.0, 192000.0}) {
    SCOPED_TRACE(hostRate);
    const double K = 2.0 * 4.0 * hostRate;
    const NetworkBank bank = hotRodStageBankA(K);
    const std::vector<KneeLane> table = bankAByItsTable(K);
    ASSERT_TRUE(bank.upperKnee);
    for (int l = 0; l < 3; ++l) {
      SCOPED_TRACE(l);
      const KneeLane& t = table[size_t(l)];
      expectRelative(bank.a[l], t.inGain, 1e-6, "inGain");
      expectRelative(bank.w2[l], t.inStateGain, 1e-6, "inStateGain");
      expectRelative(bank.w1[l], t.stateFeedback, 1e-6, "stateFeedback");
      expectRelative(bank.w3[l], t.stateKneeGain, 1e-6, "stateKneeGain");
      expectRelative(bank.k1[l], 1.0 / t.den, 1e-6, "invDen");
      expectRelative(bank.th[l], t.lowKnee, 1e-6, "lowKnee");
      expectRelative(bank.th2[l], t.highKnee, 1e-5, "highKnee");
      // y = (slope u + kneeOffset knee) inv, k = (knee (-den) + u) inv.
      expectRelative(bank.k2[l], t.slopeMiddle * t.invMiddle, 1e-6, "middle slope");
      expectRelative(bank.c2[l], t.kneeOffset * t.kneeMiddle * t.invMiddle, 1e-6, "middle offset");
      expectRelative(bank.k3[l], t.invMiddle, 1e-6, "middle conduction");
      expectRelative(bank.c3[l], -t.kneeMiddle * t.den * t.invMiddle, 1e-6, "middle conduction offset");
      expectRelative(bank.k2u[l], t.slopeUpper * t.invUpper, 1e-6, "upper slope");
      expectRelative(bank.c2u[l], t.kneeOffset * t.kneeUpper * t.invUpper, 1e-6, "upper offset");
      expectRelative(bank.k3u[l], t.invUpper, 1e-6, "upper conduction");
      expectRelative(bank.c3u[l], -t.kneeUpper * t.den * t.invUpper, 1e-6, "upper conduction offset");
    }
    // Lane 3: a plain gain of 0.54, no state, no knee in reach.
    EXPECT_FLOAT_EQ(bank.a[3], 0.54f);
    EXPECT_FLOAT_EQ(bank.k1[3], 1.0f);
    EXPECT_FLOAT_EQ(bank.th[3], 1000.0f);
    EXPECT_EQ(bank.w1[3], 0.0f);
    EXPECT_EQ(bank.w2[3], 0.0f);
    EXPECT_EQ(bank.w3[3], 0.0f);
  }
}

// Bank B's first-order lanes and its potentiometer lane against the table.
TEST(HotRodCoefficientsTest, BankBMatchesItsCircuitTable) {
  const double K = 705600.0;
  const HotRodStageBankB b = hotRodStageBankB(K);
  struct Lane {
    double inGain, den, stateFeedback, kneeOffset, stateKneeGain, lowKnee, slope, knee, inv;
  };
  const double b1 = 1 + 0.046488 * K, b2 = 1 + 0.03003 * K;
  const Lane lanes[3] = {
      {0.0416 * K, b1, 1 - 0.046488 * K, -(9776 * K + 2000000), 9776 * K - 2000000, 10 * b1, 1e8, 10,
       1 / (1e8 * b1 + 9776 * K + 2000000)},
      {0.03003 * K, b2, 1 - 0.03003 * K, -(33.033 * K + 1156100), 33.033 * K - 1156100, 30 * b2, 5011.8701, 30,
       1 / (5011.8701 * b2 + 33.033 * K + 1156100)},
      {0.03003 * K, b2, 1 - 0.03003 * K, -(33.033 * K + 1156100), 33.033 * K - 1156100, 30 * b2, 5011.8701, 30,
       1 / (5011.8701 * b2 + 33.033 * K + 1156100)},
  };
  EXPECT_FALSE(b.lanes.upperKnee);
  for (int l = 1; l < 4; ++l) {
    SCOPED_TRACE(l);
    const Lane& t = lanes[l - 1];
    expectRelative(b.lanes.a[l], t.inGain, 1e-6, "inGain");
    expectRelative(b.lanes.w2[l], -t.inGain, 1e-6, "inStateGain");
    expectRelative(b.lanes.w1[l], -t.stateFeedback, 1e-6, "stateFeedback (subtracted)");
    expectRelative(b.lanes.w3[l], t.stateKneeGain, 1e-6, "stateKneeGain");
    expectRelative(b.lanes.th[l], t.lowKnee, 1e-6, "lowKnee");
    expectRelative(b.lanes.k2[l], t.slope * t.inv, 1e-6, "slope");
    expectRelative(b.lanes.c2[l], -t.knee * t.kneeOffset * t.inv, 1e-6, "offset");
    expectRelative(b.lanes.c3[l], -t.knee * t.den * t.inv, 1e-6, "conduction offset");
  }
  // Lane 0: F = 1 + 0.0447675 K + 8.967e-6 K^2 and its terms.
  const double F = 1 + 0.0447675 * K + 8.967e-6 * K * K;
  const PotNetworkLane& p = b.pot;
  expectRelative(p.D0, F, 1e-6, "den");
  expectRelative(p.a, 0.0244 * K + 8.967e-6 * K * K, 1e-6, "inGain");
  expectRelative(p.w2, -1.7934e-5 * K * K, 1e-6, "inStateGain");
  expectRelative(p.w1, -(2 - 1.7934e-5 * K * K), 1e-6, "stateFeedback");
  expectRelative(double(p.G) * p.D0, 94406.1015625 * F, 1e-6, "inv");
  expectRelative(p.th, 10 * F, 1e-6, "lowKnee");
  expectRelative(p.ea[0], 29768 * K + 10.93974 * K * K, 1e-6, "kneeOffset");
  expectRelative(p.eb[0], -1220000 * F, 1e-6, "potInvTerm");
  expectRelative(p.ea[1], -21.87948 * K * K, 1e-6, "stateKneeGain");
  expectRelative(p.eb[1], 21.87948 * K * K - 2440000, 1e-6, "potKneeTerm");
  expectRelative(p.q1, 1 - 0.0447675 * K + 8.967e-6 * K * K, 1e-6, "secondStateFeedback");
  expectRelative(p.q2, -0.0244 * K + 8.967e-6 * K * K, 1e-6, "secondStateIn");
  expectRelative(p.ea[2], -29768 * K + 10.93974 * K * K, 1e-6, "secondStateKnee");
  expectRelative(p.eb[2], -1220000 + 54616.35 * K - 10.93974 * K * K, 1e-6, "secondStateKneeConst");
}

// The potentiometer lane step against the lane's per-sample rule written
// out in double precision, step by step from the lane's own states (the
// recursion's large terms cancel, so single and double precision drift
// apart over many steps), for a random drive and a moving position; at
// position 0 it takes no input.
TEST(HotRodCoefficientsTest, ThePotentiometerLaneFormsItsConductancePerStep) {
  const double K = 705600.0;
  const PotNetworkLane lane = hotRodStageBankB(K).pot;
  const double F = 1 + 0.0447675 * K + 8.967e-6 * K * K;
  PotNetworkState state;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> drive(-40.0, 40.0);
  bool kneeReached = false;
  for (int n = 0; n < 4000; ++n) {
    const double p = double(float(0.5 + 0.5 * std::sin(0.003 * n)));
    const double x = double(float(drive(rng)));
    const double s = state.s, s2 = state.s2;
    const float y = stepPotNetworkLane(lane, state, float(x), float(p));
    // The rule: u = inGain p x + s; above 10 F: e = (kneeOffset p +
    // potInvTerm) p, g = 1 / (94406.1 F - e), y = (94406.1 u - 10 e) g,
    // k = (u - 10 F) g.
    const double inGain = 0.0244 * K + 8.967e-6 * K * K;
    const double u = inGain * p * x + s;
    double yy = u / F, k = 0.0;
    if (u > 10 * F) {
      kneeReached = true;
      const double e = ((29768 * K + 10.93974 * K * K) * p - 1220000 * F) * p;
      const double g = 1 / (94406.1015625 * F - e);
      yy = (94406.1015625 * u - 10 * e) * g;
      k = (u - 10 * F) * g;
    }
    const double sNext = -1.7934e-5 * K * K * p * x - (2 - 1.7934e-5 * K * K) * yy +
                         (-21.87948 * K * K * p + (21.87948 * K * K - 2440000)) * p * k + s2;
    const double s2Next =
        x * ((-0.0244 * K + 8.967e-6 * K * K) * p) - yy * (1 - 0.0447675 * K + 8.967e-6 * K * K) +
        k * (((-29768 * K + 10.93974 * K * K) * p + (-1220000 + 54616.35 * K - 10.93974 * K * K)) * p);
    ASSERT_NEAR(y, yy, 1e-4 * std::max(1.0, std::fabs(yy))) << n;
    // Single precision loses about 1e-7 of the largest term of each sum.
    const double sTerms = std::fabs(1.7934e-5 * K * K * p * x) + std::fabs((2 - 1.7934e-5 * K * K) * yy) +
                          std::fabs(21.87948 * K * K * k) + std::fabs(s2) + 1.0;
    const double s2Terms =
        std::fabs(8.967e-6 * K * K * x) + std::fabs(8.967e-6 * K * K * yy) + std::fabs(10.93974 * K * K * k) + 1.0;
    ASSERT_NEAR(state.s, sNext, 1e-5 * sTerms) << n;
    ASSERT_NEAR(state.s2, s2Next, 1e-5 * s2Terms) << n;
  }
  EXPECT_TRUE(kneeReached);
  PotNetworkState rest;
  for (int n = 0; n < 100; ++n) EXPECT_EQ(stepPotNetworkLane(lane, rest, 5.0f, 0.0f), 0.0f);
  EXPECT_EQ(rest.s, 0.0f);
  EXPECT_EQ(rest.s2, 0.0f);
}

// A lane with a second knee: the output is continuous where the segments
// meet and follows the upper segment's slope beyond.
TEST(HotRodCoefficientsTest, TheSecondKneeJoinsItsSegmentsWithoutAStep) {
  const NetworkBank bank = hotRodStageBankA(705600.0);
  for (int l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    const auto at = [&](float v) {
      NetworkState st;
      st.s[l] = v;  // with no input, v = s
      alignas(16) float y[4];
      _mm_store_ps(y, stepNetworkBank(bank, st, _mm_setzero_ps()));
      return y[l];
    };
    const float knee = bank.th2[l];
    const float below = at(knee * (1 - 1e-6f)), above = at(knee * (1 + 1e-6f));
    EXPECT_NEAR(below, above, 1e-4f * std::fabs(above));
    const float further = at(knee * 1.5f);
    EXPECT_NEAR((further - above) / (knee * 0.5f), bank.k2u[l], 1e-3f * bank.k2u[l]);
    EXPECT_LT(bank.k2u[l], bank.k2[l] * 1.01f + 1.0f) << "a steeper upper segment would not clamp";
  }
}

// The supply: "Response" moves its corners by semitones, "Sag" its charge
// by decibels; VAC has a 5 V floor.
TEST(HotRodCoefficientsTest, TheSupplyCoefficientsFollowResponseSagAndVac) {
  const InternalRate rate = hotRodInternalRate(88200.0f);
  const HotRodResponse r0 = hotRodResponse(0.0f, rate.omegaScale);
  const HotRodResponse r12 = hotRodResponse(12.0f, rate.omegaScale);
  EXPECT_NEAR(r0.coef[0] / rate.omegaScale, 440.0 * std::pow(2.0, (2.5 - 69.0) / 12.0), 0.05);
  for (int l = 0; l < 4; ++l) EXPECT_NEAR(r12.coef[l] / r0.coef[l], 2.0f, 2e-3f) << l;
  EXPECT_EQ(r0.coef[2], r0.coef[3]);
  EXPECT_EQ(r0.choke, 0.72f);
  const HotRodSag plain = hotRodSag(0.0f, 0.0f, rate.period), sagged = hotRodSag(0.0f, 20.0f, rate.period);
  EXPECT_NEAR(sagged.charge / plain.charge, 10.0f, 0.02f);
  EXPECT_EQ(sagged.load, plain.load);
  EXPECT_LT(plain.load, 0.0f);
  EXPECT_EQ(hotRodSupplyVolts(0.001f), 5.0f);
  EXPECT_EQ(hotRodSupplyVolts(1.0f), 994.0f);
}
