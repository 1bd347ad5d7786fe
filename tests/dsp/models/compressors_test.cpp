// The dynamics setters in one table, and the three compressors: the
// detector levels they leave alone, their side chains, the tube knee, the
// attack hand-over after switching on, the Fast Comp's gain law and the
// meters.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dsp/coefficients/compressor_pedal_coefficients.h"
#include "dsp/coefficients/fb_comp_lite_coefficients.h"
#include "dsp/coefficients/noise_gate_coefficients.h"
#include "dsp/coefficients/tube_compressor_coefficients.h"
#include "dsp/models/compressor_pedal.h"
#include "dsp/models/fb_comp_lite.h"
#include "dsp/models/noise_gate.h"
#include "dsp/models/tube_compressor.h"
#include "support/alloc_counter.h"

using namespace VL::DSP;

namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 128;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Four channels of one block: main pair, side-chain pair.
struct Block {
  std::array<float, kBlock> l{}, r{}, sl{}, sr{};
  float* slots[4] = {l.data(), r.data(), sl.data(), sr.data()};
  void fill(float main, float side = 0.0f) {
    l.fill(main);
    r.fill(main);
    sl.fill(side);
    sr.fill(side);
  }
};

template <class M>
void run(M& m, Block& b) {
  m.process(b.slots, b.slots, kBlock);
  m.advanceBypassFade();
}

template <class M>
void start(M& m, bool fade = false) {
  ASSERT_TRUE(m.initialize());
  m.prepare(kRate, kBlock, 1);
  m.activate(fade);
}

}  // namespace

TEST(DynamicsSetters, EachSetterGivesWhatItsScaleSays) {
  NoiseGate gateOff;
  ASSERT_TRUE(gateOff.initialize());
  gateOff.prepare(kRate, kBlock, 1);
  gateOff.setParamAttack(0.0f);
  NoiseGate gate;
  start(gate);
  gate.setParamAttack(0.0f);
  gate.setParamHold(0.0f);
  NoiseGate bigBlocks;
  ASSERT_TRUE(bigBlocks.initialize());
  bigBlocks.prepare(kRate, 8192, 1);
  bigBlocks.setParamHold(0.0f);
  const float k = 6.283f / kRate;
  struct Row {
    const char* what;
    std::function<double()> value;
    double expected;
    double tolerance;
  };
  const Row rows[] = {
      {"gate attack 0 (samples)", [&] { return gate.coefficients().attackSamples; }, 4.0, 0.0},
      {"gate attack while off", [&] { return gateOff.coefficients().attackSamples; }, 0.0, 0.0},
      {"gate hold 0 (blocks of 0.1 s)", [&] { return gate.coefficients().holdBlocks; }, 34.0, 0.0},
      {"gate hold 0 at least a block", [&] { return bigBlocks.coefficients().holdBlocks; }, 1.0, 0.0},
      {"Fast Comp OutGain 0", [] { return fbCompLiteOutputGain(0.0f); }, std::pow(10.0, -1.2), 1e-7},
      {"Fast Comp OutGain 0.5", [] { return fbCompLiteOutputGain(0.5f); }, 1.0, 0.0},
      {"Fast Comp OutGain 1", [] { return fbCompLiteOutputGain(1.0f); }, std::pow(10.0, 0.3), 1e-6},
      {"Fast Comp InGain 1", [] { return fbCompLiteInputGain(1.0f); }, 100.0, 1e-4},
      {"Fast Comp attack 0 (s)", [] { return fbCompLiteAttackSeconds(0.0f); }, 0.00143, 1e-9},
      {"Stomp attack corner 0", [] { return compressorPedalAttackHz(0.0f); }, 106.1, 0.05},
      {"Stomp attack corner 1", [] { return compressorPedalAttackHz(1.0f); }, 1.59, 0.01},
      {"Stomp release corner 0", [] { return compressorPedalReleaseHz(0.0f); }, 1.59, 0.01},
      {"Stomp release corner 1", [] { return compressorPedalReleaseHz(1.0f); }, 0.00796, 0.0001},
      {"Stomp threshold 0.5 (detector gain)", [] { return compressorPedalThresholdGain(0.5f); }, 17.18162, 1e-3},
      {"Stomp threshold 0 (+20 dB x 17.18)", [] { return compressorPedalThresholdGain(0.0f); }, 171.8162, 0.02},
      {"Stomp sustain 1", [] { return compressorPedalSustain(1.0f); }, 84.048, 1e-4},
      {"Tube knee 0 (dB)", [] { return tubeCompressorKneeDb(0.0f); }, 0.5, 0.0},
      {"Tube knee 1 (dB)", [] { return tubeCompressorKneeDb(1.0f); }, 30.0, 0.0},
      {"Tube attack 0", [&] { return tubeCompressorAttack(0.0f, k); }, 261.6 * 6.283 / 44100.0, 1e-5},
      {"Tube attack at most 0.99", [] { return tubeCompressorAttack(0.0f, 1.0f); }, 0.99, 1e-7},
      {"Tube release 1 at a low rate", [] { return tubeCompressorRelease(0.0f, 500.0f); }, 0.0, 0.0},
      {"Tube input 0.5 (0 dB)", [] { return tubeCompressorInputGain(0.5f); }, 1.0, 1e-4},
      {"Tube saturation 0 (-60 dB)", [] { return tubeCompressorDrive(0.0f); }, 0.001, 1e-6},
      {"Tube dynamic 1 (-6 dB)", [] { return tubeCompressorDynamic(1.0f); }, 0.501187, 1e-4},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.value(), row.expected, row.tolerance) << row.what;
  gate.release();
  gateOff.release();
  bigBlocks.release();
}

TEST(StompCompressor, DetectorLevelsUpToTheKneeAreLeftAlone) {
  CompressorPedal c;
  c.setParamAttack(0.0f);
  start(c);
  c.setParamSustain(0.0f);    // 4.488
  c.setParamThreshold(1.0f);  // 20 - 40 dB: 0.1 x 17.18162
  c.setParamVolume(0.5f);
  const float detector = c.detectorGain();
  Block b;
  // A level whose detector signal is 3.926 exactly.
  const float x = 3.926f / detector;
  for (int i = 0; i < 100; ++i) {
    b.fill(x);
    run(c, b);
  }
  EXPECT_LT(c.envelope(), 1e-5f);
  EXPECT_NEAR(b.l.back(), x * c.outputGain(), x * c.outputGain() * 1e-5f);
  for (int i = 0; i < 20; ++i) {
    b.fill(x * 1.3f);
    run(c, b);
  }
  EXPECT_GT(c.envelope(), 0.01f);
  EXPECT_GT(c.getMeter(), 0.0f);
  EXPECT_LT(c.getMeter(), 1.0f);
  c.deactivate(false);
  EXPECT_EQ(c.getMeter(), 1.0f);
  c.release();
}

TEST(StompCompressor, TheSideChainAloneDrivesTheDetector) {
  CompressorPedal c;
  start(c);
  c.setParamSustain(1.0f);
  c.setParamThreshold(0.0f);
  c.setParamVolume(0.5f);
  c.setParamSideChain(true);
  Block b;
  for (int i = 0; i < 50; ++i) {
    b.fill(0.5f, 0.0f);  // a loud main signal, a silent side chain
    run(c, b);
  }
  EXPECT_LT(c.envelope(), 1e-5f);
  for (int i = 0; i < 50; ++i) {
    b.fill(0.001f, 0.5f);  // a quiet main signal, a loud side chain
    run(c, b);
  }
  EXPECT_GT(c.envelope(), 0.5f);
  // Missing side-chain slots read as silence.
  float* twoSlots[4] = {b.l.data(), b.r.data(), nullptr, nullptr};
  c.reset();
  for (int i = 0; i < 5; ++i) {
    b.fill(0.5f);
    c.process(twoSlots, twoSlots, kBlock);
  }
  EXPECT_LT(c.envelope(), 1e-5f);
  c.release();
}

TEST(Compressors, SwitchedOnTheyRunTheFastestAttackForTheFadeInThenGlideToTheSetOne) {
  const auto check = [](auto& m, auto attackOf, float fastest, float set, const char* name) {
    SCOPED_TRACE(name);
    Block b;
    b.fill(0.1f);
    m.activate(true);
    EXPECT_FALSE(m.attackSettled());
    EXPECT_FLOAT_EQ(m.ramp().current[5], fastest);
    const int fadeBlocks = m.ramp().rampBlocks;
    for (int i = 0; i <= fadeBlocks; ++i) {
      run(m, b);
      EXPECT_FLOAT_EQ(m.ramp().current[5], fastest) << i;
    }
    EXPECT_TRUE(m.attackSettled());
    for (int i = 0; i <= fadeBlocks; ++i) run(m, b);
    EXPECT_FLOAT_EQ(m.ramp().current[5], set);
    EXPECT_FLOAT_EQ(attackOf(m), set);
    // Without fade everything snaps, and the hand-over still follows.
    m.deactivate(false);
    m.activate(false);
    EXPECT_FLOAT_EQ(m.ramp().current[5], fastest);
    run(m, b);
    for (int i = 0; i <= fadeBlocks; ++i) run(m, b);
    EXPECT_FLOAT_EQ(m.ramp().current[5], set);
  };
  const float k = 6.283f / kRate;
  CompressorPedal stomp;
  ASSERT_TRUE(stomp.initialize());
  stomp.prepare(kRate, kBlock, 1);
  stomp.setParamAttack(1.0f);
  check(
      stomp, [](auto& m) { return m.attackCoefficient(); }, k * 106.1f, k * compressorPedalAttackHz(1.0f), "Stomp");
  stomp.release();
  TubeCompressor tube;
  ASSERT_TRUE(tube.initialize());
  tube.prepare(kRate, kBlock, 1);
  tube.setAttack(0.5f);
  check(
      tube, [](auto& m) { return m.attackCoefficient(); }, tubeCompressorAttack(0.0f, k), tubeCompressorAttack(0.5f, k),
      "Tube");
  tube.release();
}

namespace {
// A tube compressor with unity drive-free settings: Input 0 dB, Output 0 dB,
// Saturation -60 dB (the clipper stays linear), Threshold -30 dB, Ratio 0.5.
void setTube(TubeCompressor& t) {
  t.setInputGain(0.5f);
  t.setOutputGain(0.5f);
  t.setDrive(0.0f);
  t.setThreshold(0.5f);
  t.setRatio(0.5f);
  t.setKnee(0.0f);
  t.setDynamic(0.0f);
  t.setAttack(0.0f);
  t.setRelease(0.5f);
}
}  // namespace

TEST(TubeCompressor, AtFadeZeroTheOutputIsTheInputExactly) {
  // The kernel with every lane set and the fade lane at 0, driven hard.
  ParameterRamp<8> ramp;
  const float lanes[8] = {
      tubeCompressorInputGain(1.0f), 20.0f, tubeCompressorDrive(1.0f), -40.0f, -0.9f, 0.5f, 0.0f, 0.0f};
  for (int i = 0; i < 8; ++i) ramp.setTarget(i, lanes[i], true);
  TubeCompressorKernel k;
  Block b;
  int64_t n = 0;
  for (float& x : b.l) x = 0.9f * std::sin(0.05f * float(n++));
  for (float& x : b.r) x = 0.3f * std::sin(0.02f * float(n++));
  const std::array<float, kBlock> inL = b.l, inR = b.r;
  k.processBlock(ramp, 0.999f, 0.5f, 1.0f, false, b.l.data(), b.r.data(), nullptr, nullptr, b.l.data(), b.r.data(),
                 kBlock);
  for (int i = 0; i < kBlock; ++i) {
    ASSERT_EQ(b.l[size_t(i)], inL[size_t(i)]) << i;
    ASSERT_EQ(b.r[size_t(i)], inR[size_t(i)]) << i;
  }
  EXPECT_LT(k.reduction, -1.0f) << "the compressor ran";
  // The meter reads 1.0 while the model is off.
  TubeCompressor t;
  start(t);
  setTube(t);
  t.setDrive(0.5f);
  for (int i = 0; i < 20; ++i) {
    b.fill(0.5f);
    run(t, b);
  }
  EXPECT_LT(t.getGainLevel(), 1.0f);
  t.deactivate(false);
  EXPECT_EQ(t.getGainLevel(), 1.0f);
  t.release();
}

TEST(TubeCompressor, ASilentSideChainReducesNothingAndTheKneeIsTwoDecibelsWide) {
  TubeCompressor t;
  start(t);
  setTube(t);
  t.setSideChain(true);
  Block b;
  for (int i = 0; i < 100; ++i) {
    b.fill(0.5f, 0.0f);
    run(t, b);
  }
  EXPECT_NEAR(t.kernelState().reduction, 0.0f, 1e-9f);
  EXPECT_NEAR(t.getGainLevel(), 1.0f, 1e-6f);
  // The static curve of a side chain at level s (dB): no overshoot below
  // threshold - 1 dB, a parabola up to threshold + 1 dB, then s - threshold.
  const auto overshootAt = [&](float db) {
    TubeCompressor m;
    start(m);
    setTube(m);
    m.setSideChain(true);
    const float s = std::pow(10.0f, db / 20.0f) * 0.5f;
    Block x;
    for (int i = 0; i < 200; ++i) {
      x.fill(0.01f, s);
      run(m, x);
    }
    const float y = m.kernelState().overshoot;
    m.release();
    return y;
  };
  EXPECT_LT(overshootAt(-31.05f), 1e-4f);
  EXPECT_NEAR(overshootAt(-30.0f), 0.25f, 0.01f);  // (2 k)^2 / (8 k) at k = 0.5
  EXPECT_NEAR(overshootAt(-28.9f), 1.1f, 0.01f);
  EXPECT_NEAR(overshootAt(-20.0f), 10.0f, 0.01f);
  t.release();
}

TEST(FastComp, TheGainLawAndTheMeter) {
  using K = FBCompLiteKernel;
  EXPECT_EQ(K::gainLaw(0.0), 1.0);
  EXPECT_EQ(K::gainLaw(0.245470891568503), 1.0);
  EXPECT_NEAR(K::gainLaw(0.2455), 1.0, 1e-6);
  const double below = K::gainLaw(0.391291127126853);
  const double above = K::gainLaw(0.391291127126853 + 1e-12);
  EXPECT_NEAR(below, 0.3935501, 2e-5);
  EXPECT_NEAR(above, 0.3935501, 2e-5);
  EXPECT_NEAR(K::gainLaw(0.6), 0.393550075455777 * std::pow(2.5556419010641385 * 0.6, -8.0), 1e-5);
  struct {
    float db, meter;
  } meters[] = {{0.0f, 0.0f}, {-0.5f, 0.0f}, {-6.0f, 0.5f}, {-30.0f, 0.9166667f}, {-40.0f, 1.0f}, {-60.0f, 1.0f}};
  for (const auto& m : meters) EXPECT_NEAR(fbCompLiteGainMeter(std::pow(10.0f, m.db / 20.0f)), m.meter, 1e-4f) << m.db;
  FBCompLite c;
  start(c);
  EXPECT_EQ(c.getGainMeter(), 0.0f);
  c.setParamInGain(1.0f);
  Block b;
  int64_t n = 0;
  for (int i = 0; i < 200; ++i) {
    for (size_t j = 0; j < size_t(kBlock); ++j) b.l[j] = b.r[j] = 0.5f * std::sin(0.06f * float(n++));
    run(c, b);
  }
  EXPECT_GT(c.getGainMeter(), 0.5f);
  EXPECT_LT(c.currentGain(), 0.5f);
  c.deactivate(false);
  EXPECT_EQ(c.getGainMeter(), 0.0f);
  c.release();
}

TEST(FastComp, ASilentSideChainLeavesTheGainAtRestAndALoudOneLowersIt) {
  // At rest (silence) the envelope and the slow state sit at 0.286747737558132,
  // where the law gives about -0.1 dB.
  const float rest = float(FBCompLiteKernel::gainLaw(FBCompLiteKernel::kRest));
  EXPECT_NEAR(rest, 0.98855f, 1e-4f);
  FBCompLite c;
  start(c);
  c.setParamInGain(1.0f);
  c.setParamSideChain(true);
  Block b;
  for (int i = 0; i < 100; ++i) {
    b.fill(0.5f, 0.0f);
    run(c, b);
  }
  EXPECT_NEAR(c.currentGain(), rest, 1e-4f);
  for (int i = 0; i < 100; ++i) {
    b.fill(0.01f, 0.5f);
    run(c, b);
  }
  EXPECT_LT(c.currentGain(), 0.9f);
  c.release();
}

TEST(Compressors, BadValuesKeepTheOutputFiniteAndAllocateNothing) {
  const float bad[] = {kNaN, kInf, -kInf, -1.0f, 2.0f};
  CompressorPedal stomp;
  start(stomp);
  TubeCompressor tube;
  start(tube);
  FBCompLite fast;
  start(fast);
  ampora::test::ScopedAllocationCounter counter;
  Block b;
  for (float v : bad) {
    stomp.setParamAttack(v);
    stomp.setParamRelease(v);
    stomp.setParamSustain(v);
    stomp.setParamThreshold(v);
    stomp.setParamVolume(v);
    tube.setInputGain(v);
    tube.setOutputGain(v);
    tube.setDrive(v);
    tube.setThreshold(v);
    tube.setRatio(v);
    tube.setKnee(v);
    tube.setDynamic(v);
    tube.setAttack(v);
    tube.setRelease(v);
    fast.setParamInGain(v);
    fast.setParamOutGain(v);
    fast.setParamAttack(v);
    for (int i = 0; i < 10; ++i) {
      b.fill(0.7f, 0.7f);
      run(stomp, b);
      for (float y : b.l) ASSERT_TRUE(std::isfinite(y)) << "stomp " << v;
      b.fill(0.7f, 0.7f);
      run(tube, b);
      for (float y : b.l) ASSERT_TRUE(std::isfinite(y)) << "tube " << v;
      b.fill(0.7f, 0.7f);
      run(fast, b);
      for (float y : b.l) ASSERT_TRUE(std::isfinite(y)) << "fast " << v;
    }
  }
  EXPECT_EQ(counter.allocations(), 0u);
  stomp.release();
  tube.release();
  fast.release();
}
