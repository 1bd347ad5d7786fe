// The wah models. The configurable wah (WahWah): the pedal curves and the
// frequency coefficient's bound, the output blend, the dry path's
// activation rule, bypass, the rate change, and bad input. The circuit
// wahs (OraBaby, WahMcCoy): the pedal laws, bypass, the mono mean, the
// pedal heard, a glide or a negligible move, the rate change, bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/wah_wah_coefficients.h"
#include "dsp/models/ora_baby.h"
#include "dsp/models/wah_mccoy.h"
#include "dsp/models/wah_wah.h"

namespace {

using namespace VL::DSP;

constexpr int32_t kBlock = 128;
constexpr float kPi = 3.14159265358979f;

template <class M>
struct WahOf {
  M model;
  explicit WahOf(float rate = 88200.0f, bool active = true) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, kBlock, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~WahOf() { model.release(); }
  // `x` on the left input and `r` x on the right, in whole blocks with the
  // per-block step after each; the left output (the right one in `right`).
  std::vector<float> run(const std::vector<float>& x, float r = 1.0f) {
    std::vector<float> l = x;
    right = x;
    for (float& v : right) v *= r;
    for (size_t done = 0; done < l.size(); done += kBlock) {
      float* io[2] = {l.data() + done, right.data() + done};
      model.process(io, io, kBlock);
      model.advanceBypassFade();
    }
    return l;
  }
  std::vector<float> right;
};

std::vector<float> sine(float hz, float rate, int32_t blocks = 40) {
  std::vector<float> x(size_t(blocks * kBlock));
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.3f * std::sin(2.0f * kPi * hz * float(i) / rate);
  return x;
}

using Wah = WahOf<WahWah>;

template <class M>
float lane(const WahOf<M>& w, int i) {
  return w.model.ramp().target[i];
}

// The mean level of `y` after its first quarter.
float level(const std::vector<float>& y) {
  double sum = 0.0;
  for (size_t i = y.size() / 4; i < y.size(); ++i) sum += std::fabs(y[i]);
  return float(sum / double(y.size() - y.size() / 4));
}

template <class M>
class CircuitWahs : public ::testing::Test {};
using CircuitWahTypes = ::testing::Types<OraBaby, WahMcCoy>;
TYPED_TEST_SUITE(CircuitWahs, CircuitWahTypes);

}  // namespace

// Mode 0 plays the low-pass alone: the level curve has no lane to act on,
// so two far-apart level settings give the same samples; 1.5 splits into
// half the high share and the whole band share. Both outputs carry the
// filter of the mean of the two inputs.
TEST(WahWahModel, OutputBlendAndMonoMean) {
  const float rate = 88200.0f;
  const std::vector<float> x = sine(700.0f, rate);
  Wah quiet, loud;
  for (Wah* w : {&quiet, &loud}) w->model.setParamLpBpHp(0.0f);
  quiet.model.setParamLvlMin(0.0f), quiet.model.setParamLvlMax(0.0f);
  loud.model.setParamLvlMin(1.0f), loud.model.setParamLvlMax(1.0f);
  EXPECT_EQ(lane(loud, WahWah::kHighLane), 0.0f);
  EXPECT_EQ(lane(loud, WahWah::kBandLane), 0.0f);
  EXPECT_EQ(quiet.run(x), loud.run(x));

  Wah blend;
  blend.model.setParamLpBpHp(0.75f);
  EXPECT_FLOAT_EQ(lane(blend, WahWah::kHighLane), 0.5f * blend.model.levelGain());
  EXPECT_FLOAT_EQ(lane(blend, WahWah::kBandLane), blend.model.levelGain());

  // Left only: both outputs equal the filter of half the left input.
  Wah mono, half;
  const std::vector<float> l = mono.run(x, 0.0f);
  std::vector<float> h = x;
  for (float& v : h) v *= 0.5f;
  EXPECT_EQ(mono.right, l);
  const std::vector<float> ref = half.run(h);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_NEAR(l[i], ref[i], 1e-6f) << i;
}

// The frequency coefficient stays within 0..the resonance's bound for
// every pedal and range; a pedal move that lowers the resonance cuts a
// target above the new bound at once. The middle setting bends the curve:
// with Freq Mid 0.46 the middle of the pedal lies 0.04 of the range lower.
TEST(WahWahModel, FrequencyCoefficientFollowsTheCurveWithinTheBound) {
  const float rate = 44100.0f;
  for (const float res : {0.0f, 0.5f, 1.0f})
    for (const float pitch : {0.0f, 0.7f, 1.0f})
      for (float p = 0.0f; p <= 1.0f; p += 0.125f) {
        Wah w(rate);
        w.model.setParamResMin(res), w.model.setParamResMax(1.0f - res);
        w.model.setParamPitchMin(pitch), w.model.setParamPitchMax(pitch);
        w.model.setParamPedal(p);
        const float f = lane(w, WahWah::kFreqLane);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, w.model.frequencyBound()) << res << " " << pitch << " " << p;
      }

  // Notes 100 to 120 at 44.1 kHz: 8372 Hz at the toe is above the bound of
  // resonance 0.6 (1.0705) but below that of 0.95 (1.3636).
  Wah w(rate);
  w.model.setParamPitchMin(1.0f), w.model.setParamPitchMax(1.0f);
  w.model.setParamResMin(1.0f), w.model.setParamResMax(1.0f);
  w.model.setParamPedal(1.0f);
  EXPECT_NEAR(lane(w, WahWah::kFreqLane), 8372.0f * 6.283f / rate, 2e-3f);
  w.model.setParamResMax(0.0f);
  EXPECT_NEAR(w.model.frequencyBound(), 0.293f * 0.6f * 1.9075f + 0.7352f, 1e-5f);
  EXPECT_EQ(lane(w, WahWah::kFreqLane), w.model.frequencyBound());
  EXPECT_FLOAT_EQ(lane(w, WahWah::kDampLane), 2.0f - 2.0f * 0.6f);

  Wah bent(rate);
  bent.model.setParamPitchMin(0.5f), bent.model.setParamPitchMax(0.5f);  // notes 75 .. 95
  bent.model.setParamPitchMid(0.46f);
  bent.model.setParamPedal(0.5f);
  const float note = 75.0f + 0.46f * 20.0f;
  EXPECT_NEAR(lane(bent, WahWah::kFreqLane), exp2Lookup(note * 5.0f + 1381.8816f) * 6.283f / rate, 1e-6f);
  bent.model.setParamPitchMid(0.5f);
  EXPECT_NEAR(lane(bent, WahWah::kFreqLane), exp2Lookup(85.0f * 5.0f + 1381.8816f) * 6.283f / rate, 1e-6f);
}

// Dry set while off is only stored (the bypassed wah keeps the unity dry
// path) and takes effect on activation; deactivated without fade the wah
// plays its input exactly.
TEST(WahWahModel, DryWaitsForActivationAndBypassIsExact) {
  Wah w(88200.0f, false);
  w.model.setParamDry(0.0f);
  EXPECT_EQ(w.model.ramp().current[WahWah::kDryLane], 1.0f);
  EXPECT_EQ(lane(w, WahWah::kDryLane), 1.0f);
  EXPECT_EQ(lane(w, WahWah::kWetLane), 0.0f);
  const std::vector<float> x = sine(500.0f, 88200.0f, 4);
  EXPECT_EQ(w.run(x), x);

  w.model.setParamDry(1.0f);
  EXPECT_EQ(lane(w, WahWah::kDryLane), 1.0f);
  w.model.activate(false);
  EXPECT_NEAR(w.model.ramp().current[WahWah::kDryLane], 2.0f, 1e-5f);
  EXPECT_EQ(w.model.ramp().current[WahWah::kWetLane], 2.0f);
  w.model.setParamDry(0.0f);
  EXPECT_NEAR(lane(w, WahWah::kDryLane), 0.0f, 1e-6f);

  w.run(x);
  w.model.deactivate(false);
  EXPECT_EQ(w.run(x), x);
}

// A rate change keeps the pedal: the coefficient is formed again at the
// stored position with the new rate's scale.
TEST(WahWahModel, PrepareKeepsThePedal) {
  Wah w(48000.0f);
  w.model.setParamPedal(0.2f);
  const float at48 = lane(w, WahWah::kFreqLane);
  w.model.prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(w.model.pedal(), 0.2f);
  EXPECT_NEAR(lane(w, WahWah::kFreqLane), 0.5f * at48, 1e-6f);
}

// NaN is ignored, infinities and values off 0..1 are clamped; the output
// stays finite and a silent input settles without denormals.
TEST(WahWahModel, BadInputKeepsTheOutputFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using Setter = void (WahWah::*)(float) noexcept;
  const Setter setters[] = {&WahWah::setParamPedal,    &WahWah::setParamDry,      &WahWah::setParamLpBpHp,
                            &WahWah::setParamPitchMin, &WahWah::setParamPitchMid, &WahWah::setParamPitchMax,
                            &WahWah::setParamResMin,   &WahWah::setParamResMid,   &WahWah::setParamResMax,
                            &WahWah::setParamLvlMin,   &WahWah::setParamLvlMid,   &WahWah::setParamLvlMax};
  Wah w;
  const std::vector<float> x = sine(300.0f, 88200.0f, 2);
  for (const Setter s : setters) {
    const float pedal = w.model.pedal();
    (w.model.*s)(nan);
    EXPECT_EQ(w.model.pedal(), pedal);
    for (const float v : {inf, -inf, -1.0f, 2.0f}) {
      (w.model.*s)(v);
      for (const float y : w.run(x)) ASSERT_TRUE(std::isfinite(y));
    }
  }
  w.model.setParamPedal(2.0f);
  EXPECT_EQ(w.model.pedal(), 1.0f);
  for (const float y : w.run(std::vector<float>(size_t(400 * kBlock), 0.0f))) {
    ASSERT_TRUE(std::isfinite(y));
    ASSERT_TRUE(y == 0.0f || std::fabs(y) >= std::numeric_limits<float>::min()) << y;
  }
}

// The pedal laws at heel and toe: the swept resonance (rad/s) and, for the
// "Vere Zov", its treble-shelf corner, which sits at the table's top,
// 2 pi 2^20 rad/s, at the heel.
TEST(CircuitWahModels, PedalLaws) {
  struct Case {
    bool mcCoy;
    float pedal;
    int lane;
    float hz;
    float tolerance;
  };
  const Case cases[] = {
      {true, 0.0f, WahMcCoy::kOmegaLane, 434.0f, 0.5f},     {true, 1.0f, WahMcCoy::kOmegaLane, 2263.0f, 1.0f},
      {true, 0.0f, WahMcCoy::kShelfLane, 1048576.0f, 0.0f}, {true, 1.0f, WahMcCoy::kShelfLane, 17218.0f, 5.0f},
      {false, 0.0f, OraBaby::kOmegaLane, 461.6f, 0.3f},     {false, 1.0f, OraBaby::kOmegaLane, 2217.5f, 1.0f},
  };
  for (const Case& c : cases) {
    WahOf<WahMcCoy> vere(44100.0f);
    WahOf<OraBaby> zid(44100.0f);
    vere.model.setParamPedal(c.pedal);
    zid.model.setParamPedal(c.pedal);
    const float omega = c.mcCoy ? lane(vere, c.lane) : lane(zid, c.lane);
    EXPECT_NEAR(omega / 6.2831855f, c.hz, c.tolerance) << c.mcCoy << " " << c.pedal << " " << c.lane;
  }
  WahOf<OraBaby> zid;
  zid.model.setParamPedal(0.0f);
  EXPECT_NEAR(lane(zid, OraBaby::kQLane), 1.0f / 0.10227f, 1e-3f);
  EXPECT_NEAR(lane(zid, 3), 5.970372f, 1e-6f);
}

// Deactivated without fade a circuit wah plays its input exactly; active,
// both outputs carry the filter of the mean of the two inputs, and the
// pedal is heard (a 2 kHz tone is louder at the toe than at the heel).
TYPED_TEST(CircuitWahs, BypassMonoMeanAndThePedal) {
  const float rate = 88200.0f;
  const std::vector<float> x = sine(2000.0f, rate);
  WahOf<TypeParam> off(rate, false);
  EXPECT_EQ(off.run(x), x);
  EXPECT_EQ(off.right, x);

  WahOf<TypeParam> mono, half, heel, toe;
  const std::vector<float> l = mono.run(x, 0.0f);
  EXPECT_EQ(mono.right, l);
  std::vector<float> h = x;
  for (float& v : h) v *= 0.5f;
  const std::vector<float> ref = half.run(h);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_NEAR(l[i], ref[i], 1e-6f) << i;

  heel.model.setParamPedal(0.0f);
  toe.model.setParamPedal(1.0f);
  EXPECT_GT(level(toe.run(x)), 2.0f * level(heel.run(x)));
}

// A played pedal glides over the ramp and then lands on the same samples
// as a wah set there from the start. A deactivation fades to the input
// exactly.
TYPED_TEST(CircuitWahs, PedalMovesReachTheCoefficients) {
  const float rate = 88200.0f;
  const std::vector<float> x = sine(900.0f, rate, 60);
  WahOf<TypeParam> moved, fixed;
  fixed.model.setParamPedal(0.9f);
  fixed.run(x);
  moved.run(x);
  moved.model.setParamPedal(0.9f);
  moved.run(x);
  EXPECT_EQ(moved.model.ramp().current[TypeParam::kOmegaLane], lane(fixed, TypeParam::kOmegaLane));
  // Same coefficients from here on: the filters converge.
  const std::vector<float> a = moved.run(x), b = fixed.run(x);
  EXPECT_NEAR(a.back(), b.back(), 1e-4f);

  moved.model.deactivate(true);
  moved.run(x);
  const std::vector<float> tail(x.begin(), x.begin() + 4 * kBlock);
  EXPECT_EQ(moved.run(tail), tail);
}

// A prepare at a new rate keeps the stored pedal and lands on its laws.
TYPED_TEST(CircuitWahs, PrepareKeepsThePedal) {
  WahOf<TypeParam> w(48000.0f);
  w.model.setParamPedal(0.7f);
  WahOf<TypeParam> ref(96000.0f);
  ref.model.setParamPedal(0.7f);
  w.model.prepare(96000.0f, kBlock, 1);
  EXPECT_EQ(w.model.pedal(), 0.7f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(w.model.ramp().current[i], w.model.ramp().target[i]) << i;
    EXPECT_NEAR(w.model.ramp().target[i], lane(ref, i), 1e-6f * std::fabs(lane(ref, i)) + 1e-7f) << i;
  }
}

// NaN is ignored, infinities and values off 0..1 are clamped; the output
// stays finite at every rate the host may pick, and silence settles.
TYPED_TEST(CircuitWahs, BadInputKeepsTheOutputFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float rate : {22050.0f, 44100.0f, 192000.0f}) {
    WahOf<TypeParam> w(rate);
    const std::vector<float> x = sine(300.0f, rate, 2);
    w.model.setParamPedal(0.4f);
    w.model.setParamPedal(nan);
    EXPECT_EQ(w.model.pedal(), 0.4f);
    for (const float v : {inf, -inf, -1.0f, 2.0f}) {
      w.model.setParamPedal(v);
      for (const float y : w.run(x)) ASSERT_TRUE(std::isfinite(y)) << rate << " " << v;
    }
    EXPECT_EQ(w.model.pedal(), 1.0f);
    for (const float y : w.run(std::vector<float>(size_t(100 * kBlock), 0.0f))) ASSERT_TRUE(std::isfinite(y));
  }
}
